// Rigs and their player: reading rig files (and saying where a bad one is wrong), keyframe
// interpolation, complete events for one-shot and looping clips, flip, tint and draw order,
// unknown clips and listeners that change or destroy what is playing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/anim/RigLibrary.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/World.h"

#ifndef XH_TEST_DIR
#define XH_TEST_DIR "tests"
#endif

using namespace xh;

namespace {

const std::string kRigs = XH_TEST_DIR "/fixtures/rigs";
constexpr double kFrame = 1.0 / 60;

std::shared_ptr<const Rig> hero() {
    static RigLibrary lib(kRigs);
    return lib.get("test_hero");
}

struct Player {
    World world;
    GameObject* go = world.createObject("actor");
    SkeletonAnimation* anim = go->addComponent<SkeletonAnimation>();
    std::vector<std::string> completes;
    std::vector<std::string> events;

    Player() {
        anim->setRig(hero());
        anim->onComplete.push_back([this](const std::string& c) { completes.push_back(c); });
        anim->onEvent.push_back([this](const std::string& c, const std::string& e) { events.push_back(c + ":" + e); });
    }
    void run(int frames, double dt = kFrame) {
        for (int i = 0; i < frames; ++i) world.frame(dt);
    }
};

std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const AssetError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

TEST(RigTest, ReadsBonesClipsAndDefaults) {
    auto rig = hero();
    ASSERT_EQ(rig->bones.size(), 3u);
    EXPECT_EQ(rig->name, "test_hero");
    EXPECT_EQ(rig->bones[2].parent, 1);
    EXPECT_EQ(rig->bones[0].shape, BoneShape::None);
    EXPECT_EQ(rig->bones[1].offset, (Vec2{1, 0}));  // middle of a bone of length 2
    EXPECT_EQ(rig->bones[2].color, Color::hex(0x00FF00FF));
    EXPECT_EQ(rig->drawOrder, (std::vector<int>{0, 2, 1}));  // root keeps its list place 0
    EXPECT_TRUE(rig->clip("dj")->loop);
    EXPECT_FALSE(rig->clip("gj")->loop);
    EXPECT_FLOAT_EQ(rig->clip("efx_born")->duration, 0.3f);  // from its last key
}

TEST(RigTest, ClipsInterpolateLinearlyAndHoldOutsideTheirKeys) {
    struct Case {
        const char* clip;
        float t;
        float bodyRot;
        Vec2 bodyPos, bodyScale;
        float headRot;
        Color head;
    } cases[] = {
        {"dj", 0.25f, 45, {0, 1}, {1, 1}, 0, Color::hex(0x00FF00FF)},
        {"dj", 0.75f, 45, {0, 1}, {1, 1}, 0, Color::hex(0x00FF00FF)},
        {"gj", 0.0f, 0, {0, 1}, {1, 1}, 0, Color::hex(0x000000FF)},
        {"gj", 0.25f, 0, {0.5f, 2}, {1.5f, 0.75f}, 0, Color::hex(0x80808080)},
        {"gj", 0.9f, 0, {1, 3}, {2, 0.5f}, 0, Color::hex(0xFFFFFF00)},      // past the end: last keys
        {"efx_born", 0.05f, 0, {0, 1}, {1, 1}, 0, Color::hex(0x00FF00FF)},  // before the first key
        {"efx_born", 0.2f, 0, {0, 1}, {1, 1}, 15, Color::hex(0x00FF00FF)},  // keys were out of order
    };
    auto rig = hero();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clip << " at " << c.t);
        std::vector<BonePose> pose;
        rig->clip(c.clip)->sample(*rig, c.t, pose);
        EXPECT_NEAR(pose[1].rotation, c.bodyRot, 1e-4);
        EXPECT_NEAR(pose[1].position.x, c.bodyPos.x, 1e-5);
        EXPECT_NEAR(pose[1].position.y, c.bodyPos.y, 1e-5);
        EXPECT_NEAR(pose[1].scale.x, c.bodyScale.x, 1e-5);
        EXPECT_NEAR(pose[1].scale.y, c.bodyScale.y, 1e-5);
        EXPECT_NEAR(pose[2].rotation, c.headRot, 1e-4);
        EXPECT_EQ(pose[2].color, c.head);
    }
}

TEST(RigTest, BadRigFilesAreReportedWithTheFileAndPlace) {
    struct Case {
        const char* text;
        const char* where;  // expected in the message besides the file name
    } cases[] = {
        {"{ \"bones\": [ {\"name\": \"a\"}, ]", "line 1"},
        {"[]", "expected an object"},
        {"{}", "needs \"bones\""},
        {R"({"bones": [{"name": "a"}, {"name": "b", "parent": "c"}]})", "/bones/1/parent: no bone named 'c'"},
        {R"({"bones": [{"name": "b", "parent": "a"}, {"name": "a"}]})", "/bones/0/parent"},
        {R"({"bones": [{"name": "a"}, {"name": "a"}]})", "/bones/1/name"},
        {R"({"bones": [{"name": "a", "x": "1"}]})", "/bones/0/x: expected a number"},
        {R"({"bones": [{"name": "a", "shape": "star"}]})", "/bones/0/shape: unknown shape"},
        {R"({"bones": [{"name": "a", "shape": "circle"}]})", "needs \"radius\""},
        {R"({"bones": [{"name": "a", "color": "#12345"}]})", "/bones/0/color"},
        {R"({"bones": [{"name": "a"}], "clips": {"dj": {"tracks": {"arm": {}}}}})",
         "/clips/dj/tracks/arm: no bone named 'arm'"},
        {R"({"bones": [{"name": "a"}], "clips": {"dj": {"tracks": {"a": {"rotate": [[0]]}}}}})",
         "/clips/dj/tracks/a/rotate/0"},
        {R"({"bones": [{"name": "a"}], "clips": {"dj": {"loop": 1}}})", "/clips/dj/loop"},
        // Numbers are checked before they become floats or ints.
        {R"({"bones": [{"name": "a", "order": 1e300}]})", "/bones/0/order: 1e+300 is outside -1e+06..1e+06"},
        {R"({"bones": [{"name": "a", "order": -3000000000}]})", "/bones/0/order: -3000000000 is outside"},
        {R"({"bones": [{"name": "a", "x": 1e400}]})", "malformed JSON"},
        {R"({"bones": [{"name": "a", "y": 1e39}]})", "/bones/0/y: 1e+39 is outside -1e+06..1e+06"},
        {R"({"bones": [{"name": "a", "shape": "circle", "radius": -1}]})", "/bones/0/radius: -1 is outside 0..1e+06"},
        {R"({"bones": [{"name": "a", "shape": "box", "size": [1, 1e20]}]})", "/bones/0/size/1: 1e+20 is outside"},
        {R"({"bones": [{"name": "a"}], "clips": {"dj": {"duration": -1}}})",
         "/clips/dj/duration: -1 is outside 0..3600"},
        {R"({"bones": [{"name": "a"}], "clips": {"dj": {"duration": 1e9}}})",
         "/clips/dj/duration: 1000000000.0 is outside"},
        {R"({"bones": [{"name": "a"}], "clips": {"dj": {"tracks": {"a": {"rotate": [[-2, 5]]}}}}})",
         "/clips/dj/tracks/a/rotate/0/0: -2 is outside 0..3600"},
        {R"({"bones": [{"name": "a"}], "clips": {"dj": {"tracks": {"a": {"scale": [[0, 1, 1e30]]}}}}})",
         "/clips/dj/tracks/a/scale/0/2: 1e+30 is outside"},
        {R"({"bones": [{"name": "a"}], "clips": {"dj": {"events": [[1e10, "hit"]]}}})", "/clips/dj/events/0/0"},
    };
    auto dir = std::filesystem::temp_directory_path() / ("xh_rigs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string path = (dir / "test_bad.json").string();
        std::ofstream(path) << c.text;
        RigLibrary lib(dir.string());
        std::string msg = errorOf([&] { lib.get("test_bad"); });
        EXPECT_NE(msg.find(path + ":"), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.where), std::string::npos) << msg;
        EXPECT_EQ(lib.find("test_bad"), nullptr);
    }
    std::filesystem::remove_all(dir);

    RigLibrary lib(kRigs);
    auto hero = lib.get("test_hero");
    EXPECT_NO_THROW(hero->requireClips({}));
    std::string msg = errorOf([&] { hero->requireClips({"dj", "efx_gone"}); });
    EXPECT_EQ(
        msg.rfind(hero->source + ": the game plays clip \"efx_gone\" on this rig, which has only dj, efx_born, gj", 0),
        0u)
        << msg;
    msg = errorOf([&] { lib.get("no_such_rig"); });
    EXPECT_NE(msg.find(kRigs + "/no_such_rig.json"), std::string::npos) << msg;
    msg = errorOf([&] { lib.loadFolder(kRigs + "/nowhere"); });
    EXPECT_NE(msg.find("nowhere"), std::string::npos) << msg;
}

TEST(RigLibraryTest, LoadsAFolderOnceAndSharesTheRigs) {
    RigLibrary lib;
    lib.loadFolder(kRigs);
    auto a = lib.find("test_hero");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(lib.get("test_hero"), a);
}

TEST(SkeletonAnimationTest, OneShotClipCompletesOnceAndHoldsItsLastPose) {
    Player p;
    ASSERT_TRUE(p.anim->play("gj"));  // its own flag: no loop
    EXPECT_FALSE(p.anim->isLooping());
    p.run(29);  // 29 / 60 s, just short of 0.5 s
    EXPECT_TRUE(p.completes.empty());
    EXPECT_TRUE(p.anim->isPlaying());
    p.run(1);  // thirty frames of 1/60 s fall a hair short of 0.5 s in float; still the end
    EXPECT_EQ(p.completes, (std::vector<std::string>{"gj"}));
    p.run(30);
    EXPECT_EQ(p.completes.size(), 1u);
    EXPECT_FALSE(p.anim->isPlaying());
    EXPECT_EQ(p.anim->currentClip(), "gj");
    EXPECT_EQ(p.anim->bonePose("body")->position, (Vec2{1, 3}));
}

TEST(SkeletonAnimationTest, LoopingClipCompletesAtEveryLoopEndHoweverTheFramesFall) {
    struct Case {
        double dt;
        int frames;
        size_t completes;
        size_t steps;  // "step" event at 0.25 s of each pass
        float time;    // where the clip is afterwards
    } cases[] = {
        {kFrame, 59, 0, 1, 59.0f / 60},
        {kFrame, 60, 1, 1, 0},
        {kFrame, 150, 2, 3, 0.5f},
        {1.2, 1, 1, 1, 0.2f},  // one frame over a loop end
        {3.5, 1, 3, 4, 0.5f},  // one frame over three of them
        {0.25, 8, 2, 2, 0},    // frames landing exactly on the ends and on the event
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames of " << c.dt);
        Player p;
        ASSERT_TRUE(p.anim->play("dj"));
        EXPECT_TRUE(p.anim->isLooping());
        p.run(c.frames, c.dt);
        EXPECT_EQ(p.completes.size(), c.completes);
        EXPECT_EQ(p.events.size(), c.steps);
        EXPECT_NEAR(p.anim->time(), c.time, 1e-4);
        EXPECT_TRUE(p.anim->isPlaying());
    }
}

TEST(SkeletonAnimationTest, ThePoseReadIsTheOneOfTheLastSampledMoment) {
    // Worked out only when read, the pose must still be that of the moment the player last
    // settled on: mid-clip, across a loop end, at a clip's end as its listener sees it, inside
    // an event (the frame's pose before it), after another play() and after a new rig.
    Player p;
    auto same = [&](float expected, const char* clip, const std::string& where) {
        SCOPED_TRACE(where);
        std::vector<BonePose> want;
        if (clip)
            p.anim->rig()->clip(clip)->sample(*p.anim->rig(), expected, want);
        else
            p.anim->rig()->setupPose(want);
        const std::vector<BonePose>& got = p.anim->pose();
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].rotation, want[i].rotation) << "bone " << i;
            EXPECT_EQ(got[i].position, want[i].position) << "bone " << i;
            EXPECT_EQ(got[i].scale, want[i].scale) << "bone " << i;
            EXPECT_EQ(got[i].color, want[i].color) << "bone " << i;
        }
    };
    std::vector<float> seenAtEvent, seenAtComplete;
    p.anim->onEvent.push_back(
        [&](const std::string&, const std::string&) { seenAtEvent.push_back(p.anim->bonePose("body")->rotation); });
    p.anim->onComplete.push_back(
        [&](const std::string&) { seenAtComplete.push_back(p.anim->bonePose("body")->rotation); });
    same(0, nullptr, "the setup pose of a fresh rig");
    ASSERT_TRUE(p.anim->play("dj"));
    p.run(10);  // 1/6 s in
    same(p.anim->time(), "dj", "mid-clip");
    float frameBegan = 0;
    while (seenAtEvent.empty()) {  // up to the event at 0.25 s, which falls inside a frame
        frameBegan = p.anim->time();
        p.run(1, 0.05);
    }
    std::vector<BonePose> before;
    p.anim->rig()->clip("dj")->sample(*p.anim->rig(), frameBegan, before);
    EXPECT_FLOAT_EQ(seenAtEvent[0], before[1].rotation);
    EXPECT_GT(0.25f - frameBegan, 0.01f);
    p.run(48);  // over the loop end at 1 s
    ASSERT_EQ(seenAtComplete.size(), 1u);
    EXPECT_FLOAT_EQ(seenAtComplete[0], 0);  // the end pose: back to 0 degrees
    same(p.anim->time(), "dj", "after a loop end");
    ASSERT_TRUE(p.anim->play("gj"));
    same(0, "gj", "right after another play()");
    p.run(12);
    same(p.anim->time(), "gj", "into the other clip");
    p.anim->setRig(hero());
    same(0, nullptr, "after a new rig");
}

TEST(SkeletonAnimationTest, TimeScalesSlowOrFreezeIt) {
    struct Case {
        float worldScale, animScale, time;
    } cases[] = {{1, 1, 0.5f}, {0.5f, 1, 0.25f}, {1, 0.5f, 0.25f}, {0, 1, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        Player p;
        p.world.time().setTimeScale(c.worldScale);
        p.anim->timeScale = c.animScale;
        p.anim->play("dj", false);
        p.run(30);
        EXPECT_NEAR(p.anim->time(), c.time, 1e-4) << c.worldScale << " x " << c.animScale;
    }
}

TEST(SkeletonAnimationTest, UnknownClipChangesNothing) {
    Player p;
    p.anim->play("dj");
    p.run(15);
    EXPECT_FALSE(p.anim->play("no_such_clip"));
    EXPECT_FALSE(p.anim->play("no_such_clip", true));
    EXPECT_EQ(p.anim->currentClip(), "dj");
    EXPECT_TRUE(p.anim->isPlaying());
    EXPECT_NEAR(p.anim->time(), 0.25f, 1e-4);

    SkeletonAnimation* bare = p.go->addComponent<SkeletonAnimation>();  // no rig at all
    EXPECT_FALSE(bare->play("dj"));
    EXPECT_EQ(bare->currentClip(), "");
}

TEST(SkeletonAnimationTest, DrawsBonesInOrderMirroredAndTinted) {
    // Setup pose: body box [0, 2] x [0.5, 1.5] (red), head circle at (2, 1) radius 0.5 (green),
    // head drawn first by its order.
    struct Case {
        bool flip;
        Color tint;
        float minX, maxX, headX;  // the box's extent and the head's centre, world x
        Color body, head;
    } cases[] = {
        {false, Color{}, 10, 12, 12, Color::hex(0xFF0000FF), Color::hex(0x00FF00FF)},
        {true, Color{}, 8, 10, 8, Color::hex(0xFF0000FF), Color::hex(0x00FF00FF)},
        {false, Color::hex(0x80808080), 10, 12, 12, Color::hex(0x80000080), Color::hex(0x00800080)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flip " << c.flip);
        Player p;
        p.go->transform().setPosition({10, 0, 0});
        p.anim->flipX = c.flip;
        p.anim->tint = c.tint;
        DrawList out;
        out.setTransform(p.go->transform().localToWorld());
        p.anim->draw(out);
        auto& v = out.vertices();
        ASSERT_EQ(v.size(), 20u * 3 + 6);  // the head's 20 triangles first, then the box
        EXPECT_EQ(v.front().color, c.head);
        EXPECT_EQ(v.back().color, c.body);
        auto [lo, hi] =
            std::minmax_element(v.begin() + 60, v.end(), [](const Vertex& a, const Vertex& b) { return a.x < b.x; });
        EXPECT_NEAR(lo->x, c.minX, 1e-4);
        EXPECT_NEAR(hi->x, c.maxX, 1e-4);
        EXPECT_NEAR(v[0].x, c.headX, 1e-4);  // a circle's triangles start at its centre
        EXPECT_EQ(out.transform().tx, 10);   // the object's pose is given back
    }
}

TEST(SkeletonAnimationTest, TintStylesWashOrLeaveOutTheTintAndRimsGoBehind) {
    // The red body and green head under a red tint at half alpha: multiplied, the head turns
    // black; washed, it keeps half its green; left out, it keeps all of it. The alpha fades
    // the figure in every style.
    using Style = SkeletonAnimation::TintStyle;
    struct Case {
        const char* name;
        Style style;
        Color tint;
        Color body, head;
    } cases[] = {
        {"multiplied", Style::Multiply, Color::hex(0xFF000080), Color::hex(0xFF000080), Color::hex(0x00000080)},
        {"washed", Style::Wash, Color::hex(0xFF000080), Color::hex(0xFF000080), Color::hex(0x80800080)},
        {"washed white", Style::Wash, Color::hex(0xFFFFFFFF), Color::hex(0xFF0000FF), Color::hex(0x00FF00FF)},
        {"left out", Style::None, Color::hex(0xFF000080), Color::hex(0xFF000080), Color::hex(0x00FF0080)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player p;
        p.anim->tint = c.tint;
        p.anim->tintStyle = c.style;
        p.anim->washStrength = 0.5f;
        DrawList out;
        p.anim->draw(out);
        auto& v = out.vertices();
        ASSERT_EQ(v.size(), 20u * 3 + 6);
        EXPECT_EQ(v.front().color, c.head);
        EXPECT_EQ(v.back().color, c.body);
    }

    // A rim: the whole figure eight times in the rim's colour, its width round it, then the
    // figure itself on top.
    Player p;
    p.anim->outline = Color::hex(0x00FFFFFF);
    p.anim->outlineWidth = 50;
    DrawList out;
    out.setPixelsPerUnit(100);
    p.anim->draw(out);
    const size_t figure = 20u * 3 + 6;
    auto& v = out.vertices();
    ASSERT_EQ(v.size(), figure * 9);
    float reach = 0;
    for (size_t i = 0; i < figure * 8; ++i) {
        EXPECT_EQ(v[i].color, Color::hex(0x00FFFFFF));
        reach = std::max(reach, v[i].x);
    }
    EXPECT_NEAR(reach, 2.5f + 0.5f, 1e-4) << "50 pixels at 100 a unit past the head's edge";
    EXPECT_EQ(v.back().color, Color::hex(0xFF0000FF));
}

TEST(SkeletonAnimationTest, ListenersMayReplaceTheClipOrAddListeners) {
    Player p;
    int added = 0;
    p.anim->onComplete.push_back([&](const std::string& clip) {
        if (clip != "dj") return;
        for (int i = 0; i < 8; ++i) p.anim->onComplete.push_back([&](const std::string&) { ++added; });
        p.anim->play("gj");
    });
    p.anim->play("dj");
    p.run(1, 2.75);  // would be two loop ends of "dj"; the first one starts "gj"
    EXPECT_EQ(p.completes, (std::vector<std::string>{"dj"}));
    EXPECT_EQ(p.anim->currentClip(), "gj");
    EXPECT_NEAR(p.anim->time(), 0, 1e-6);  // the rest of that frame is not spent on "gj"
    p.run(30);
    EXPECT_EQ(p.completes, (std::vector<std::string>{"dj", "gj"}));
    EXPECT_EQ(added, 8);
}

TEST(SkeletonAnimationTest, NothingFiresOnceTheComponentIsGone) {
    Player p;
    int after = 0;
    p.anim->onComplete.insert(p.anim->onComplete.begin(), [&](const std::string&) {
        p.world.destroy(p.go);
        p.world.flushDestroyed();  // frees the component under the running advance()
    });
    p.anim->onComplete.push_back([&](const std::string&) { ++after; });
    Ref<SkeletonAnimation> ref(p.anim);
    p.anim->play("dj");
    p.anim->advance(3.5f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(p.completes.empty());
}
