// Animator: named float parameters that drive poses of named child objects, described in data.
//
// Each binding maps a parameter's range [min, max] onto a local rotation (Euler degrees) or a
// local position of one object below the animator's object, linearly, clamped at the ends:
//
//     { "type": "Animator",
//       "parameters": { "Steer": 0.5, "Move": 0 },
//       "bindings": [
//         { "parameter": "Steer", "object": "Armature/Bar", "property": "rotation",
//           "min": 0.05, "max": 0.95, "from": [0, -45, 0], "to": [0, 45, 0] },
//         { "parameter": "Move", "object": "Legs", "property": "position", "additive": true,
//           "min": -1, "max": 1, "from": [0, 0, -0.1], "to": [0, 0, 0.1] } ] }
//
// "additive" applies the value on top of the object's pose as it was when the animator woke
// (rotation after the rest rotation, position added to the rest position); otherwise the value
// replaces the local rotation or position. Poses are applied in LateUpdate, in binding order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace kal {

struct AnimatorBinding {
    enum class Property { Rotation, Position };
    std::string parameter;
    std::string object;  // path below the animator's object; "." or "" is the object itself
    Property property = Property::Rotation;
    float min = 0, max = 1;
    Vec3 from{0, 0, 0}, to{0, 0, 0};
    bool additive = false;

    // The value at parameter value v: blend(from, to, (v - min) / (max - min)).
    Vec3 Evaluate(float v) const;
};

template <>
struct FieldCodec<AnimatorBinding> {
    static const char* Name() { return "animator binding"; }
    static std::string Read(const Json& v, AnimatorBinding& out, FieldContext& ctx);
};

template <>
struct FieldCodec<std::map<std::string, float>> {
    static const char* Name() { return "parameter table"; }
    static std::string Read(const Json& v, std::map<std::string, float>& out, FieldContext& ctx);
};

class Animator : public Component {
    KAL_COMPONENT(Animator)
public:
    // Parameter values at start, by name.
    std::map<std::string, float> parameters;
    std::vector<AnimatorBinding> bindings;

    // Setting a parameter that the data does not declare creates it.
    void SetFloat(const std::string& name, float value);
    // An undeclared parameter reads as 0.
    float GetFloat(const std::string& name) const;
    bool HasParameter(const std::string& name) const;
    // Applies the poses now (LateUpdate does it every frame).
    void ApplyPose();

    void Awake() override;
    void LateUpdate() override;

    static void Describe(TypeBuilder<Animator>& t);

private:
    struct Target {
        Ref<GameObject> object;
        Vec3 restPosition{0, 0, 0};
        Quat restRotation{1, 0, 0, 0};
    };
    void ResolveTargets();
    std::vector<Target> targets_;
    bool resolved_ = false;
};

void RegisterAnimComponents();

}  // namespace kal
