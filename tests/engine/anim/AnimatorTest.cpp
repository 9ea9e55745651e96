/*
 * Checks how an Animator turns its parameters into poses of child transforms. The fixture builds a
 * small bike from a template and keeps its bar and leg transforms; a test sets a parameter, steps
 * the world so that the binding is applied, and reads the local pose. The last test gives
 * malformed bindings to the template loader instead, and needs no bike.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "support/Harness.h"

namespace kal::test {
namespace {

// A bike model as the vehicles use it: the handlebar turns with "Steer" (0.5 straight ahead,
// 0.05 to 0.95 over the full lock), the rider's legs move with "Move".
constexpr const char* kBike = R"({"name": "BikeModel", "children": [
    {"name": "Armature", "children": [{"name": "Bar", "rotation": [10, 0, 0]}]},
    {"name": "Legs", "position": [0, 1, 0]}],
  "components": [{"type": "Animator",
    "parameters": {"Steer": 0.5, "Move": 0},
    "bindings": [
      {"parameter": "Steer", "object": "Armature/Bar", "property": "rotation",
       "min": 0.05, "max": 0.95, "from": [0, -45, 0], "to": [0, 45, 0]},
      {"parameter": "Move", "object": "Legs", "property": "position", "additive": true,
       "min": -1, "max": 1, "from": [0, 0, -0.2], "to": [0, 0, 0.2]}]}]})";

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before AddTemplate, since the template names the Animator type and its data is
        // checked on loading.
        RegisterAnimComponents();
        h.assets.AddTemplate(kBike);
        bike = h.world.Instantiate("BikeModel");
        animator = bike->GetComponent<Animator>();
        ASSERT_TRUE(animator);
        bar = bike->transform.Find("Armature/Bar");
        legs = bike->transform.Find("Legs");
    }
    Harness h;
    GameObject* bike = nullptr;
    Animator* animator = nullptr;
    Transform* bar = nullptr;
    Transform* legs = nullptr;
};

// Euler angles may come back as 315 instead of -45; DeltaAngle brings them to the signed form the
// cases use.
float Yaw(const Transform* t) { return math::DeltaAngle(0, t->LocalEulerAngles().y); }

TEST_F(AnimatorTest, SteerMapsItsRangeOntoTheBarClampedAtTheEnds) {
    const struct {
        // For 0.725 the share of the range is (0.725 - 0.05) / 0.9 = 0.75, and -45 + 0.75 * 90 =
        // 22.5. The last two cases lie outside the range and stop at its ends.
        float steer, yaw;
    } cases[] = {{0.5f, 0}, {0.95f, 45}, {0.05f, -45}, {0.725f, 22.5f}, {2.0f, 45}, {-1.0f, -45}};
    for (const auto& c : cases) {
        animator->SetFloat("Steer", c.steer);
        h.Step();
        EXPECT_NEAR(Yaw(bar), c.yaw, 1e-3) << "Steer " << c.steer;
    }
    // An absolute binding replaces the authored rotation.
    EXPECT_NEAR(math::DeltaAngle(0, bar->LocalEulerAngles().x), 0, 1e-3);
}

TEST_F(AnimatorTest, AdditiveMoveOffsetsTheRestPoseWithoutDrifting) {
    animator->SetFloat("Move", 1);
    h.Step(5);  // applied every frame, yet never accumulated
    // Move 1 is the top of its range, so the full 0.2 is added to the rest position; the y of 1
    // comes from the template and stays.
    EXPECT_NEAR(legs->LocalPosition().z, 0.2f, 1e-5);
    EXPECT_NEAR(legs->LocalPosition().y, 1.0f, 1e-5);
    // Zero is the middle of -1 to 1, where the offset is zero as well.
    animator->SetFloat("Move", 0);
    h.Step();
    EXPECT_NEAR(legs->LocalPosition().z, 0, 1e-5);
}

TEST_F(AnimatorTest, ParametersStartFromDataAndUnknownOnesReadZero) {
    EXPECT_TRUE(animator->HasParameter("Steer"));
    EXPECT_EQ(animator->GetFloat("Steer"), 0.5f);
    EXPECT_FALSE(animator->HasParameter("Jump"));
    EXPECT_EQ(animator->GetFloat("Jump"), 0);
    animator->SetFloat("Steer", std::nanf(""));  // a broken value must not poison the pose
    h.Step();
    // NaN lands on the lower end of the range, the same yaw as Steer 0.05.
    EXPECT_NEAR(Yaw(bar), -45, 1e-3);
}

TEST(AnimatorData, BadBindingsAreLoadErrors) {
    RegisterAnimComponents();
    log::SetQuiet(true);
    // In turn: a property that cannot be bound, no parameter, an empty range that would divide by
    // zero, a vector of two numbers, an unknown key, and a binding that is no object.
    const char* const bad[] = {
        R"({"parameter": "Steer", "property": "scale"})", R"({"object": "Bar"})",
        R"({"parameter": "Steer", "min": 1, "max": 1})",  R"({"parameter": "Steer", "from": [1, 2]})",
        R"({"parameter": "Steer", "speed": 3})",          R"("Steer")",
    };
    for (const char* binding : bad) {
        // A fresh world and asset store per case, so nothing of an earlier "T" remains.
        Harness h;
        const std::string t =
            std::string(R"({"name": "T", "components": [{"type": "Animator", "bindings": [)") + binding + "]}]}";
        EXPECT_THROW(h.assets.AddTemplate(t), AssetError) << binding;
    }
    log::SetQuiet(false);
}

}  // namespace
}  // namespace kal::test
