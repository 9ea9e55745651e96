// Reflection of components: the fields that scene data may set and the methods that can be
// called by name (no argument, or one text).
//
// Each component class has one static `Describe(TypeBuilder<Self>&)` that lists both; each
// subsystem has one `Register...Components()` function that the application calls:
//
//     class Door : public Component {
//         KAL_COMPONENT(Door)
//         float openAngle = 90;
//         void Open();
//         static void Describe(TypeBuilder<Door>& t) {
//             t.Field("openAngle", &Door::openAngle).Method("Open", &Door::Open);
//         }
//     };
//     RegisterComponent<Door>();
//
// Field values come from JSON (see assets/README.md for the value forms of each kind). This
// header only declares the JSON type: the codecs' bodies live in .cpp files, which include
// <nlohmann/json.hpp> themselves, so that a component's file does not compile the whole parser.
//
// Sections: types and registration · field codecs
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace kal {

// ---- types and registration ---------------------------------------------------------------------

class Component;
class GameObject;
class Template;
struct ObjectDesc;
using Json = nlohmann::json;

// A reference to a template by name. Resolved while the scene data loads.
struct TemplateRef {
    std::string name;
    const Template* get = nullptr;
    explicit operator bool() const { return get != nullptr; }
};

// Context of applying field values: validation while the files load, or real instantiation.
struct FieldContext {
    bool validateOnly = false;
    class Assets* assets = nullptr;
    // Validation: finds the object description at a path inside the same file.
    std::function<const ObjectDesc*(const std::string& path)> findDesc;
    // Instantiation: finds the built object at a path inside the same copy.
    std::function<GameObject*(const std::string& path)> findObject;
    // Reference fields resolve after the whole tree is built.
    std::vector<std::function<void()>> deferred;
};

// Reads one field kind from JSON into its C++ value. Read returns an error text, empty on
// success.
template <class T, class = void>
struct FieldCodec;

// Limits of a number field, checked when scene data sets it: values outside are refused with an
// error naming the field. For vectors every item must lie within. Values that code sets are not
// checked.
struct FieldRange {
    double min = 0, max = 0;
    bool Holds(double v) const { return v >= min && v <= max; }
    // Single-precision fields compare against the limits as floats, so that 0.01 holds 0.01f.
    bool Holds(float v) const { return v >= static_cast<float>(min) && v <= static_cast<float>(max); }
    std::string Text() const;  // "from 0.01 to 100"
};
inline bool WithinRange(int v, const FieldRange& r) { return r.Holds(static_cast<double>(v)); }
inline bool WithinRange(float v, const FieldRange& r) { return r.Holds(v); }
inline bool WithinRange(const Vec2& v, const FieldRange& r) { return r.Holds(v.x) && r.Holds(v.y); }
inline bool WithinRange(const Vec3& v, const FieldRange& r) { return r.Holds(v.x) && r.Holds(v.y) && r.Holds(v.z); }

struct FieldInfo {
    std::string name;
    std::string typeName;
    std::function<std::string(Component&, const Json&, FieldContext&)> read;
};

struct MethodInfo {
    std::string name;
    bool takesText = false;
    std::function<void(Component&, const std::string&)> call;
};

struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::map<std::string, MethodInfo> methods;

    const FieldInfo* FindField(const std::string& n) const;
    const MethodInfo* FindMethod(const std::string& n) const;
};

template <class T>
TypeInfo& TypeOf() {
    static TypeInfo info;
    return info;
}

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class T>
    TypeBuilder& Field(const char* name, T C::*member) {
        FieldInfo f;
        f.name = name;
        f.typeName = FieldCodec<T>::Name();
        f.read = [member](Component& c, const Json& v, FieldContext& ctx) {
            return FieldCodec<T>::Read(v, static_cast<C&>(c).*member, ctx);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // A number field (int, float, vector2, vector3) whose scene-data value must lie in `range`;
    // a refused value leaves the field as it was.
    template <class T>
    TypeBuilder& Field(const char* name, T C::*member, FieldRange range) {
        Field(name, member);
        info_.fields.back().read = [member, range](Component& c, const Json& v, FieldContext& ctx) {
            T value = static_cast<C&>(c).*member;
            std::string e = FieldCodec<T>::Read(v, value, ctx);
            if (e.empty() && !WithinRange(value, range)) e = "must be " + range.Text();
            if (e.empty()) static_cast<C&>(c).*member = value;
            return e;
        };
        return *this;
    }

    TypeBuilder& Method(const char* name, void (C::*m)()) {
        info_.methods[name] =
            MethodInfo{name, false, [m](Component& c, const std::string&) { (static_cast<C&>(c).*m)(); }};
        return *this;
    }
    TypeBuilder& Method(const char* name, void (C::*m)(const std::string&)) {
        info_.methods[name] =
            MethodInfo{name, true, [m](Component& c, const std::string& s) { (static_cast<C&>(c).*m)(s); }};
        return *this;
    }
    TypeBuilder& Method(const char* name, void (C::*m)(std::string)) {
        info_.methods[name] =
            MethodInfo{name, true, [m](Component& c, const std::string& s) { (static_cast<C&>(c).*m)(s); }};
        return *this;
    }

    // Takes over the fields and methods of an already registered base class.
    template <class B>
    TypeBuilder& Base() {
        const TypeInfo& b = TypeOf<B>();
        for (const auto& f : b.fields) info_.fields.push_back(f);
        for (const auto& [n, m] : b.methods) info_.methods.emplace(n, m);
        return *this;
    }

private:
    TypeInfo& info_;
};

// The process-wide table of component types by name.
class TypeRegistry {
public:
    static TypeRegistry& Global();
    void Add(TypeInfo* info);
    const TypeInfo* Find(const std::string& name) const;

private:
    std::map<std::string, TypeInfo*> types_;
};

// Registers component class C under its own name; calling it again changes nothing.
template <class C>
void RegisterComponent() {
    TypeInfo& info = TypeOf<C>();
    if (!info.create) {
        info.name = C::StaticTypeName();
        info.create = [] { return std::unique_ptr<Component>(new C()); };
        TypeBuilder<C> b(info);
        C::Describe(b);
    }
    TypeRegistry::Global().Add(&info);
}

// ---- field codecs -------------------------------------------------------------------------------

// A JSON number that is a finite single-precision value (1e39 is not: it would read as infinity).
// False, with `out` untouched, for anything else.
bool ReadFiniteFloat(const Json& v, float& out);
std::string ReadFloatArray(const Json& v, float* out, size_t minCount, size_t maxCount, size_t* got);
// A list: `resize` is called with its length, then `item` reads each item; the first error
// stops it, prefixed with the item's index.
std::string ReadList(const Json& v, const std::function<void(size_t)>& resize,
                     const std::function<std::string(size_t, const Json&)>& item);

template <>
struct FieldCodec<bool> {
    static const char* Name() { return "bool"; }
    static std::string Read(const Json& v, bool& out, FieldContext&);
};

template <>
struct FieldCodec<int> {
    static const char* Name() { return "int"; }
    static std::string Read(const Json& v, int& out, FieldContext&);
};

template <>
struct FieldCodec<float> {
    static const char* Name() { return "float"; }
    static std::string Read(const Json& v, float& out, FieldContext&);
};

template <>
struct FieldCodec<std::string> {
    static const char* Name() { return "string"; }
    static std::string Read(const Json& v, std::string& out, FieldContext&);
};

template <>
struct FieldCodec<Vec2> {
    static const char* Name() { return "vector2"; }
    static std::string Read(const Json& v, Vec2& out, FieldContext&);
};

template <>
struct FieldCodec<Vec3> {
    static const char* Name() { return "vector3"; }
    static std::string Read(const Json& v, Vec3& out, FieldContext&);
};

template <>
struct FieldCodec<Color> {
    static const char* Name() { return "colour"; }
    static std::string Read(const Json& v, Color& out, FieldContext&);
};

// Rotations are given as Euler triples in degrees.
template <>
struct FieldCodec<Quat> {
    static const char* Name() { return "rotation"; }
    static std::string Read(const Json& v, Quat& out, FieldContext&);
};

template <>
struct FieldCodec<TemplateRef> {
    static const char* Name() { return "template"; }
    static std::string Read(const Json& v, TemplateRef& out, FieldContext& ctx);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string NameText() { return std::string("list of ") + FieldCodec<T>::Name(); }
    static const char* Name() {
        static const std::string n = NameText();
        return n.c_str();
    }
    static std::string Read(const Json& v, std::vector<T>& out, FieldContext& ctx) {
        // Items are read into place: a reference item resolves later into its own slot.
        return ReadList(
            v,
            [&](size_t n) {
                out.clear();
                out.resize(n);
            },
            [&](size_t i, const Json& item) { return FieldCodec<T>::Read(item, out[i], ctx); });
    }
};

// Object and component references are paths inside the same file: "A/B/C" walks from the
// file's root object ("." is the root itself; in a scene file the first part names a root).
std::string ReadObjectPath(const Json& v, std::string& path);
using ComponentPredicate = bool (*)(Component*);
std::string CheckComponentAt(const ObjectDesc* desc, ComponentPredicate isWanted, const char* wanted);
GameObject* ResolveObjectPath(FieldContext& ctx, const std::string& path);
Component* FindComponentWhere(GameObject* go, ComponentPredicate isWanted);

template <>
struct FieldCodec<Ref<GameObject>> {
    static const char* Name() { return "object reference"; }
    static std::string Read(const Json& v, Ref<GameObject>& out, FieldContext& ctx);
};

template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static const char* Name() { return "component reference"; }
    static std::string Read(const Json& v, Ref<T>& out, FieldContext& ctx) {
        std::string path;
        if (std::string e = ReadObjectPath(v, path); !e.empty()) return e;
        if (path.empty()) {
            out.Reset();
            return {};
        }
        if (ctx.validateOnly) {
            const ObjectDesc* d = ctx.findDesc ? ctx.findDesc(path) : nullptr;
            if (!d) return "no object at path \"" + path + "\"";
            return CheckComponentAt(d, &IsA, T::StaticTypeName());
        }
        Ref<T>* slot = &out;
        ctx.deferred.push_back([slot, path, &ctx] {
            GameObject* go = ResolveObjectPath(ctx, path);
            *slot = Ref<T>(go ? static_cast<T*>(FindComponentWhere(go, &IsA)) : nullptr);
        });
        return {};
    }
    static bool IsA(Component* c) { return dynamic_cast<T*>(c) != nullptr; }
};

}  // namespace kal

// Declares the reflection entry points of a component class and the frame methods it overrides.
// Leaves the access at public.
#define KAL_COMPONENT(Class)                                                                \
public:                                                                                     \
    static const char* StaticTypeName() { return #Class; }                                  \
    const ::kal::TypeInfo& Type() const override { return ::kal::TypeOf<Class>(); }         \
    unsigned FrameHooks() const override {                                                  \
        return ::kal::FrameHooksOf<decltype(&Class::Update), decltype(&Class::FixedUpdate), \
                                   decltype(&Class::LateUpdate)>();                         \
    }                                                                                       \
                                                                                            \
public:
