// The wiring check: what it reports for each kind of field left empty, and what it leaves alone.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Prefab.h"
#include "platform/core/Wiring.h"
#include "platform/core/World.h"

using namespace xh;

namespace {

// A component with one field of every kind the check knows, and one it may leave empty.
struct Panel : Component {
    Ref<GameObject> label;
    // A fixed array always has its two entries, so only single entries can be missing, and they
    // are reported by index.
    std::array<Ref<GameObject>, 2> parts;
    // A list can fail in two ways: by having no entries at all, or by holding an entry that refers
    // to nothing.
    std::vector<Ref<GameObject>> rows;
    Prefab recipe;
    std::function<void()> action;
    Ref<GameObject> optional;  // not required

    // The strings given here become the field names in the messages; the component and object
    // parts are added by the check. A required field that is empty is a problem, while an optional
    // one only leads to a log line with the reason given here.
    void checkWiring(Wiring& w) const override {
        w.require("label", label);
        w.require("parts", parts);
        w.require("rows", rows);
        w.require("recipe", recipe);
        w.require("action", action);
        w.optional("optional", optional, "the panel does without it");
    }
};

// A fully wired panel on screen/panel; its parts are children of it.
Panel* wiredPanel(World& world) {
    // The screen has no parent, so paths read "screen/panel", and tests reach it as the panel's
    // parent. The optional field is deliberately left empty.
    GameObject* screen = world.createObject("screen");
    GameObject* go = world.createObject("panel", screen);
    auto* p = go->addComponent<Panel>();
    p->label = world.createObject("label", go);
    p->parts = {world.createObject("a", go), world.createObject("b", go)};
    p->rows = {world.createObject("row0", go), world.createObject("row1", go)};
    p->recipe = {"recipe", [](World& w) { return w.createObject("copy"); }};
    // An empty lambda still counts as set; only a std::function that holds nothing is reported.
    p->action = [] {};
    return p;
}

}  // namespace

TEST(WiringTest, EachEmptyFieldIsNamedWithItsComponentAndObject) {
    struct Case {
        const char* what;
        std::function<void(Panel&, World&)> unset;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"a reference", [](Panel& p, World&) { p.label.reset(); }, "Panel.label: not set (screen/panel)"},
        {"one entry of a fixed array", [](Panel& p, World&) { p.parts[1].reset(); },
         "Panel.parts[1]: not set (screen/panel)"},
        {"an empty list", [](Panel& p, World&) { p.rows.clear(); }, "Panel.rows (empty list): not set (screen/panel)"},
        {"a list entry whose object is gone",
         [](Panel& p, World& w) {
             // destroy() alone would leave the reference readable until the deferred removal.
             // Flushing empties it at once, while the list keeps both entries, so the report names
             // index 0 and not an empty list.
             w.destroy(p.rows[0].get());
             w.flushDestroyed();
         },
         "Panel.rows[0]: not set (screen/panel)"},
        {"a template", [](Panel& p, World&) { p.recipe = {}; }, "Panel.recipe: not set (screen/panel)"},
        {"a callback", [](Panel& p, World&) { p.action = nullptr; }, "Panel.action: not set (screen/panel)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        Panel* p = wiredPanel(world);
        // The panel must pass before anything is unset; otherwise a later report could not be put
        // down to the emptied field.
        ASSERT_TRUE(wiringProblems(p->gameObject()).empty());
        c.unset(*p, world);
        // Asked of the screen, one level up, so the search has to go down to the panel. Comparing
        // the whole vector also rules out any extra report.
        EXPECT_EQ(wiringProblems(*p->gameObject().parent()), std::vector<std::string>{c.expected});
        try {
            checkWiring(world);
            // Reached only if checkWiring() did not throw.
            ADD_FAILURE() << "a scene with an empty field passed the check";
        } catch (const WiringError& e) {
            // Searched for rather than compared, since the exception's text may hold more than
            // this one problem.
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(WiringTest, AnEmptyOptionalFieldIsLoggedOnceAtTheCheckAndStopsNothing) {
    World world;
    wiredPanel(world);
    EXPECT_NO_THROW(checkWiring(world));
    // Comparing all lines shows both that the note appears once and that nothing else was logged.
    EXPECT_EQ(world.log().lines(),
              std::vector<std::string>{"wiring: Panel.optional (screen/panel) is empty: the panel does without it"});
}

// The two panels lack different fields, so finding both in one exception shows that the check
// gathers problems instead of stopping at the first.
TEST(WiringTest, EveryProblemIsReportedInactiveObjectsIncludedAndOptionalFieldsIgnored) {
    World world;
    Panel* first = wiredPanel(world);
    Panel* second = wiredPanel(world);
    second->gameObject().parent()->setActive(false);  // a hidden screen is checked all the same
    first->label.reset();
    second->action = nullptr;
    // Makes sure the field really is empty; otherwise its absence from the message would prove
    // nothing.
    ASSERT_FALSE(first->optional);
    try {
        checkWiring(world);
        ADD_FAILURE() << "the check passed";
    } catch (const WiringError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("Panel.label: not set"), std::string::npos) << m;
        EXPECT_NE(m.find("Panel.action: not set"), std::string::npos) << m;
        EXPECT_EQ(m.find("Panel.optional"), std::string::npos) << m;
    }
    // An object on its way out is no longer part of the scene.
    world.destroy(first->gameObject().parent());
    world.destroy(second->gameObject().parent());
    // Nothing has been flushed and both panels still lack a field, so the check passes only
    // because it skips objects already marked for destruction.
    EXPECT_NO_THROW(checkWiring(world));
}
