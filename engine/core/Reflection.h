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
// Field values come from JSON (see assets/README.md for the value forms of each kind).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace kal {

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

// Converts one field kind between JSON and its C++ value. Read returns an error text, empty on
// success.
template <class T, class = void>
struct FieldCodec;

struct FieldInfo {
    std::string name;
    std::string typeName;
    std::function<std::string(Component&, const Json&, FieldContext&)> read;
    std::function<Json(const Component&)> write;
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
        f.write = [member](const Component& c) { return FieldCodec<T>::Write(static_cast<const C&>(c).*member); };
        info_.fields.push_back(std::move(f));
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
    std::vector<const TypeInfo*> All() const;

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

// ---- field codecs --------------------------------------------------------------------------

std::string ReadFloatArray(const Json& v, float* out, size_t minCount, size_t maxCount, size_t* got);

template <>
struct FieldCodec<bool> {
    static const char* Name() { return "bool"; }
    static std::string Read(const Json& v, bool& out, FieldContext&) {
        if (!v.is_boolean()) return "expected true or false";
        out = v.get<bool>();
        return {};
    }
    static Json Write(bool v) { return v; }
};

template <>
struct FieldCodec<int> {
    static const char* Name() { return "int"; }
    static std::string Read(const Json& v, int& out, FieldContext&);
    static Json Write(int v) { return v; }
};

template <>
struct FieldCodec<float> {
    static const char* Name() { return "float"; }
    static std::string Read(const Json& v, float& out, FieldContext&) {
        if (!v.is_number()) return "expected a number";
        out = v.get<float>();
        return {};
    }
    static Json Write(float v) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static const char* Name() { return "string"; }
    static std::string Read(const Json& v, std::string& out, FieldContext&) {
        if (!v.is_string()) return "expected a text";
        out = v.get<std::string>();
        return {};
    }
    static Json Write(const std::string& v) { return v; }
};

template <>
struct FieldCodec<Vec2> {
    static const char* Name() { return "vector2"; }
    static std::string Read(const Json& v, Vec2& out, FieldContext&);
    static Json Write(const Vec2& v) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<Vec3> {
    static const char* Name() { return "vector3"; }
    static std::string Read(const Json& v, Vec3& out, FieldContext&);
    static Json Write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct FieldCodec<Color> {
    static const char* Name() { return "colour"; }
    static std::string Read(const Json& v, Color& out, FieldContext&);
    static Json Write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};

// Rotations are written as Euler triples in degrees.
template <>
struct FieldCodec<Quat> {
    static const char* Name() { return "rotation"; }
    static std::string Read(const Json& v, Quat& out, FieldContext&);
    static Json Write(const Quat& v);
};

template <>
struct FieldCodec<TemplateRef> {
    static const char* Name() { return "template"; }
    static std::string Read(const Json& v, TemplateRef& out, FieldContext& ctx);
    static Json Write(const TemplateRef& v) { return v.name.empty() ? Json() : Json(v.name); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string NameText() { return std::string("list of ") + FieldCodec<T>::Name(); }
    static const char* Name() {
        static const std::string n = NameText();
        return n.c_str();
    }
    static std::string Read(const Json& v, std::vector<T>& out, FieldContext& ctx) {
        if (!v.is_array()) return "expected a list";
        // Items are read into place: a reference item resolves later into its own slot.
        out.clear();
        out.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            std::string e = FieldCodec<T>::Read(v[i], out[i], ctx);
            if (!e.empty()) return "item " + std::to_string(i) + ": " + e;
        }
        return {};
    }
    static Json Write(const std::vector<T>& v) {
        Json a = Json::array();
        for (const auto& x : v) a.push_back(FieldCodec<T>::Write(x));
        return a;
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
    static Json Write(const Ref<GameObject>& v);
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
    static Json Write(const Ref<T>&) { return Json(); }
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
