// Position, rotation and scale of a scene object and its place in the hierarchy.
//
// Every GameObject owns exactly one Transform. World values are computed from the parent chain
// and cached; setting any value marks the subtree for recomputation. Children are ordered: the
// sibling index is drawing order for the UI (later siblings draw on top).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace kal {

class GameObject;
class Transform;

// Engine modules that mirror poses (physics, rendering) hear of the moves of the transforms they
// care about through a watch, instead of comparing every transform's version every frame. A
// linked watch's `moved` runs each time the watched transform's world pose changes (its own
// change or a parent's), possibly several times a frame; it must not link or unlink watches.
// A watch unlinks itself when destroyed, and reads as unlinked once its transform is gone.
class TransformWatch {
public:
    using Callback = void (*)(TransformWatch&);
    TransformWatch(Callback callback, void* watcher) : context(watcher), moved_(callback) {}
    TransformWatch(const TransformWatch&) = delete;
    TransformWatch& operator=(const TransformWatch&) = delete;
    ~TransformWatch() { Unwatch(); }

    void Watch(Transform* target);
    void Unwatch();
    Transform* Target() const { return target_; }
    void* const context;

private:
    friend class Transform;
    Callback moved_;
    Transform* target_ = nullptr;
    TransformWatch* next_ = nullptr;
};

class Transform {
public:
    explicit Transform(GameObject* owner) : gameObject(owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* const gameObject;

    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    Vec3 LocalEulerAngles() const { return math::EulerAngles(localRotation_); }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& r);
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }
    void SetLocalScale(const Vec3& s);

    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 EulerAngles() const { return math::EulerAngles(Rotation()); }
    Vec3 LossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& r);
    void SetEulerAngles(const Vec3& degrees) { SetRotation(math::Euler(degrees)); }
    void SetPositionAndRotation(const Vec3& p, const Quat& r);

    Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
    Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
    Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }

    // Local to world and back.
    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return Rotation() * d; }
    // A world direction in this object's own frame (rotation only, no scale).
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(Rotation()) * d; }

    void Translate(const Vec3& worldDelta) { SetPosition(Position() + worldDelta); }
    // Turns by an Euler triple in degrees about the object's own axes.
    void Rotate(const Vec3& degrees) { SetLocalRotation(localRotation_ * math::Euler(degrees)); }
    void LookAt(const Vec3& worldTarget);

    // Hierarchy.
    Transform* Parent() const { return parent_; }
    Transform* Root();
    // Keeps the world pose when `worldPositionStays`, else keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(static_cast<size_t>(index)); }
    const std::vector<Transform*>& Children() const { return children_; }
    // Walks a path of child names ("A/B/C"); sees inactive children too. Null if missing.
    Transform* Find(const std::string& path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Transform* other) const;

    // Counts every change of this transform's world pose, including changes through parents.
    // Modules that mirror poses (physics, rendering) compare it to see whether to resync.
    uint64_t WorldVersion() const;

private:
    friend class GameObject;
    friend class World;
    friend class TransformWatch;
    void MarkDirty();
    void Recompute() const;
    void DetachFromParent();
    // Detaches the transforms of many objects at once (the end-of-frame destroy), in time linear
    // in their number and in the child counts of their parents; one by one, each erase scans
    // all siblings. The remaining children keep their order.
    static void DetachAll(const std::vector<GameObject*>& objects);

    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable bool dirty_ = true;
    mutable Mat4 localToWorld_{1.0f};
    mutable Vec3 worldPosition_{0, 0, 0};
    mutable Quat worldRotation_{1, 0, 0, 0};
    uint64_t version_ = 1;
    TransformWatch* watches_ = nullptr;
};

}  // namespace kal
