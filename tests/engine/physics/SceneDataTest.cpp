/*
 * Feeds JSON component data through the template loader and checks both outcomes: good values
 * arrive in the live components, and bad ones are refused with a message that names the field. The
 * first test registers a template, instantiates it and reads the components back, then calls a
 * field's reader directly for malformed input. The second wraps one faulty component at a time in
 * a minimal template and expects the loader to reject it.
 */
#include "PhysicsFixture.h"

#include "engine/core/Assets.h"

namespace kal::test {
namespace {

TEST_F(PhysicsTest, TemplatesSetEveryPhysicsField) {
    Ground();
    const Template& t = h.assets.AddTemplate(R"({
      "name": "Bike", "position": [0, 0.6, 0],
      "components": [
        { "type": "BoxCollider", "size": [0.6, 1, 2], "center": [0, 0.2, 0], "isTrigger": true },
        { "type": "Rigidbody", "mass": 120, "drag": 0.1, "constraints": "FreezeRotationZ",
          "centerOfMass": [0, -0.3, 0] }
      ],
      "children": [
        { "name": "Cube", "components": [ { "type": "BoxCollider", "size": [0.5, 0.5, 1.8] } ] },
        { "name": "Wheel", "position": [0, -0.1, 0.8],
          "components": [ { "type": "WheelCollider", "radius": 0.35, "suspensionDistance": 0.15,
                            "sidewaysFriction": { "extremumValue": 1.5, "stiffness": 2 } } ] }
      ]
    })");
    // No physics step follows, so the fields and the links from colliders to their body have to be
    // right as soon as the object is queried.
    GameObject* bike = h.world.Instantiate(t);
    auto* rb = bike->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->mass, 120);
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeRotationZ);
    EXPECT_EQ(rb->CenterOfMass(), Vec3(0, -0.3f, 0));
    auto* box = bike->GetComponent<BoxCollider>();
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(box->center, Vec3(0, 0.2f, 0));
    EXPECT_EQ(box->AttachedRigidbody(), rb);
    auto* cube = bike->transform.Find("Cube")->gameObject->GetComponent<BoxCollider>();
    // Cube has no Rigidbody of its own, so its collider must find the one on the parent; the same
    // goes for the wheel below.
    EXPECT_EQ(cube->AttachedRigidbody(), rb);
    auto* wheel = bike->GetComponentInChildren<WheelCollider>();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->radius, 0.35f);
    EXPECT_EQ(wheel->sidewaysFriction.extremumValue, 1.5f);
    EXPECT_EQ(wheel->sidewaysFriction.stiffness, 2);
    EXPECT_EQ(wheel->sidewaysFriction.asymptoteValue, 0.75f);  // untouched members keep defaults
    EXPECT_EQ(wheel->AttachedRigidbody(), rb);
    // Bad values are named, not guessed.
    FieldContext ctx;
    // The reader works on a standalone component, without a world or template. It returns an error
    // text, empty on success, so a refusal shows as a non-empty string: first for an unknown
    // member, then for a known one of the wrong type.
    const FieldInfo* f = TypeOf<WheelCollider>().FindField("forwardFriction");
    ASSERT_NE(f, nullptr);
    WheelCollider w;
    EXPECT_NE(f->read(w, Json::parse(R"({"grip": 1})"), ctx), "");
    EXPECT_NE(f->read(w, Json::parse(R"({"stiffness": "hard"})"), ctx), "");
}

TEST_F(PhysicsTest, PhysicallyImpossibleValuesAreRefusedNamingTheField) {
    struct Case {
        const char* component;
        // Some entries stop at "must be" and leave the range out, so they pin the field's name but
        // not its limits.
        const char* expected;
    };
    // The mass of 1e38 still fits a float and fails on the field's range, while the stiffness of
    // 1e39 is beyond what a float can hold and gets a different message. In the box size a single
    // negative axis is enough for refusal.
    const Case cases[] = {
        {R"({"type": "Rigidbody", "mass": 0})", "Rigidbody.mass: must be from 0.001 to 1000000"},
        {R"({"type": "Rigidbody", "mass": 1e38})", "Rigidbody.mass: must be from 0.001 to 1000000"},
        {R"({"type": "Rigidbody", "mass": -5})", "Rigidbody.mass: must be"},
        {R"({"type": "WheelCollider", "radius": 0})", "WheelCollider.radius: must be from 0.01 to 100"},
        {R"({"type": "BoxCollider", "size": [1, -2, 1]})", "BoxCollider.size: must be from 0 to 100000"},
        {R"({"type": "CharacterController", "radius": 0})", "CharacterController.radius: must be from 0.01 to 100"},
        {R"({"type": "CharacterController", "height": 0})", "CharacterController.height: must be"},
        {R"({"type": "WheelCollider", "forwardFriction": {"stiffness": 1e39}})",
         "WheelCollider.forwardFriction: \"stiffness\": expected a number within 3.4e38"},
    };
    for (const auto& c : cases) {
        // The text is kept in a named string because only its character pointer is passed on, and
        // that must stay valid during the call.
        const std::string text = std::string(R"({"name": "Thing", "components": [)") + c.component + "]}";
        ExpectTemplatesRejected(h.assets, {text.c_str()}, c.expected);
    }
    // Values at the edges of the ranges still load.
    h.assets.AddTemplate(R"({"name": "Edge", "components": [{"type": "Rigidbody", "mass": 0.001},
        {"type": "BoxCollider", "size": [0, 0, 0]}, {"type": "CharacterController", "radius": 100, "height": 0.01}]})");
}

}  // namespace
}  // namespace kal::test
