// Sections: bindings in data · animator
#include "engine/anim/Animator.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace kal {

// ---- bindings in data ---------------------------------------------------------------------------

Vec3 AnimatorBinding::Evaluate(float v) const {
    // Maps v onto 0 at min and 1 at max. With min 0.05, max 0.95 and v 0.5, t is 0.45 / 0.9 = 0.5,
    // so from -45 and to 45 give 0. The data reader refuses min == max, but a binding built in
    // code can still have it: the value then switches from one end to the other at max instead of
    // dividing by zero. A t that is not finite falls back to the "from" pose.
    const float span = max - min;
    const float t = span != 0 ? (v - min) / span : (v >= max ? 1.0f : 0.0f);
    return math::Blend(from, to, std::isfinite(t) ? t : 0.0f);
}

namespace {

// An absent key is no error and leaves the default in out. The three numbers are read into a local
// array first, so a bad value leaves out untouched.
std::string ReadVec3(const Json& j, const char* key, Vec3& out) {
    if (!j.contains(key)) return {};
    const Json& v = j[key];
    float f[3];
    if (!ReadFloatArray(v, f, 3, 3, nullptr).empty()) return std::string("\"") + key + "\" must be [x, y, z]";
    out = Vec3(f[0], f[1], f[2]);
    return {};
}

std::string ReadFloat(const Json& j, const char* key, float& out) {
    if (!j.contains(key)) return {};
    if (!ReadFiniteFloat(j[key], out)) return std::string("\"") + key + "\" must be a finite number";
    return {};
}

}  // namespace

std::string FieldCodec<AnimatorBinding>::Read(const Json& v, AnimatorBinding& out, FieldContext&) {
    if (!v.is_object()) return "expected an object with parameter, object, property, min, max, from, to";
    // Unknown keys are refused, so a misspelt optional key is reported instead of silently leaving
    // its default in place.
    for (const auto& [key, value] : v.items())
        if (key != "parameter" && key != "object" && key != "property" && key != "min" && key != "max" &&
            key != "from" && key != "to" && key != "additive")
            return "unknown key \"" + key + "\"";
    if (!v.contains("parameter") || !v["parameter"].is_string() || v["parameter"].get<std::string>().empty())
        return "\"parameter\" must name a parameter";
    out.parameter = v["parameter"].get<std::string>();
    if (v.contains("object") && !v["object"].is_string()) return "\"object\" must be a child path";
    out.object = v.value("object", std::string());
    const std::string property = v.value("property", std::string("rotation"));
    if (property == "rotation") out.property = AnimatorBinding::Property::Rotation;
    else if (property == "position") out.property = AnimatorBinding::Property::Position;
    else return "\"property\" must be \"rotation\" or \"position\"";
    if (v.contains("additive") && !v["additive"].is_boolean()) return "\"additive\" must be true or false";
    out.additive = v.value("additive", false);
    // All four reads run before the loop looks at their results, in the order written, so with
    // several bad values the message for the earliest in the list is returned.
    for (const std::string& e : {ReadFloat(v, "min", out.min), ReadFloat(v, "max", out.max),
                                 ReadVec3(v, "from", out.from), ReadVec3(v, "to", out.to)})
        if (!e.empty()) return e;
    // Compared after the reads, so defaults count too: "min": 1 without a "max" is refused because
    // max defaults to 1.
    if (out.min == out.max) return "\"min\" and \"max\" must differ";
    return {};
}

std::string FieldCodec<std::map<std::string, float>>::Read(const Json& v, std::map<std::string, float>& out,
                                                           FieldContext&) {
    if (!v.is_object()) return "expected an object of parameter names and numbers";
    // The table in the data replaces whatever out held; nothing is merged.
    out.clear();
    for (const auto& [key, value] : v.items()) {
        if (!ReadFiniteFloat(value, out[key])) return "parameter \"" + key + "\" must be a finite number";
    }
    return {};
}

// ---- animator -----------------------------------------------------------------------------------

void Animator::Describe(TypeBuilder<Animator>& t) {
    t.Field("parameters", &Animator::parameters).Field("bindings", &Animator::bindings);
}

void Animator::SetFloat(const std::string& name, float value) {
    // Infinity and NaN are stored as 0, so a bad input cannot reach the poses through this setter.
    parameters[name] = std::isfinite(value) ? value : 0.0f;
}

float Animator::GetFloat(const std::string& name) const {
    // Looks up with find, since operator[] would add the missing name and make HasParameter true
    // for it.
    auto it = parameters.find(name);
    return it == parameters.end() ? 0.0f : it->second;
}

bool Animator::HasParameter(const std::string& name) const { return parameters.count(name) != 0; }

void Animator::Awake() { ResolveTargets(); }

void Animator::LateUpdate() { ApplyPose(); }

// Rest poses are taken once, so additive bindings never accumulate frame after frame.
void Animator::ResolveTargets() {
    resolved_ = true;
    targets_.clear();
    // Pushes exactly one target per binding, in the same order, because ApplyPose pairs the two
    // lists by index. A binding whose object is not found is logged and still gets its entry, with
    // an empty reference that ApplyPose skips.
    for (const AnimatorBinding& b : bindings) {
        Target t;
        Transform* tr = b.object.empty() || b.object == "." ? transform : transform->Find(b.object);
        if (!tr) {
            log::Error("Animator on \"" + Name() + "\": no child \"" + b.object + "\" for parameter \"" + b.parameter +
                       "\"");
        } else {
            t.object = tr->gameObject;
            t.restPosition = tr->LocalPosition();
            t.restRotation = tr->LocalRotation();
        }
        targets_.push_back(t);
    }
}

void Animator::ApplyPose() {
    // Covers a call made before Awake and a bindings list whose length has changed since the
    // targets were resolved.
    if (!resolved_ || targets_.size() != bindings.size()) ResolveTargets();
    for (size_t i = 0; i < bindings.size(); ++i) {
        GameObject* go = targets_[i].object.Get();
        if (!go) continue;
        const AnimatorBinding& b = bindings[i];
        // Each binding starts from the stored rest pose or from nothing, never from the current
        // pose. Two bindings on the same property of one object therefore do not add up: the later
        // one wins.
        const Vec3 v = b.Evaluate(GetFloat(b.parameter));
        Transform& tr = go->transform;
        if (b.property == AnimatorBinding::Property::Rotation)
            tr.SetLocalRotation(b.additive ? targets_[i].restRotation * math::Euler(v) : math::Euler(v));
        else tr.SetLocalPosition(b.additive ? targets_[i].restPosition + v : v);
    }
}

void RegisterAnimComponents() { RegisterComponent<Animator>(); }

}  // namespace kal
