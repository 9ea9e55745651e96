// A named scene object: tag, active flag, transform, components, children.
//
// Lookups by name or tag see only objects active in the hierarchy; child paths (Transform::Find)
// see inactive ones too. The static lookups search the current World.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace kal {

class World;

class GameObject : public Object {
public:
    GameObject(World* world, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    // Marks scenery that never moves, so the renderer may batch it.
    bool isStatic = false;
    Transform transform{this};
    World* const world;

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(const std::string& t) const { return tag == t; }

    template <class T>
    T* AddComponent() {
        T* c = new T();
        AttachComponent(std::unique_ptr<Component>(c));
        return c;
    }
    // Adds a component made by the reflection registry (scene data does this).
    Component* AddComponent(std::unique_ptr<Component> c) { return AttachComponent(std::move(c)); }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && Listed(*c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && Listed(*c)) out.push_back(t);
        return out;
    }
    // This object and all descendants, depth first; inactive ones only when asked.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(this, includeInactive, out);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        auto all = GetComponentsInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform; t; t = t->Parent())
            if (T* c = t->gameObject->GetComponent<T>()) return c;
        return nullptr;
    }
    Component* GetComponentByName(const std::string& typeName) const;
    // Changes whenever a component is added: lookups of a component may be cached against it (a
    // component destroyed reads as gone through a Ref).
    uint64_t ComponentsVersion() const { return componentsVersion_; }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Runs the named method on every component of this object that has it; the object must be
    // active in the hierarchy. No receiver: nothing happens.
    void SendMessage(const std::string& method);
    void SendMessage(const std::string& method, const std::string& text);

    // Lookups in the current world.
    static GameObject* Find(const std::string& name);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

private:
    friend class World;
    friend class Transform;
    friend class Component;
    Component* AttachComponent(std::unique_ptr<Component> c);
    void Dispatch(const std::string& method, const std::string* text);
    // Re-evaluates active-in-hierarchy for this subtree and runs the lifecycle hooks it implies.
    void RefreshActive();

    // Lookups and messages see a component until Destroy is asked for it, not until it is gone
    // at the end of the frame: a component on its way out is never handed out again.
    static bool Listed(const Component& c);

    template <class T>
    static void CollectInChildren(const GameObject* go, bool includeInactive, std::vector<T*>& out) {
        if (!includeInactive && !go->activeInHierarchy_) return;
        for (const auto& c : go->components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && Listed(*c)) out.push_back(t);
        for (Transform* child : go->transform.Children()) CollectInChildren<T>(child->gameObject, includeInactive, out);
    }

    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyQueued_ = false;
    bool persistent_ = false;
    uint64_t componentsVersion_ = 1;
    std::vector<std::unique_ptr<Component>> components_;
};

inline bool GameObject::Listed(const Component& c) { return c.IsAlive() && !c.destroyed_; }

template <class T>
T* Component::GetComponent() const {
    return gameObject->GetComponent<T>();
}
template <class T>
T* Component::AddComponent() {
    return gameObject->AddComponent<T>();
}

}  // namespace kal
