/*
 * A scene object owns its components and caches whether it is active in the hierarchy. SetActive
 * changes the object's own flag, and RefreshActive then carries the result to components and down
 * the tree, running hooks on the way. Messages are matched by method name through each component's
 * reflected type.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace kal {

GameObject::GameObject(World* w, std::string n) : name(std::move(n)), world(w) {}

GameObject::~GameObject() = default;

// The back pointers must be set before the world is told, because Awake and OnEnable may run
// inside that call and use them.
Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject = this;
    raw->transform = &transform;
    components_.push_back(std::move(c));
    ++componentsVersion_;
    if (world) world->OnComponentAttached(raw);
    return raw;
}

Component* GameObject::GetComponentByName(const std::string& typeName) const {
    for (const auto& c : components_)
        if (Listed(*c) && c->Type().name == typeName) return c.get();
    return nullptr;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive();
}

void GameObject::RefreshActive() {
    const Transform* p = transform.Parent();
    const bool now = activeSelf_ && (!p || p->gameObject->activeInHierarchy_) && IsAlive();
    const bool changed = now != activeInHierarchy_;
    // Stored before any hook runs, since hooks and the children's own refresh read this value.
    activeInHierarchy_ = now;
    if (changed && world) {
        // Index loops: a hook may add components or children while we walk.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->IsAlive()) world->ApplyActive(c, now && c->Enabled());
            // A hook may have destroyed this object; the remaining components and the children are
            // then left alone.
            if (!IsAlive()) return;
        }
    }
    // Children depend on this object only through activeInHierarchy_, so an unchanged value ends
    // the walk. Activating an object under an inactive parent stops here.
    if (!changed) return;
    for (size_t i = 0; i < transform.Children().size(); ++i) transform.Children()[i]->gameObject->RefreshActive();
}

void GameObject::Dispatch(const std::string& method, const std::string* text) {
    if (!IsAlive() || !activeInHierarchy_) return;
    static const std::string empty;
    // Collect first: a receiver may add or remove components.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : components_)
        if (Listed(*c) && c->Type().FindMethod(method)) receivers.emplace_back(c.get());
    for (auto& r : receivers) {
        Component* c = r.Get();
        // An earlier receiver may have destroyed this one, so it is checked again just before its
        // call.
        if (!c || !Listed(*c)) continue;
        const MethodInfo* m = c->Type().FindMethod(method);
        m->call(*c, text ? *text : empty);
    }
}

void GameObject::SendMessage(const std::string& method) { Dispatch(method, nullptr); }
void GameObject::SendMessage(const std::string& method, const std::string& text) { Dispatch(method, &text); }

GameObject* GameObject::Find(const std::string& n) { return World::Current()->Find(n); }
GameObject* GameObject::FindWithTag(const std::string& t) { return World::Current()->FindWithTag(t); }
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& t) {
    return World::Current()->FindGameObjectsWithTag(t);
}

}  // namespace kal
