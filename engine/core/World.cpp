// Sections: construction and lookups · lifecycle plumbing · destroy · frame · delayed calls · tasks ·
// templates and scenes
#include "engine/core/World.h"

#include <algorithm>
#include <sstream>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace kal {

// Runs the game's objects through their life: creation, Awake, OnEnable, Start, frame passes,
// destruction and scene changes. Step drives a frame, while calls made from component hooks mostly
// only set flags or fill queues that a later stage of Step empties. Delayed calls and tasks are
// walked by index and flagged or nulled rather than erased, so hooks may add or cancel entries
// during a walk. Object and component memory is freed in FlushDestroys, after the hooks have run
// and the raw pointers are unlinked. The variable below is what the static lookups read on each
// thread.
static thread_local World* currentWorld = nullptr;

// ---- construction and lookups -------------------------------------------------------------------

World::World() : previous_(currentWorld) {
    // Worlds nest: the one current before is put back by the destructor, so worlds on a thread
    // must be destroyed in reverse order of creation.
    currentWorld = this;
    Time::Reset();
}

World::~World() {
    // Coroutine frames go first, while the components they may refer to still exist. The list must
    // be empty before DestroyAll, whose StopTasks would otherwise destroy the same handles again.
    for (auto& t : tasks_)
        if (t.handle) t.handle.destroy();
    tasks_.clear();
    // Destroy everything with its hooks, so components can let go of engine resources.
    DestroyAll();
    // Objects created by hooks during DestroyAll were not in its list of roots and are freed here,
    // while this world is still the current one.
    objects_.clear();
    currentWorld = previous_;
}

World* World::Current() { return currentWorld; }

GameObject* World::CreateObject(const std::string& name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(this, name));
    GameObject* go = objects_.back().get();
    if (parent) {
        // False keeps the local pose at identity, so the object appears at the parent's pose and
        // not at the world origin.
        go->transform.SetParent(parent, false);
    }
    // Comes after parenting, so that activity is worked out under the final parent.
    go->RefreshActive();
    return go;
}

static bool Usable(const GameObject* go) { return go && go->IsAlive() && go->ActiveInHierarchy(); }

GameObject* World::Find(const std::string& name) const {
    const auto slash = name.find('/');
    if (slash == std::string::npos) {
        // A plain name matches at any depth; the earliest created usable object wins.
        for (const auto& o : objects_)
            if (Usable(o.get()) && o->name == name) return o.get();
        return nullptr;
    }
    // "Root/Child/..." names a path from an active root object.
    const std::string root = name.substr(0, slash);
    for (const auto& o : objects_) {
        if (!Usable(o.get()) || o->transform.Parent() || o->name != root) continue;
        // "UI/Panel/Title" gives root "UI" and the path "Panel/Title". Transform::Find also
        // returns inactive children, hence the second Usable test; if it fails, the next root with
        // the same name is tried.
        Transform* t = o->transform.Find(name.substr(slash + 1));
        if (t && Usable(t->gameObject)) return t->gameObject;
    }
    return nullptr;
}

GameObject* World::FindWithTag(const std::string& tag) const {
    for (const auto& o : objects_)
        if (Usable(o.get()) && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (Usable(o.get()) && o->tag == tag) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> out;
    // Includes inactive roots, unlike the Find functions. The result is a snapshot, so callers may
    // destroy objects while walking it.
    for (const auto& o : objects_)
        if (o && o->IsAlive() && !o->transform.Parent()) out.push_back(o.get());
    return out;
}

size_t World::ObjectCount() const {
    size_t n = 0;
    for (const auto& o : objects_)
        if (o && o->IsAlive()) ++n;
    return n;
}

void World::RemoveModule(EngineModule* m) {
    // Step walks modules_ with range loops, so a module must not be removed from inside one of its
    // frame methods.
    modules_.erase(std::remove(modules_.begin(), modules_.end(), m), modules_.end());
}

// ---- lifecycle plumbing -------------------------------------------------------------------------

void World::OnComponentAttached(Component* c) {
    components_.push_back(c);
    // Orders start at 1 and are not reused; the hook lists are sorted by them, which is what makes
    // passes run in creation order.
    c->order_ = ++componentOrder_;
    // On an inactive object nothing happens yet: Awake waits for the first ApplyActive under an
    // active hierarchy. A disabled component on an active object still gets Awake, but no
    // OnEnable.
    if (c->gameObject->ActiveInHierarchy()) ApplyActive(c, c->Enabled());
}

void World::ApplyActive(Component* c, bool activeAndEnabled) {
    if (!c->IsAlive()) return;
    if (!c->awoken_ && c->gameObject->ActiveInHierarchy()) {
        // Set before the call, so an Awake that toggles its own activity and gets back here does
        // not run twice.
        c->awoken_ = true;
        c->Awake();
        if (!c->IsAlive()) return;
        // Awake may have changed the enabled flag or the object's activity.
        activeAndEnabled = c->Enabled() && c->gameObject->ActiveInHierarchy();
    }
    // Only real transitions pass, so repeated calls with the same state do not repeat OnEnable or
    // OnDisable. The flag is stored before the hook runs, so a nested call compares against the
    // new state.
    if (activeAndEnabled == c->activeAndEnabled_) return;
    c->activeAndEnabled_ = activeAndEnabled;
    if (activeAndEnabled) {
        // A component that has started goes straight back to the frame lists; a new one waits for
        // RunStarts. startQueued_ prevents a second entry when it is switched off and on again
        // before its Start.
        if (c->started_) Join(c);
        if (!c->started_ && !c->startQueued_) {
            c->startQueued_ = true;
            pendingStarts_.push_back(c);
        }
        c->OnEnable();
    } else {
        // The hook lists are left alone here: RunPass skips the component and Compact drops it
        // later.
        c->OnDisable();
    }
}

// ---- destroy ------------------------------------------------------------------------------------

void World::MarkDestroyed(GameObject* go) {
    // A child destroyed earlier in the frame is already queued; this stops it from being queued
    // again through its parent.
    if (go->destroyQueued_) return;
    go->destroyQueued_ = true;
    go->persistent_ = false;
    // An object is queued before its children, and so are its components, so a parent's OnDisable
    // and OnDestroy run before those of its children.
    destroyQueue_.push_back(go);
    for (auto& c : go->components_)
        if (!c->destroyed_) {
            c->destroyed_ = true;
            componentDestroyQueue_.push_back(c.get());
        }
    for (Transform* child : go->transform.Children()) MarkDestroyed(child->gameObject);
    // Gone from lookups at once; the hooks run at the end of the frame.
    go->MarkDead();
}

void World::Destroy(GameObject* go, float delay) {
    if (!go || !go->IsAlive() || go->destroyQueued_) return;
    if (delay > 0) {
        // Due in scaled time, so a paused game does not count down. Destroy(go, 0.5) at time 2.0
        // takes effect in the first flush at or after 2.5; if the object goes earlier by other
        // means, the Ref empties and the entry is dropped.
        timedDestroys_.push_back({Ref<GameObject>(go), Time::time + delay});
        return;
    }
    MarkDestroyed(go);
}

void World::Destroy(Component* c) {
    if (!c || !c->IsAlive() || c->destroyed_) return;
    // The component still reads as alive until its hooks have run; this flag is what blocks a
    // second Destroy, a pending Start, and further delayed calls and task resumes.
    c->destroyed_ = true;
    componentDestroyQueue_.push_back(c);
    // The component stops at once; OnDisable and OnDestroy run at the end of the frame.
    Cancel(c, nullptr);
}

void World::DestroyComponentNow(Component* c) {
    const bool wasActive = c->activeAndEnabled_;
    // Cleared before OnDisable, so a hook that disables the component again does not trigger a
    // second OnDisable.
    c->activeAndEnabled_ = false;
    if (wasActive) c->OnDisable();
    // OnDestroy is paired with Awake: a component that was never active gets neither.
    if (c->awoken_) c->OnDestroy();
    // Only now does the component read as gone; its hooks above could still use it.
    c->MarkDead();
    // Must follow the hooks, which may have scheduled calls or started tasks of their own.
    Cancel(c, nullptr);
    StopTasks(c);
}

void World::DestroyAll() {
    // Persistent roots are included here, unlike in a scene load.
    for (GameObject* root : RootObjects()) Destroy(root);
    FlushDestroys();
}

void World::FlushDestroys() {
    // The index advances only when nothing was erased, since an erase moves the next entry into
    // slot i.
    for (size_t i = 0; i < timedDestroys_.size();) {
        if (!timedDestroys_[i].target) {
            timedDestroys_.erase(timedDestroys_.begin() + static_cast<long>(i));
        } else if (timedDestroys_[i].due <= Time::time) {
            GameObject* g = timedDestroys_[i].target;
            timedDestroys_.erase(timedDestroys_.begin() + static_cast<long>(i));
            Destroy(g);
        } else {
            ++i;
        }
    }
    if (componentDestroyQueue_.empty() && destroyQueue_.empty()) return;
    std::vector<GameObject*> deadObjects;
    std::vector<Component*> deadComponents;
    // Hooks may destroy more; loop until both queues are empty.
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        // The batch is moved out because hooks may push to the member queue, which would
        // invalidate a walk over it. Memory stays valid through all rounds, so later hooks can
        // still reach objects from earlier ones.
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (Component* c : comps) {
            DestroyComponentNow(c);
            deadComponents.push_back(c);
        }
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (GameObject* g : objs) deadObjects.push_back(g);
    }
    // Unlink first (pointer reads only), then free.
    auto dead = [](Component* c) { return !c || !c->IsAlive(); };
    // The dead test dereferences each component, so these sweeps must finish before anything below
    // frees one.
    for (auto* list : {&components_, &updaters_.items, &updaters_.joining, &fixedUpdaters_.items,
                       &fixedUpdaters_.joining, &lateUpdaters_.items, &lateUpdaters_.joining})
        list->erase(std::remove_if(list->begin(), list->end(), dead), list->end());
    pendingStarts_.erase(std::remove_if(pendingStarts_.begin(), pendingStarts_.end(), dead), pendingStarts_.end());
    // Surviving parents must drop their child pointers before the children are freed.
    Transform::DetachAll(deadObjects);
    for (Component* c : deadComponents) {
        GameObject* owner = c->gameObject;
        // Reads the owner, so this loop has to run before objects_ is swept.
        if (owner->destroyQueued_) continue;  // freed with its object
        auto& list = owner->components_;
        list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }), list.end());
    }
    // The loop above ran until both queues were empty, so each object flagged by then has had its
    // components' hooks run.
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<GameObject>& o) { return o->destroyQueued_; }),
                   objects_.end());
}

void World::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    Transform* root = go->transform.Root();
    // LoadSceneNow tests only roots, so the flag goes on the root and keeps the whole tree, not
    // just this object.
    root->gameObject->persistent_ = true;
}

// ---- frame --------------------------------------------------------------------------------------

void World::RunStarts() {
    // Starts queued while running are run in the same pass.
    for (size_t i = 0; i < pendingStarts_.size(); ++i) {
        Component* c = pendingStarts_[i];
        // A component destroyed before its first frame (a duplicate service removing itself in
        // Awake) never starts.
        if (!c || !c->IsAlive() || c->started_ || c->destroyed_) continue;
        if (!c->activeAndEnabled_) {
            // Out of the queue until enabled again (ApplyActive queues it then).
            c->startQueued_ = false;
            // The slot is emptied because enabling the component again appends a new entry.
            pendingStarts_[i] = nullptr;
            continue;
        }
        // Set before Start, so a component that disables and enables itself inside Start rejoins
        // the lists instead of being queued for another Start.
        c->started_ = true;
        c->startQueued_ = false;
        pendingStarts_[i] = nullptr;
        Join(c);
        c->Start();
    }
    // Components destroyed before their Start stay queued here; FlushDestroys removes them.
    pendingStarts_.erase(
        std::remove_if(pendingStarts_.begin(), pendingStarts_.end(), [](Component* c) { return !c || c->started_; }),
        pendingStarts_.end());
}

void World::Join(Component* c) {
    const unsigned hooks = c->FrameHooks();
    for (HookList* list : {&updaters_, &fixedUpdaters_, &lateUpdaters_}) {
        // listed_ holds one bit per list the component is in. One disabled and enabled again
        // before a Compact still has its bit and its old slot, so it is not added twice.
        if (!(hooks & list->hook) || (c->listed_ & list->hook)) continue;
        c->listed_ |= list->hook;
        list->joining.push_back(c);
    }
}

void World::Merge(HookList& list) {
    if (list.joining.empty()) return;
    auto byOrder = [](const Component* a, const Component* b) { return a->order_ < b->order_; };
    // Only the newcomers are sorted, then merged into the sorted items: 2, 5, 9 joined by 7, 3
    // gives 2, 3, 5, 7, 9.
    std::sort(list.joining.begin(), list.joining.end(), byOrder);
    // The start of the new part is taken from insert, because growing may reallocate and
    // invalidate older iterators.
    const auto middle = list.items.insert(list.items.end(), list.joining.begin(), list.joining.end());
    std::inplace_merge(list.items.begin(), middle, list.items.end(), byOrder);
    list.joining.clear();
}

void World::Compact(HookList& list) {
    const unsigned hook = list.hook;
    std::erase_if(list.items, [hook](Component* c) {
        if (c->IsRunning()) return false;
        // Without clearing the bit, Join would skip the component when it is enabled again.
        c->listed_ &= ~hook;
        return true;
    });
}

// Components that start running during the pass (enabled by an earlier one) run in it when they
// come later in creation order; those created during the pass have not started yet.
template <class Fn>
void World::RunPass(HookList& list, Fn fn) {
    Merge(list);
    size_t idle = 0;
    for (size_t i = 0; i < list.items.size(); ++i) {
        Component* c = list.items[i];
        if (!c->IsRunning()) {
            ++idle;
            continue;
        }
        fn(c);
        if (list.joining.empty()) continue;
        // Merging shifts positions, so the index is found again from the current component's
        // order. With items 2, 5, 9 and 5 running, joiners 3 and 7 give 2, 3, 5, 7, 9: i moves to
        // 5's new slot, 7 runs next and 3 waits for the next pass.
        const uint64_t at = c->order_;
        Merge(list);
        i = size_t(std::lower_bound(list.items.begin(), list.items.end(), at,
                                    [](const Component* x, uint64_t o) { return x->order_ < o; }) -
                   list.items.begin());
    }
    // Idle entries are cheap to skip, so the list is rebuilt only when more than 16 and over a
    // quarter are idle: of 100 items, 25 idle stay and 26 trigger it.
    if (idle > 16 && idle * 4 > list.items.size()) Compact(list);
}

void World::Step(float rawDeltaTime) {
    Time::unscaledDeltaTime = rawDeltaTime;
    Time::unscaledTime += rawDeltaTime;
    // The cap and the scale apply to game time only. With a maximum of 0.1 and a timeScale of 0.5,
    // a frame of 0.5 s adds 0.5 to unscaledTime but 0.05 to time.
    const float capped = std::min(rawDeltaTime, Time::maximumDeltaTime);
    Time::deltaTime = capped * Time::timeScale;
    Time::time += Time::deltaTime;
    ++Time::frameCount;

    for (EngineModule* m : modules_) m->BeginFrame();

    accumulator_ += Time::deltaTime;
    const float frameDelta = Time::deltaTime;
    // With a fixed step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over. The
    // tolerance accepts a sum that rounding left just short of a step. timeScale is tested each
    // round, so a hook that pauses the game stops the remaining steps.
    while (Time::timeScale > 0 && accumulator_ + 1e-7 >= Time::fixedDeltaTime) {
        accumulator_ -= Time::fixedDeltaTime;
        RunStarts();
        // FixedUpdate and FixedStep see the fixed step as deltaTime; the frame's own value is put
        // back after each step for Update.
        Time::deltaTime = Time::fixedDeltaTime;
        RunPass(fixedUpdaters_, [](Component* c) { c->FixedUpdate(); });
        for (EngineModule* m : modules_) m->FixedStep(Time::fixedDeltaTime);
        Time::fixedTime += Time::fixedDeltaTime;
        Time::deltaTime = frameDelta;
    }
    // The tolerance can let a step take slightly more than was there, leaving a tiny negative
    // rest.
    if (accumulator_ < 0) accumulator_ = 0;

    // Needed again for frames without a fixed step and for components created during one. There is
    // no further call this frame, so a component first enabled in Update gets its Start, and its
    // first LateUpdate, in the next.
    RunStarts();
    RunPass(updaters_, [](Component* c) { c->Update(); });
    RunDelayedCalls();
    RunTasks();
    RunPass(lateUpdaters_, [](Component* c) { c->LateUpdate(); });
    for (EngineModule* m : modules_) m->Render();

    FlushDestroys();
    // Runs after Render and the flush, so a newly loaded scene is first started and rendered in
    // the next Step.
    ApplyPendingScene();
    for (EngineModule* m : modules_) m->EndFrame();
}

// ---- delayed calls ------------------------------------------------------------------------------

bool World::Schedule(Component* c, const std::string& method, float delay, float every) {
    if (!c || !c->IsAlive()) return false;
    // Checked when scheduling, so a wrong name is logged at the call that made it.
    if (!c->Type().FindMethod(method)) {
        log::Error("Invoke: " + c->Type().name + " has no method \"" + method + "\" (object \"" + c->Name() + "\")");
        return false;
    }
    // A negative delay counts as zero. The Ref tells whether the component still exists; the raw
    // pointer beside it serves only for comparison.
    calls_.push_back({Ref<Component>(c), c, method, Time::time + std::max(0.0f, delay), every, callOrder_++});
    return true;
}

void World::Cancel(Component* c, const std::string* method) {
    // Entries are flagged, not erased, because RunDelayedCalls may be holding indexes into this
    // vector. A null method cancels all calls of the component. Comparing the raw key also works
    // after MarkDead.
    for (auto& call : calls_)
        if (call.key == c && (!method || call.method == *method)) call.cancelled = true;
}

bool World::IsScheduled(const Component* c, const std::string& method) const {
    // A one-time call is flagged before it runs, so this reads false from inside it unless it has
    // scheduled itself again; a repeating one reads true.
    for (const auto& call : calls_)
        if (call.key == c && !call.cancelled && call.target && call.method == method) return true;
    return false;
}

void World::RunDelayedCalls() {
    // Due calls run in order of due time, then of scheduling; calls scheduled while running
    // wait for the next frame even when due at once.
    std::vector<size_t> due;
    const size_t n = calls_.size();
    for (size_t i = 0; i < n; ++i)
        if (!calls_[i].cancelled && calls_[i].due <= Time::time + 1e-9) due.push_back(i);
    std::sort(due.begin(), due.end(), [this](size_t a, size_t b) {
        return calls_[a].due != calls_[b].due ? calls_[a].due < calls_[b].due : calls_[a].order < calls_[b].order;
    });
    std::vector<DelayedCall> ran;
    for (size_t idx : due) {
        // Copy: the vector may grow while the method runs.
        DelayedCall call = calls_[idx];
        // A call that ran earlier in this batch may have cancelled this one.
        if (calls_[idx].cancelled) continue;
        // Updated before the method runs, so the method can cancel or reschedule itself. A repeat
        // counts from its due time, not from now, to avoid drift: every 0.5, due at 2.0 and run at
        // 2.1, it is next due at 2.5. It runs at most once a frame, and the minimum step keeps a
        // zero interval moving forward.
        if (call.every < 0) calls_[idx].cancelled = true;
        else calls_[idx].due = call.due + std::max(call.every, 1e-4f);
        Component* c = call.target.Get();
        if (!c || c->destroyed_) {
            calls_[idx].cancelled = true;
            continue;
        }
        if (const MethodInfo* m = c->Type().FindMethod(call.method)) m->call(*c, std::string());
    }
    // No indexes are held any more, so flagged entries can now be erased.
    calls_.erase(
        std::remove_if(calls_.begin(), calls_.end(), [](const DelayedCall& c) { return c.cancelled || !c.target; }),
        calls_.end());
}

// ---- tasks --------------------------------------------------------------------------------------

void WaitSeconds::await_suspend(Task::Handle h) const {
    // The due time is fixed on suspending and polled by RunTasks: 1.5 seconds from time 2.0
    // resumes in the first frame at or after 3.5. Scaled time, so it stands still while paused.
    const double due = Time::time + seconds;
    h.promise().ready = [due] { return Time::time + 1e-9 >= due; };
}
void WaitRealSeconds::await_suspend(Task::Handle h) const {
    // Unscaled time, so this wait also ends while timeScale is 0.
    const double due = Time::unscaledTime + seconds;
    h.promise().ready = [due] { return Time::unscaledTime + 1e-9 >= due; };
}
void NextFrame::await_suspend(Task::Handle h) const {
    // Strictly later: a task that suspends here during Update is not resumed by RunTasks of the
    // same frame.
    const int64_t frame = Time::frameCount;
    h.promise().ready = [frame] { return Time::frameCount > frame; };
}

void World::AddTask(Component* owner, Task task) {
    if (!owner || !owner->IsAlive()) return;
    // From here on the world owns the coroutine frame and must destroy it on every path.
    Task::Handle h = task.Release();
    if (!h) return;
    // A task that has finished already needs no polling; its error is rethrown only to get at the
    // message for the log.
    if (h.done()) {
        if (h.promise().error) {
            try {
                std::rethrow_exception(h.promise().error);
            } catch (const std::exception& e) {
                log::Error("task of " + owner->Type().name + " failed: " + e.what());
            }
        }
        h.destroy();
        return;
    }
    tasks_.push_back({Ref<Component>(owner), owner, h});
}

void World::StopTasks(Component* owner) {
    for (auto& t : tasks_)
        if (t.key == owner && t.handle) {
            t.handle.destroy();
            // The entry stays with an empty handle, since RunTasks may be walking the vector by
            // index; RunTasks erases it at the end of its walk.
            t.handle = {};
        }
}

void World::RunTasks() {
    // Tasks added during the walk are first polled in the next frame.
    const size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        // Re-read each time: a resumed task may start others and grow the vector.
        if (!tasks_[i].handle) continue;
        if (!tasks_[i].owner || tasks_[i].owner->destroyed_) {
            tasks_[i].handle.destroy();
            tasks_[i].handle = {};
            continue;
        }
        Task::Handle root = tasks_[i].handle;
        // Only the innermost unfinished task of a chain is resumed. When it finishes, the loop
        // goes round so its waiter continues in the same frame: if A waits on B and B on C, the
        // end of C lets B and then A run on at once. A task that suspends again ends the loop, and
        // the limit of 64 leaves longer chains to the next frame.
        for (int guard = 0; guard < 64 && !root.done(); ++guard) {
            Task::Handle leaf = root;
            while (leaf.promise().waitingOn && !leaf.promise().waitingOn.done()) leaf = leaf.promise().waitingOn;
            auto& p = leaf.promise();
            if (p.ready && !p.ready()) break;
            // Cleared before resuming, because the body sets them anew at its next wait.
            p.ready = nullptr;
            p.waitingOn = {};
            leaf.resume();
            if (!tasks_[i].handle) break;  // stopped from inside
            if (leaf == root || !leaf.done()) break;
        }
        // The handle is tested first: if the task was stopped, root refers to a destroyed frame
        // and must not be asked whether it is done.
        if (tasks_[i].handle && root.done()) {
            if (root.promise().error) {
                try {
                    std::rethrow_exception(root.promise().error);
                } catch (const std::exception& e) {
                    log::Error("task failed: " + std::string(e.what()));
                }
            }
            root.destroy();
            tasks_[i].handle = {};
        }
    }
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [](const RunningTask& t) { return !t.handle; }),
                 tasks_.end());
}

// ---- templates and scenes -----------------------------------------------------------------------

GameObject* World::Instantiate(const Template& t, Transform* parent) {
    return assets_ ? assets_->Build(*this, t.root, parent, t.name + "(Clone)", t.file) : nullptr;
}

GameObject* World::Instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent) {
    if (!assets_) return nullptr;
    // The template's active state is applied only after the pose is set, so hooks run by that
    // activation see the final position. Position and rotation are world values, even below a
    // parent.
    GameObject* go = assets_->Build(*this, t.root, parent, t.name + "(Clone)", t.file, false);
    if (!go) return nullptr;
    go->transform.SetPositionAndRotation(position, rotation);
    go->SetActive(t.root.active);
    return go;
}

GameObject* World::Instantiate(const std::string& templateName, Transform* parent) {
    const Template* t = assets_ ? assets_->FindTemplate(templateName) : nullptr;
    if (!t) {
        log::Error("Instantiate: no template \"" + templateName + "\"");
        return nullptr;
    }
    return Instantiate(*t, parent);
}

// Only notes the name, since loading at once would free objects and shrink lists that a pass may
// be walking. The last request in a frame wins, and an empty name counts as no request.
void World::LoadScene(const std::string& name) { pendingScene_ = name; }

bool World::LoadSceneNow(const std::string& name) {
    // Looked up before anything is destroyed, so an unknown name leaves the current scene intact.
    const SceneDesc* scene = assets_ ? assets_->FindScene(name) : nullptr;
    if (!scene) {
        log::Error("LoadScene: no scene \"" + name + "\"");
        return false;
    }
    for (GameObject* root : RootObjects())
        if (!root->persistent_) Destroy(root);
    // The old scene is fully gone before the new one is built. The name changes in between, so
    // hooks of the old objects still read the old scene name and those of the new ones read the
    // new name.
    FlushDestroys();
    sceneName_ = name;
    assets_->BuildScene(*this, *scene);
    return true;
}

void World::ApplyPendingScene() {
    if (pendingScene_.empty()) return;
    // Taken out before loading, so a LoadScene made by a hook during the load is kept for the end
    // of the next frame.
    const std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    LoadSceneNow(name);
}

}  // namespace kal
