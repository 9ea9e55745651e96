/*
 * Runs one counting component in a test world for 60 frames, then sends it a message by method
 * name, to see that the basic parts work together.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "support/Harness.h"

namespace kal {
namespace {

struct Counter : Component {
    KAL_COMPONENT(Counter)
    int updates = 0;
    int fixed = 0;
    std::string last;
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixed; }
    void Hello(const std::string& s) { last = s; }
    static void Describe(TypeBuilder<Counter>& t) { t.Field("updates", &Counter::updates).Method("Hello", &Counter::Hello); }
};

TEST(CoreSmoke, UpdatesAndFixedStepsRun) {
    RegisterComponent<Counter>();
    test::Harness h;
    GameObject* go = h.world.CreateObject("A");
    auto* c = go->AddComponent<Counter>();
    h.Step(60);
    EXPECT_EQ(c->updates, 60);
    // Fixed steps come at their own rate, about 50 to 60 frames, and may land one either side.
    EXPECT_NEAR(c->fixed, 50, 1);
    go->SendMessage("Hello", "oi");
    EXPECT_EQ(c->last, "oi");
}

}  // namespace
}  // namespace kal
