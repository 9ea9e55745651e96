// The world: every scene object, the frame loop, delayed calls, tasks, engine modules.
//
// One frame (Step):
//   1. modules sample input (BeginFrame)
//   2. fixed steps while the accumulated scaled time holds one of fixedDeltaTime:
//      FixedUpdate of every component, then each module's FixedStep (physics, trigger events)
//   3. Update of every component, then delayed calls that are due, then resumed tasks
//   4. LateUpdate, modules render (Render), end of frame: destroys, then a requested scene load
// Start runs before a component's first FixedUpdate or Update. Components run in creation order.
// Each pass visits only the running components (started, enabled, active) whose class has that
// method (Component::FrameHooks): scenery without frame methods, and components that are disabled
// or under an inactive object, cost the frame nothing. One enabled during a pass runs in it when
// it comes after the component that enabled it, as in a walk of every component.
//
// There is one current world per thread; static lookups (GameObject::Find, SceneManager) use it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace kal {

class Assets;
class Template;
struct SceneDesc;

// A part of the engine that takes part in the frame (input, physics, rendering, audio).
class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual void BeginFrame() {}
    virtual void FixedStep(float dt) {}
    virtual void Render() {}
    virtual void EndFrame() {}
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();

    // --- objects ------------------------------------------------------------------------
    // Creates an empty active object at the root, or below `parent` (local pose identity).
    GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
    // Deferred destroy: the object (or component) disappears from lookups at once and is
    // removed at the end of the frame, or after `delay` seconds of game time.
    void Destroy(GameObject* go, float delay = 0);
    void Destroy(Component* c);
    void DontDestroyOnLoad(GameObject* go);
    // Destroys every object now, running their hooks. The app calls it before its modules go.
    void DestroyAll();

    GameObject* Find(const std::string& name) const;
    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    std::vector<GameObject*> RootObjects() const;
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (c && c->IsAlive() && c->gameObject->ActiveInHierarchy())
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    size_t ObjectCount() const;

    // --- templates and scenes -----------------------------------------------------------
    void SetAssets(Assets* assets) { assets_ = assets; }
    Assets* GetAssets() const { return assets_; }
    // Builds a copy of a template named "<template>(Clone)" below `parent`.
    GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
    GameObject* Instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);
    GameObject* Instantiate(const std::string& templateName, Transform* parent = nullptr);
    // Asks for a scene to replace every non-persistent object at the end of this frame.
    void LoadScene(const std::string& name);
    const std::string& ActiveSceneName() const { return sceneName_; }
    // Loads a scene at once (boot and tests); false if no such scene.
    bool LoadSceneNow(const std::string& name);

    // --- frame --------------------------------------------------------------------------
    void Step(float rawDeltaTime);
    void AddModule(EngineModule* m) { modules_.push_back(m); }
    void RemoveModule(EngineModule* m);
    template <class T>
    T* GetService() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }
    template <class T>
    void SetService(T* s) {
        services_[std::type_index(typeid(T))] = s;
    }
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // --- delayed calls and tasks (used through Component) ------------------------------
    bool Schedule(Component* c, const std::string& method, float delay, float every);
    void Cancel(Component* c, const std::string* method);
    bool IsScheduled(const Component* c, const std::string& method) const;
    void AddTask(Component* owner, Task task);
    void StopTasks(Component* owner);

    // --- lifecycle plumbing (used by GameObject) ------------------------------------------
    void OnComponentAttached(Component* c);
    void ApplyActive(Component* c, bool activeAndEnabled);

private:
    struct DelayedCall {
        Ref<Component> target;
        const Component* key;
        std::string method;
        double due;
        float every;  // < 0: once
        uint64_t order;
        bool cancelled = false;
    };
    struct RunningTask {
        Ref<Component> owner;
        const Component* key;
        Task::Handle handle;
    };
    struct TimedDestroy {
        Ref<GameObject> target;
        double due;
    };

    void RunStarts();
    void RunDelayedCalls();
    void RunTasks();
    void FlushDestroys();
    void DestroyComponentNow(Component* c);
    void MarkDestroyed(GameObject* go);
    void ApplyPendingScene();

    World* previous_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;
    // The running components whose class has one frame method, in creation order. Ones that
    // stop running are dropped lazily; ones that start are merged in before the next visit.
    struct HookList {
        unsigned hook;
        std::vector<Component*> items;
        std::vector<Component*> joining;
    };
    template <class Fn>
    void RunPass(HookList& list, Fn fn);
    static void Merge(HookList& list);
    static void Compact(HookList& list);
    void Join(Component* c);
    HookList updaters_{kHookUpdate, {}, {}}, fixedUpdaters_{kHookFixedUpdate, {}, {}},
        lateUpdaters_{kHookLateUpdate, {}, {}};
    uint64_t componentOrder_ = 0;
    // Enabled components waiting for Start; one disabled before its first frame leaves the queue
    // and joins it again when enabled.
    std::vector<Component*> pendingStarts_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<DelayedCall> calls_;
    std::vector<RunningTask> tasks_;
    std::vector<EngineModule*> modules_;
    std::unordered_map<std::type_index, void*> services_;
    Assets* assets_ = nullptr;
    std::string sceneName_;
    std::string pendingScene_;
    bool quitRequested_ = false;
    double accumulator_ = 0;
    uint64_t callOrder_ = 0;
};

namespace SceneManager {
inline void LoadScene(const std::string& name) { World::Current()->LoadScene(name); }
inline const std::string& ActiveSceneName() { return World::Current()->ActiveSceneName(); }
}  // namespace SceneManager

inline void Destroy(GameObject* go, float delay = 0) { World::Current()->Destroy(go, delay); }
inline void Destroy(Component* c) { World::Current()->Destroy(c); }
inline void DontDestroyOnLoad(GameObject* go) { World::Current()->DontDestroyOnLoad(go); }

}  // namespace kal
