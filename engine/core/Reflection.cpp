/*
 * Turns JSON values from scene data into C++ field values and looks up the component types, fields
 * and methods that such data names. Each codec's Read returns an error text, empty on success, and
 * the composite codecs share ReadFloatArray, ReadList and ReadObjectPath so that limits and
 * messages stay alike. Object references take one of two routes: a validating pass checks the path
 * against descriptions, while real instantiation queues a closure in FieldContext::deferred that
 * fills the slot once the tree exists. Code that runs that queue must do so while the context and
 * the target fields are still at the same addresses.
 */
#include "engine/core/Reflection.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"

namespace kal {

const FieldInfo* TypeInfo::FindField(const std::string& n) const {
    // A linear search in registration order, so if two fields share a name the one registered
    // first is found. The returned pointer aims into the vector and stays good only until another
    // field is added.
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& n) const {
    auto it = methods.find(n);
    return it == methods.end() ? nullptr : &it->second;
}

TypeRegistry& TypeRegistry::Global() {
    // Built on the first call, so registration may run from another static's initialiser without
    // depending on initialisation order.
    static TypeRegistry registry;
    return registry;
}

// Keyed by the name at this moment, so the name must be set before the call. A second type of the
// same name replaces the first. The pointer is stored without ownership and must outlive the
// registry's use.
void TypeRegistry::Add(TypeInfo* info) { types_[info->name] = info; }

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second;
}

static std::string NumberText(double v) {
    char buf[32];
    // Whole numbers are printed in full, because %g keeps six significant digits and would show
    // 1000000 as 1e+06. Fractions such as 0.01 take the other branch and print as 0.01.
    if (std::floor(v) == v && std::fabs(v) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", v);
    else std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string FieldRange::Text() const { return "from " + NumberText(min) + " to " + NumberText(max); }

bool ReadFiniteFloat(const Json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // The limit is tested while the value is still a double, since converting a double beyond the
    // float range is undefined. 1e39 stops here.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

std::string FieldCodec<float>::Read(const Json& v, float& out, FieldContext&) {
    // Tested apart from ReadFiniteFloat, which returns false for both a wrong kind and an
    // excessive size, so that each gets its own message.
    if (!v.is_number()) return "expected a number";
    if (!ReadFiniteFloat(v, out)) return "the number is out of range (at most 3.4e38 either way)";
    return {};
}

// `out` must have room for maxCount floats. A bad item leaves the earlier ones already written,
// which is why the vector codecs read into a local array and assign only on success.
std::string ReadFloatArray(const Json& v, float* out, size_t minCount, size_t maxCount, size_t* got) {
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) {
        return minCount == maxCount
                   ? "expected a list of " + std::to_string(minCount) + " numbers"
                   : "expected a list of " + std::to_string(minCount) + " to " + std::to_string(maxCount) + " numbers";
    }
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return "item " + std::to_string(i) + " is not a number";
        if (!ReadFiniteFloat(v[i], out[i]))
            return "item " + std::to_string(i) + " is out of range (at most 3.4e38 either way)";
    }
    if (got) *got = v.size();
    return {};
}

std::string ReadList(const Json& v, const std::function<void(size_t)>& resize,
                     const std::function<std::string(size_t, const Json&)>& item) {
    if (!v.is_array()) return "expected a list";
    // The list gets its full length before an item is read: a reference item keeps the address of
    // its slot for later, and growing the list item by item could move it. After a failed item the
    // list keeps its new length.
    resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        std::string e = item(i, v[i]);
        if (!e.empty()) return "item " + std::to_string(i) + ": " + e;
    }
    return {};
}

std::string FieldCodec<bool>::Read(const Json& v, bool& out, FieldContext&) {
    if (!v.is_boolean()) return "expected true or false";
    out = v.get<bool>();
    return {};
}

std::string FieldCodec<std::string>::Read(const Json& v, std::string& out, FieldContext&) {
    if (!v.is_string()) return "expected a text";
    out = v.get<std::string>();
    return {};
}

std::string FieldCodec<int>::Read(const Json& v, int& out, FieldContext&) {
    constexpr int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    static const std::string outOfRange = "the whole number is out of range (-2147483648 to 2147483647)";
    // The unsigned case comes first because is_number_integer is also true for unsigned values,
    // and one above the int64_t range would not survive the signed read below. 3000000000 is
    // refused here.
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(hi)) return outOfRange;
        out = static_cast<int>(v.get<uint64_t>());
        return {};
    }
    if (v.is_number_integer()) {
        const int64_t n = v.get<int64_t>();
        if (n < lo || n > hi) return outOfRange;
        out = static_cast<int>(n);
        return {};
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // A number written as 3.0 is accepted as 3, while 3.5 is refused. NaN fails this test as
        // it equals nothing; infinity passes it and is caught by the range test. Both int limits
        // are exact as doubles.
        if (std::floor(d) != d) return "expected a whole number";
        if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) return outOfRange;
        out = static_cast<int>(d);
        return {};
    }
    return "expected a whole number";
}

std::string FieldCodec<Vec2>::Read(const Json& v, Vec2& out, FieldContext&) {
    float f[2];
    std::string e = ReadFloatArray(v, f, 2, 2, nullptr);
    if (e.empty()) out = Vec2(f[0], f[1]);
    return e;
}

std::string FieldCodec<Vec3>::Read(const Json& v, Vec3& out, FieldContext&) {
    float f[3];
    std::string e = ReadFloatArray(v, f, 3, 3, nullptr);
    if (e.empty()) out = Vec3(f[0], f[1], f[2]);
    return e;
}

std::string FieldCodec<Color>::Read(const Json& v, Color& out, FieldContext&) {
    // The preset 1 is the alpha of a three-item colour: [1, 0, 0] reads as opaque red, as
    // ReadFloatArray leaves f[3] alone.
    float f[4] = {0, 0, 0, 1};
    std::string e = ReadFloatArray(v, f, 3, 4, nullptr);
    if (e.empty()) out = Color(f[0], f[1], f[2], f[3]);
    return e;
}

std::string FieldCodec<Quat>::Read(const Json& v, Quat& out, FieldContext&) {
    float f[3];
    std::string e = ReadFloatArray(v, f, 3, 3, nullptr);
    if (e.empty()) out = math::Euler(f[0], f[1], f[2]);
    return e;
}

std::string FieldCodec<TemplateRef>::Read(const Json& v, TemplateRef& out, FieldContext& ctx) {
    if (v.is_null()) {
        out = {};
        return {};
    }
    if (!v.is_string()) return "expected a template name";
    out.name = v.get<std::string>();
    // With no Assets in the context each name fails to resolve and is reported as an unknown
    // template. `out.name` is already overwritten by then.
    out.get = ctx.assets ? ctx.assets->FindTemplate(out.name) : nullptr;
    // All files are read before any is validated, so templates may name each other freely.
    if (!out.get) return "no template \"" + out.name + "\"";
    return {};
}

std::string ReadObjectPath(const Json& v, std::string& path) {
    // An empty path is how callers learn of a null reference, so an empty string in the data has
    // to be an error rather than a second spelling of none.
    if (v.is_null()) {
        path.clear();
        return {};
    }
    if (!v.is_string()) return "expected an object path";
    path = v.get<std::string>();
    if (path.empty()) return "an object path cannot be empty (use null for none)";
    return {};
}

std::string CheckComponentAt(const ObjectDesc* desc, ComponentPredicate isWanted, const char* wanted) {
    for (const auto& c : desc->components) {
        // A description holds types, not instances, so a temporary component is created just to
        // ask the predicate, then dropped. The predicate can thus accept derived classes too, but
        // the component's constructor runs during validation, attached to no object.
        auto probe = c.type->create();
        if (isWanted(probe.get())) return {};
    }
    return "object \"" + desc->name + "\" has no " + wanted;
}

GameObject* ResolveObjectPath(FieldContext& ctx, const std::string& path) {
    return ctx.findObject ? ctx.findObject(path) : nullptr;
}

Component* FindComponentWhere(GameObject* go, ComponentPredicate isWanted) {
    // Takes the first match in component order and skips destroyed components that are still in
    // the list. `go` must not be null, and the object keeps ownership of the result.
    for (const auto& c : go->Components())
        if (c->IsAlive() && isWanted(c.get())) return c.get();
    return nullptr;
}

std::string FieldCodec<Ref<GameObject>>::Read(const Json& v, Ref<GameObject>& out, FieldContext& ctx) {
    std::string path;
    if (std::string e = ReadObjectPath(v, path); !e.empty()) return e;
    if (path.empty()) {
        out.Reset();
        return {};
    }
    // Validation only reports whether the path leads somewhere; `out` keeps its old value.
    if (ctx.validateOnly) {
        if (!ctx.findDesc || !ctx.findDesc(path)) return "no object at path \"" + path + "\"";
        return {};
    }
    Ref<GameObject>* slot = &out;
    FieldContext* c = &ctx;
    // The path is copied, but the slot and the context are captured by address. If the path finds
    // nothing when this runs, the reference becomes null without an error.
    ctx.deferred.push_back([slot, path, c] { *slot = Ref<GameObject>(ResolveObjectPath(*c, path)); });
    return {};
}

}  // namespace kal
