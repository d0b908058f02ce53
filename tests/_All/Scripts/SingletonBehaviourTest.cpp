// One registered instance per type; duplicates remove their own object.
#include <gtest/gtest.h>

#include "_All/Scripts/SingletonBehaviour.h"

using namespace xh;

namespace {
// Two separate types show that each has its own registration, which the first component takes and
// which is cleared when that component or its world goes. Destruction is deferred, so the tests
// call flushDestroyed before they look at its effects.
struct Solo : SingletonBehaviour<Solo> {};
struct Other : SingletonBehaviour<Other> {};
}  // namespace

TEST(SingletonBehaviourTest, FirstStaysLaterDuplicateIsDestroyed) {
    World world;
    EXPECT_EQ(Solo::Instance(), nullptr);
    GameObject* first = world.createObject("first");
    Solo* a = first->addComponent<Solo>();
    // Held through a Ref because the object is destroyed below; a Ref then tests false, where a
    // raw pointer would dangle.
    Ref<GameObject> second = world.createObject("second");
    second->addComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), a);
    world.flushDestroyed();
    EXPECT_FALSE(second);  // the whole object of the duplicate went
    EXPECT_EQ(Solo::Instance(), a);
    EXPECT_TRUE(Solo::Exists());
    // Types register separately.
    Other* o = first->addComponent<Other>();
    EXPECT_EQ(Other::Instance(), o);
}

TEST(SingletonBehaviourTest, DestroyingTheRegisteredOneClearsItAndAllowsANewOne) {
    World world;
    GameObject* first = world.createObject("first");
    first->addComponent<Solo>();
    world.destroy(first);
    world.flushDestroyed();
    EXPECT_EQ(Solo::Instance(), nullptr);
    EXPECT_FALSE(Solo::Exists());
    Solo* b = world.createObject("again")->addComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), b);
}

// The duplicate's teardown may clear the registration only if it is the registered instance
// itself, or the survivor would be lost.
TEST(SingletonBehaviourTest, DestroyingADuplicateLeavesTheRegistration) {
    World world;
    Solo* a = world.createObject("a")->addComponent<Solo>();
    world.createObject("b")->addComponent<Solo>();
    world.flushDestroyed();
    EXPECT_EQ(Solo::Instance(), a);
    EXPECT_TRUE(Solo::Exists());
}

// The registration outlives any single world, so a leftover pointer would leak into the next test.
TEST(SingletonBehaviourTest, EndingTheWorldClearsTheRegistration) {
    {
        World world;
        world.createObject("a")->addComponent<Solo>();
        EXPECT_TRUE(Solo::Exists());
    }
    EXPECT_EQ(Solo::Instance(), nullptr);
    EXPECT_FALSE(Solo::Exists());
}
