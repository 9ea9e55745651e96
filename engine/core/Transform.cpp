/*
 * Keeps the transform tree and derives world poses from local ones on demand. Setters store local
 * values and call MarkDirty, which flags the whole subtree, renews its versions and notifies
 * watches; the next world read goes through Recompute, which first brings the parents up to date.
 * World setters convert into the parent's frame, so local values remain the single source of
 * truth. Parent and child links are stored on both sides and must change together.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <sstream>
#include <unordered_set>

#include "engine/core/GameObject.h"

namespace kal {

// One counter serves all transforms, so a version number is not handed out twice, even to
// different transforms.
static uint64_t nextVersion = 1;

void Transform::MarkDirty() {
    // Set before the watches are called, so a callback that reads this transform's world pose gets
    // the new one.
    dirty_ = true;
    version_ = ++nextVersion;
    // `next_` is read after the callback returns, so a callback must not unwatch or retarget its
    // own watch: that would cut the walk short or lead it into another list.
    for (TransformWatch* w = watches_; w; w = w->next_) w->moved_(*w);
    for (Transform* c : children_) c->MarkDirty();
}

Transform::~Transform() {
    // Watches may outlive their target. Clearing target_ turns their later Unwatch into a no-op
    // instead of a walk through a freed list; `next` is saved first because the link is cleared as
    // well.
    for (TransformWatch* w = watches_; w;) {
        TransformWatch* next = w->next_;
        w->target_ = nullptr;
        w->next_ = nullptr;
        w = next;
    }
}

void TransformWatch::Watch(Transform* target) {
    if (target == target_) return;
    // A watch has a single next_ link and can sit in one list at a time, so it leaves the old list
    // before joining the new one.
    Unwatch();
    if (!target) return;
    target_ = target;
    next_ = target->watches_;
    target->watches_ = this;
}

void TransformWatch::Unwatch() {
    if (!target_) return;
    // Walks the links rather than the nodes, so removing the head needs no special case.
    for (TransformWatch** p = &target_->watches_; *p; p = &(*p)->next_)
        if (*p == this) {
            *p = next_;
            break;
        }
    target_ = nullptr;
    next_ = nullptr;
}

// Moves on whenever this transform or an ancestor is marked, so a cached result can be checked by
// comparing versions for equality.
uint64_t Transform::WorldVersion() const { return version_; }

void Transform::Recompute() const {
    if (!dirty_) return;
    const Mat4 local = math::Trs(localPosition_, localRotation_, localScale_);
    if (parent_) {
        localToWorld_ = parent_->LocalToWorld() * local;
        // Rotation is carried as a quaternion beside the matrix, because scale in the matrix would
        // distort a rotation read back from it. Normalising stops rounding errors from growing
        // down the tree.
        worldRotation_ = glm::normalize(parent_->Rotation() * localRotation_);
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    worldPosition_ = Vec3(localToWorld_[3]);
    dirty_ = false;
}

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quat& r) {
    localRotation_ = glm::normalize(r);
    MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkDirty();
}

Vec3 Transform::Position() const {
    Recompute();
    return worldPosition_;
}
Quat Transform::Rotation() const {
    Recompute();
    return worldRotation_;
}
Vec3 Transform::LossyScale() const {
    // Multiplies scales axis by axis and ignores rotations: 2 under a parent of 3 gives 6. Under a
    // rotated child of an unevenly scaled parent this is an approximation.
    Vec3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}
const Mat4& Transform::LocalToWorld() const {
    Recompute();
    return localToWorld_;
}
Mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

void Transform::SetPosition(const Vec3& p) {
    if (parent_) localPosition_ = Vec3(parent_->WorldToLocal() * Vec4(p, 1));
    else localPosition_ = p;
    MarkDirty();
}

void Transform::SetRotation(const Quat& r) {
    // World rotation is parent * local, so the parent's inverse goes on the left. With the parent
    // at 90 degrees about Y and 120 wanted, the local turn is 30.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->Rotation()) * r : r);
    MarkDirty();
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& r) {
    // Each call marks the subtree, so watches fire twice, the first time with the new rotation and
    // the old position.
    SetRotation(r);
    SetPosition(p);
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(LocalToWorld() * Vec4(p, 1)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(WorldToLocal() * Vec4(p, 1)); }

void Transform::LookAt(const Vec3& target) {
    const Vec3 d = target - Position();
    // A target practically at this position gives no direction, so the rotation is kept.
    if (glm::length(d) > 1e-6f) SetRotation(math::LookRotation(d));
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform* other) const {
    // Starts at the transform itself, so it counts as its own child; SetParent relies on this to
    // refuse itself as parent.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
}

void Transform::DetachAll(const std::vector<GameObject*>& objects) {
    std::unordered_set<Transform*> parents;
    for (GameObject* go : objects) {
        Transform& t = go->transform;
        if (!t.parent_) continue;
        parents.insert(t.parent_);
        t.parent_ = nullptr;
    }
    // All links are cleared first, then each affected parent filters its list once, which avoids a
    // search per object. Poses are not recalculated or marked.
    for (Transform* p : parents) std::erase_if(p->children_, [p](const Transform* c) { return c->parent_ != p; });
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(this)) return;  // would make a cycle
    // World values must be taken before the link changes, since a dirty transform would otherwise
    // be computed against the wrong parent.
    const Vec3 wp = Position();
    const Quat wr = Rotation();
    const Vec3 ws = LossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent) parent->children_.push_back(this);
    if (worldPositionStays) {
        if (parent) {
            localPosition_ = Vec3(parent->WorldToLocal() * Vec4(wp, 1));
            localRotation_ = glm::normalize(glm::inverse(parent->Rotation()) * wr);
            const Vec3 ps = parent->LossyScale();
            // A world scale of 6 under a parent scale of 3 becomes 2. On an axis where the
            // parent's scale is 0 the world value is kept, avoiding a division by zero.
            localScale_ =
                Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    MarkDirty();
    gameObject->RefreshActive();
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* t = this;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/')) {
        // Empty parts and "." stay at the current level, so "A//B" equals "A/B" and an empty path
        // returns this transform.
        if (part.empty() || part == ".") continue;
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->gameObject->name == part && c->gameObject->IsAlive()) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        // The first live match is final, with no backtracking: if two children are named A and
        // only the second has a B, "A/B" finds nothing.
        t = next;
    }
    return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // The index counts positions after removal: moving A to 1 in A, B, C gives B, A, C. Clamping
    // also lets SetAsLastSibling pass a huge index to mean the end.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

}  // namespace kal
