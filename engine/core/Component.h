// The base of every behaviour attached to a scene object, and its lifecycle.
//
// Lifecycle, per component:
// - Awake once, when its object first becomes active in the hierarchy (at once for AddComponent
//   on an active object), even while the component itself is disabled; then OnEnable if enabled.
// - Start once, before the component's first Update, and only while it is enabled.
// - OnEnable / OnDisable whenever "enabled and object active in the hierarchy" changes.
// - OnDestroy when it is destroyed (at the end of the frame of the Destroy call). A destroyed
//   component is never called again: its updates, delayed calls and tasks stop at once.
// - OnTriggerEnter / OnTriggerExit when another collider enters or leaves a trigger volume of
//   its object, or its object's collider enters or leaves one (see engine/physics).
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Task.h"

namespace kal {

class GameObject;
class Transform;
class Collider;
class World;

// The frame methods a component class overrides. KAL_COMPONENT reads them off the class, and the
// frame loop visits a component only in the passes it has a method for.
enum FrameHook : unsigned { kHookUpdate = 1, kHookFixedUpdate = 2, kHookLateUpdate = 4, kHookAll = 7 };

class Component : public Object {
public:
    ~Component() override;
    virtual const TypeInfo& Type() const = 0;
    static const char* StaticTypeName() { return "Component"; }
    static void Describe(TypeBuilder<Component>&) {}

    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;

    // The scene object's name and tag.
    const std::string& Name() const;
    bool CompareTag(const std::string& tag) const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const { return activeAndEnabled_; }
    // Runs in the frame loop: enabled, active, started and not being destroyed.
    bool IsRunning() const { return activeAndEnabled_ && started_ && !destroyed_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* AddComponent();

    // Named messages and delayed calls of the component's own methods, on game time.
    // An unknown method name is an error here (logged, and false returned).
    bool Invoke(const std::string& method, float delay);
    bool InvokeRepeating(const std::string& method, float delay, float every);
    void CancelInvoke();
    void CancelInvoke(const std::string& method);
    bool IsInvoking(const std::string& method) const;
    void SendMessage(const std::string& method);
    void SendMessage(const std::string& method, const std::string& text);

    // Runs a task on the frame thread until it finishes, or until this component is destroyed.
    void StartCoroutine(Task task);
    void StopAllCoroutines();

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider* other) {}
    virtual void OnTriggerExit(Collider* other) {}

    // Which of Update, FixedUpdate and LateUpdate the class overrides (FrameHook bits); a class
    // declared without KAL_COMPONENT takes part in every pass.
    virtual unsigned FrameHooks() const { return kHookAll; }

private:
    friend class GameObject;
    friend class World;
    bool enabled_ = true;
    bool activeAndEnabled_ = false;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool startQueued_ = false;
    // Creation order, and the frame passes whose lists hold it (FrameHook bits).
    uint64_t order_ = 0;
    unsigned listed_ = 0;
};

// FrameHook bits from the member pointer types of a class's Update, FixedUpdate and LateUpdate:
// a method the class does not override still has the type of Component's own.
template <class U, class F, class L>
constexpr unsigned FrameHooksOf() {
    using Base = void (Component::*)();
    return (std::is_same_v<U, Base> ? 0u : kHookUpdate) | (std::is_same_v<F, Base> ? 0u : kHookFixedUpdate) |
           (std::is_same_v<L, Base> ? 0u : kHookLateUpdate);
}

}  // namespace kal
