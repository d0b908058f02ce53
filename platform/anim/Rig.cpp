// Reading rigs from JSON and sampling clips.
#include "platform/anim/Rig.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace xh {
namespace {

using json = nlohmann::json;

// Far beyond any rig's coordinates, sizes and factors, yet safe to turn into a float.
constexpr double kFar = 1e6;
// The longest clip, in seconds.
constexpr double kLongest = 3600;
// Draw orders, turned into an int.
constexpr double kMaxOrder = 1e6;

// Reads one rig file, turning every problem into an AssetError that says where it is.
struct Reader {
    // Held by reference, so the string must outlive the reader; parse() keeps both within one
    // call.
    const std::string& source;

    // The path is left out when empty, for problems with the whole document. It never returns, so
    // code after a failed check can rely on what was checked.
    [[noreturn]] void fail(const std::string& path, const std::string& what) const {
        throw AssetError(source + ": " + (path.empty() ? "" : path + ": ") + what);
    }

    // An explicit null counts as absent, so "parent": null makes a root and "x": null takes the
    // default. The pointer leads into the document and is valid while that lives. Callers check
    // that obj is an object first.
    static const json* member(const json& obj, const char* key) {
        auto it = obj.find(key);
        return it == obj.end() || it->is_null() ? nullptr : &*it;
    }

    // Checked as read, before any conversion: a float that cannot hold the number, or an int
    // built from one, would be undefined.
    float number(const json& j, const std::string& path, double lo = -kFar, double hi = kFar) const {
        if (!j.is_number()) fail(path, "expected a number");
        const double v = j.get<double>();
        // Written as a negated test so that NaN, which fails every comparison, is refused too.
        if (!(v >= lo && v <= hi)) fail(path, j.dump() + " is outside " + limit(lo) + ".." + limit(hi));
        return static_cast<float>(v);
    }
    // The fallback is returned as given; the limits apply to values from the file. For key "x" of
    // the third bone the path becomes /bones/2/x.
    float number(const json& obj, const char* key, const std::string& path, float fallback, double lo = -kFar,
                 double hi = kFar) const {
        const json* j = member(obj, key);
        return j ? number(*j, path + "/" + key, lo, hi) : fallback;
    }
    float time(const json& j, const std::string& path) const { return number(j, path, 0, kLongest); }
    // A stream prints limits briefly, 3600 as "3600" and 1e6 as "1e+06", where std::to_string
    // would add six decimals.
    static std::string limit(double v) {
        std::ostringstream out;
        out << v;
        return out.str();
    }
    // Refers to the text inside the document, without a copy.
    const std::string& string(const json& j, const std::string& path) const {
        if (!j.is_string()) fail(path, "expected a string");
        return j.get_ref<const std::string&>();
    }
    Vec2 pair(const json& j, const std::string& path) const {
        if (!j.is_array() || j.size() != 2) fail(path, "expected [x, y]");
        return {number(j[0], path + "/0"), number(j[1], path + "/1")};
    }
    Color color(const json& j, const std::string& path) const {
        const std::string& s = string(j, path);
        // The size is tested first, so s[0] and begin() + 1 exist. The lambda takes unsigned char
        // because isxdigit is undefined for negative values, which bytes of non-ASCII text can be.
        bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                   std::all_of(s.begin() + 1, s.end(), [](unsigned char c) { return std::isxdigit(c); });
        if (!hex) fail(path, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
        // Six or eight checked hex digits: stoul cannot throw here and the result fits 32 bits.
        uint32_t v = static_cast<uint32_t>(std::stoul(s.substr(1), nullptr, 16));
        // Six digits get an opaque alpha appended: "#3060C0" becomes 0x3060C0FF.
        return s.size() == 7 ? Color::hex((v << 8) | 0xFFu) : Color::hex(v);
    }
    const json& object(const json& j, const std::string& path) const {
        if (!j.is_object()) fail(path, "expected an object");
        return j;
    }
    const json& array(const json& j, const std::string& path) const {
        if (!j.is_array()) fail(path, "expected an array");
        return j;
    }

    // Keys [time, value...] of `width` entries, sorted by time.
    template <class V, class F>
    std::vector<Key<V>> keys(const json& j, const std::string& path, size_t width, const char* form, F value) const {
        std::vector<Key<V>> out;
        for (size_t i = 0; i < array(j, path).size(); ++i) {
            std::string p = path + "/" + std::to_string(i);
            const json& k = j[i];
            // Must come before value(), which indexes k[1] and k[2] unchecked; reading past the
            // end of a const json array is undefined.
            if (!k.is_array() || k.size() != width) fail(p, std::string("expected ") + form);
            out.push_back({time(k[0], p + "/0"), value(k, p)});
        }
        // valueAt() searches by time and needs this order. Keys with equal times keep their order
        // in the file, which makes a jump: with [0.5, 10] then [0.5, 20], the value runs towards
        // 10 and is 20 from 0.5 on.
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.t < b.t; });
        return out;
    }

    // `earlier` holds the bones read so far, and the parent is looked up there alone. A parent's
    // index is therefore lower than its child's and no cycle can form, so matrices can be chained
    // in one forward pass over the list.
    Bone bone(const json& j, const std::string& path, const std::vector<Bone>& earlier) const {
        object(j, path);
        Bone b;
        const json* name = member(j, "name");
        if (!name) fail(path, "a bone needs a name");
        b.name = string(*name, path + "/name");
        if (b.name.empty()) fail(path + "/name", "a bone needs a name");
        // Parents and clip tracks refer to bones by name, and boneIndex() returns the first match,
        // so a second bone of that name could not be reached.
        for (const Bone& e : earlier)
            if (e.name == b.name) fail(path + "/name", "a second bone named '" + b.name + "'");
        if (const json* parent = member(j, "parent")) {
            const std::string& p = string(*parent, path + "/parent");
            auto it = std::find_if(earlier.begin(), earlier.end(), [&](const Bone& e) { return e.name == p; });
            if (it == earlier.end()) fail(path + "/parent", "no bone named '" + p + "' is listed before this one");
            b.parent = static_cast<int>(it - earlier.begin());
        }
        b.position = {number(j, "x", path, 0), number(j, "y", path, 0)};
        b.rotation = number(j, "rotation", path, 0);
        b.length = number(j, "length", path, 0);
        // Without "order" the bone's own index is used. The range check makes the cast to int
        // defined; it drops fractions, so 1.7 becomes 1.
        b.order = static_cast<int>(number(j, "order", path, static_cast<float>(earlier.size()), -kMaxOrder, kMaxOrder));
        if (const json* c = member(j, "color")) b.color = color(*c, path + "/color");
        // Needs the length read above: 0.6 gives [0.3, 0]. An explicit offset then replaces it.
        b.offset = {b.length * 0.5f, 0};
        if (const json* o = member(j, "offset")) b.offset = pair(*o, path + "/offset");

        const json* shape = member(j, "shape");
        // The bone stays BoneShape::None, and any size, radius or points it lists are not looked
        // at.
        if (!shape) return b;
        const std::string& s = string(*shape, path + "/shape");
        // For members the chosen shape cannot do without. A missing one is reported at the bone's
        // path, since it has no place of its own.
        auto need = [&](const char* key) -> const json& {
            const json* v = member(j, key);
            if (!v) fail(path, "a " + s + " needs \"" + key + "\"");
            return *v;
        };
        if (s == "box" || s == "capsule") {
            b.shape = s == "box" ? BoneShape::Box : BoneShape::Capsule;
            b.size = pair(need("size"), path + "/size");
        } else if (s == "circle") {
            b.shape = BoneShape::Circle;
            b.radius = number(need("radius"), path + "/radius", 0, kFar);
        } else if (s == "poly") {
            b.shape = BoneShape::Poly;
            const json& pts = array(need("points"), path + "/points");
            if (pts.size() < 3) fail(path + "/points", "a poly needs at least 3 points");
            for (size_t i = 0; i < pts.size(); ++i)
                b.points.push_back(pair(pts[i], path + "/points/" + std::to_string(i)));
        } else {
            fail(path + "/shape", "unknown shape \"" + s + "\" (box, circle, capsule or poly)");
        }
        return b;
    }

    // The rig's bones must be complete by now, because tracks are tied to them by index here.
    Clip clip(const std::string& name, const json& j, const std::string& path, const Rig& rig) const {
        object(j, path);
        Clip c;
        c.name = name;
        // Latest time of any key or event so far, the default for the duration.
        float last = 0;
        if (const json* tracks = member(j, "tracks")) {
            for (auto& [boneName, t] : object(*tracks, path + "/tracks").items()) {
                std::string tp = path + "/tracks/" + boneName;
                BoneTrack track;
                // Resolved once here; sample() then indexes the pose with it unchecked, so an
                // unknown name must not get through.
                track.bone = rig.boneIndex(boneName);
                if (track.bone < 0) fail(tp, "no bone named '" + boneName + "'");
                object(t, tp);
                auto one = [&](const json& k, const std::string& p) { return number(k[1], p + "/1"); };
                auto two = [&](const json& k, const std::string& p) {
                    return Vec2{number(k[1], p + "/1"), number(k[2], p + "/2")};
                };
                auto col = [&](const json& k, const std::string& p) { return color(k[1], p + "/1"); };
                // A channel that is not listed keeps an empty key list, which sample() takes as
                // leaving the bone's own value alone.
                if (const json* k = member(t, "rotate"))
                    track.rotate = keys<float>(*k, tp + "/rotate", 2, "[time, degrees]", one);
                if (const json* k = member(t, "translate"))
                    track.translate = keys<Vec2>(*k, tp + "/translate", 3, "[time, x, y]", two);
                if (const json* k = member(t, "scale"))
                    track.scale = keys<Vec2>(*k, tp + "/scale", 3, "[time, sx, sy]", two);
                if (const json* k = member(t, "color"))
                    track.color = keys<Color>(*k, tp + "/color", 2, "[time, \"#RRGGBBAA\"]", col);
                if (const json* k = member(t, "alpha"))
                    track.alpha = keys<float>(*k, tp + "/alpha", 2, "[time, alpha]", one);
                // keys() has sorted each list, so its last entry is the latest.
                auto lastOf = [&](const auto& ks) {
                    if (!ks.empty()) last = std::max(last, ks.back().t);
                };
                lastOf(track.rotate);
                lastOf(track.translate);
                lastOf(track.scale);
                lastOf(track.color);
                lastOf(track.alpha);
                c.tracks.push_back(std::move(track));
            }
        }
        if (const json* events = member(j, "events")) {
            for (size_t i = 0; i < array(*events, path + "/events").size(); ++i) {
                std::string p = path + "/events/" + std::to_string(i);
                const json& e = (*events)[i];
                if (!e.is_array() || e.size() != 2) fail(p, "expected [time, \"name\"]");
                c.events.push_back({time(e[0], p + "/0"), string(e[1], p + "/1")});
                // Events are not sorted until after the loop, so each one is compared.
                last = std::max(last, c.events.back().time);
            }
            // Playback finds events by binary search on time. Events at the same time keep their
            // order in the file and fire in it.
            std::stable_sort(c.events.begin(), c.events.end(),
                             [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
        }
        // A given duration may be shorter than the last key. Keys beyond it still steer the
        // interpolation: with rotate [[0, 0], [2, 10]] and duration 1, the clip ends at 5 degrees.
        c.duration = number(j, "duration", path, last, 0, kLongest);
        if (const json* loop = member(j, "loop")) {
            if (!loop->is_boolean()) fail(path + "/loop", "expected true or false");
            c.loop = loop->get<bool>();
        }
        return c;
    }
};

// "assets/rigs/hero.json" gives "hero". A file called just ".json" keeps its name, so the result
// is not cut to nothing.
std::string stem(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    if (file.size() > 5 && file.compare(file.size() - 5, 5, ".json") == 0) file.resize(file.size() - 5);
    return file;
}

// These overloads let the one valueAt() template serve numbers, vectors and colours.
float mix(float a, float b, float t) {
    return lerp(a, b, t);
}
Vec2 mix(Vec2 a, Vec2 b, float t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
}
Color mix(Color a, Color b, float t) {
    // Rounded rather than cut, so halfway from 0 to 255 is 128. The clamp comes before the cast,
    // which would otherwise wrap around.
    auto ch = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(std::clamp(std::lround(lerp(x, y, t)), 0l, 255l));
    };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

// Value of non-empty keys at time t: linear between neighbours, held outside.
template <class V>
V valueAt(const std::vector<Key<V>>& keys, float t) {
    // Together these two returns cover a single key and every time outside the keys. Past them t
    // lies strictly between first and last, so the search below finds neither begin() nor end()
    // and hi - 1 is valid.
    if (t <= keys.front().t) return keys.front().v;
    if (t >= keys.back().t) return keys.back().v;
    auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Key<V>& k) { return x < k.t; });
    auto lo = hi - 1;
    float span = hi->t - lo->t;
    // For keys [0, 0], [0.5, 10], [1, 0] at t = 0.25, lo is the first key and hi the second; the
    // fraction is 0.25 / 0.5 = 0.5 and the value 5.
    return span > 0 ? mix(lo->v, hi->v, (t - lo->t) / span) : hi->v;
}

}  // namespace

int Rig::boneIndex(std::string_view boneName) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == boneName) return static_cast<int>(i);
    return -1;
}

// The clip belongs to the rig: whoever keeps the pointer must keep the rig alive too, as
// SkeletonAnimation does.
const Clip* Rig::clip(const std::string& clipName) const {
    auto it = clips.find(clipName);
    return it == clips.end() ? nullptr : &it->second;
}

void Rig::requireClips(std::initializer_list<std::string_view> names) const {
    for (std::string_view name : names) {
        if (clips.count(std::string(name))) continue;
        std::vector<std::string> has;
        for (const auto& [n, c] : clips) has.push_back(n);
        // The map has no fixed order; sorting gives the same message on every run.
        std::sort(has.begin(), has.end());
        std::string list;
        for (const std::string& n : has) list += (list.empty() ? "" : ", ") + n;
        throw AssetError(source + ": the game plays clip \"" + std::string(name) + "\" on this rig, which has " +
                         (list.empty() ? "no clips" : "only " + list));
    }
}

// Overwrites every entry, so a pose vector can be reused from frame to frame whatever it held
// before.
void Rig::setupPose(std::vector<BonePose>& pose) const {
    pose.resize(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) pose[i] = {bones[i].position, bones[i].rotation, {1, 1}, bones[i].color};
}

// The rig must be the one this clip was parsed with, since tracks hold indices into its bones.
// Starting from the setup pose each time keeps the additions below from piling up over frames.
void Clip::sample(const Rig& rig, float t, std::vector<BonePose>& pose) const {
    rig.setupPose(pose);
    // Clip reading keeps the duration at 0 or more, as clamp needs its limits in order.
    t = std::clamp(t, 0.0f, duration);
    for (const BoneTrack& track : tracks) {
        BonePose& p = pose[static_cast<size_t>(track.bone)];
        // Rotation and translation add to the setup pose: a bone at 90 degrees with a key value of
        // 5 stands at 95. Scale can simply be assigned, since the setup scale is 1, 1.
        if (!track.rotate.empty()) p.rotation += valueAt(track.rotate, t);
        if (!track.translate.empty()) p.position += valueAt(track.translate, t);
        if (!track.scale.empty()) p.scale = valueAt(track.scale, t);
        if (!track.color.empty()) p.color = valueAt(track.color, t);
        // Comes after the colour track, so it multiplies the alpha that one has set: 200 at 0.5
        // becomes 100.
        if (!track.alpha.empty())
            p.color.a = static_cast<uint8_t>(std::clamp(std::lround(p.color.a * valueAt(track.alpha, t)), 0l, 255l));
    }
}

Rig Rig::parse(const std::string& jsonText, const std::string& source) {
    Reader r{source};
    json doc;
    try {
        doc = json::parse(jsonText);
    } catch (const json::exception& e) {  // syntax, and numbers no double holds (1e400)
        // Rethrown as AssetError, so callers have one type to catch for bad files.
        r.fail("", std::string("malformed JSON: ") + e.what());
    }
    r.object(doc, "");
    Rig rig;
    rig.name = stem(source);
    rig.source = source;
    const json* bones = Reader::member(doc, "bones");
    if (!bones) r.fail("", "a rig needs \"bones\"");
    r.array(*bones, "/bones");
    // Each bone is read against the list built so far and added once it is complete, so a bone
    // cannot name itself as parent.
    for (size_t i = 0; i < bones->size(); ++i)
        rig.bones.push_back(r.bone((*bones)[i], "/bones/" + std::to_string(i), rig.bones));

    // Indices are sorted instead of the bones, whose positions parents and tracks refer to. Orders
    // 0, 5, 1 give the draw order 0, 2, 1.
    for (size_t i = 0; i < rig.bones.size(); ++i) rig.drawOrder.push_back(static_cast<int>(i));
    std::stable_sort(rig.drawOrder.begin(), rig.drawOrder.end(), [&](int a, int b) {
        return rig.bones[static_cast<size_t>(a)].order < rig.bones[static_cast<size_t>(b)].order;
    });

    // Read last, because r.clip() looks up bones in the rig. A rig without clips is accepted.
    if (const json* clips = Reader::member(doc, "clips"))
        for (auto& [name, c] : r.object(*clips, "/clips").items())
            rig.clips.emplace(name, r.clip(name, c, "/clips/" + name, rig));
    return rig;
}

// Read as binary so the parser gets the bytes unchanged. An empty file gives empty text, which
// parse() refuses as malformed JSON.
Rig Rig::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw AssetError(path + ": cannot read the file");
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path);
}

}  // namespace xh
