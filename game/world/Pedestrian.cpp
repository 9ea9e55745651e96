#include "game/world/Pedestrian.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/common/Vehicle.h"

namespace kal {

namespace {
constexpr float kStride = 1.3f;     // one full swing of the legs per this distance walked
constexpr float kSwing = 26;        // degrees either way at full stride
constexpr float kSideSpeed = 1.4f;  // how fast it steps aside, units per second
constexpr float kLookRadius = 20;   // vehicles beyond this are not its concern for the next second
}  // namespace

int Pedestrian::Wrap(int i) const {
    const int n = static_cast<int>(route.size());
    return ((i % n) + n) % n;
}

void Pedestrian::Start() {
    if (route.size() < 2) return;
    // Joins its route at the nearest point of it and walks on from there.
    const Vec3 at = transform->Position();
    float best = 1e30f;
    for (size_t i = 0; i < route.size(); ++i) {
        const Vec3 a = route[i], b = route[Wrap(static_cast<int>(i) + 1)];
        const float len2 = glm::dot(b - a, b - a);
        const float t = len2 > 0 ? math::Clamp01(glm::dot(at - a, b - a) / len2) : 0.0f;
        const Vec3 p = a + (b - a) * t;
        if (glm::distance(p, at) < best) best = glm::distance(p, at), onLine_ = p, next = Wrap(static_cast<int>(i) + 1);
    }
    if (step < 0) next = Wrap(next - 1);
    transform->SetPosition(onLine_);
    legLeft_ = transform->Find("PernaEsquerda");
    legRight_ = transform->Find("PernaDireita");
    player_ = GameObject::FindWithTag("Player");
    // Staggered by where it starts, not by the random numbers: scenery leaves the game's random
    // sequence (delivery jobs, billboards) as it is.
    const float stagger = std::fmod(std::abs(onLine_.x * 0.37f + onLine_.z * 0.71f), 1.0f);
    InvokeRepeating("LookAround", stagger, 1.0f);
}

bool Pedestrian::Asleep() const {
    const GameObject* p = player_.Get();
    return p && glm::distance(p->transform.Position(), transform->Position()) > kAwake;
}

void Pedestrian::LookAround() {
    near_.clear();
    lastSeen_.clear();
    if (!player_) player_ = GameObject::FindWithTag("Player");
    const Vec3 at = transform->Position();
    if (Asleep()) return;
    for (Vehicle* vehicle : Vehicle::Active()) {
        GameObject* v = vehicle->Self().gameObject;
        if (glm::distance(v->transform.Position(), at) < kLookRadius) {
            near_.emplace_back(v);
            lastSeen_.push_back(v->transform.Position());
        }
    }
}

void Pedestrian::Gather(std::vector<Other>& out) {
    const float dt = std::max(Time::deltaTime, 1e-4f);
    if (GameObject* p = player_.Get(); p && p->ActiveInHierarchy()) out.push_back({p->transform.Position(), Vec3(0)});
    for (size_t i = 0; i < near_.size(); ++i)
        if (GameObject* v = near_[i].Get()) {
            const Vec3 now = v->transform.Position();
            out.push_back({now, (now - lastSeen_[i]) / dt});
            lastSeen_[i] = now;
        }
}

void Pedestrian::Update() {
    if (route.size() < 2) return;
    if (Asleep()) return;
    const float dt = Time::deltaTime;
    Vec3 dir = route[next] - onLine_;
    dir.y = 0;
    if (glm::length(dir) < 1e-4f) dir = route[next] - route[Wrap(next - step)];
    dir.y = 0;
    dir = glm::length(dir) > 1e-6f ? glm::normalize(dir) : Vec3(0, 0, 1);
    Vec3 left(-dir.z, 0, dir.x);

    // Who is about: stop for one in the way ahead, step away from one near.
    std::vector<Other>& others = others_;
    others.clear();
    Gather(others);
    const Vec3 at = onLine_ + left * offset;
    bool blocked = false;
    float wantOffset = 0;
    float nearest = 1e30f;
    for (const Other& o : others) {
        Vec3 rel = o.position - at;
        rel.y = 0;
        const float dist = glm::length(rel);
        const bool moving = glm::length(Vec2(o.velocity.x, o.velocity.z)) > 1.5f;
        const float ahead = glm::dot(rel, dir), side = glm::dot(rel, left);
        if (ahead > 0 && ahead < kStopAhead && std::abs(side) < 0.8f) blocked = true;
        if (dist < (moving ? kNearVehicle : kNear) && dist < nearest) {
            nearest = dist;
            wantOffset = side > 0 ? -sideRoom : sideRoom;
        }
    }
    offset += math::Clamp(wantOffset - offset, -kSideSpeed * dt, kSideSpeed * dt);

    if (blocked) {
        waiting = true;
        waited_ += dt;
        if (waited_ > patience) {
            // Its way stays blocked: it turns round and walks its route the other way.
            // Its left is now the other side: the same place is the opposite offset.
            step = -step;
            next = Wrap(next + step);
            offset = -offset;
            left = -left;
            dir = -dir;
            waited_ = 0;
        }
    } else {
        waiting = false;
        waited_ = 0;
        float go = speed * dt;
        while (go > 0) {
            const Vec3 to = route[next] - onLine_;
            const float left_ = glm::length(to);
            if (left_ > go) {
                onLine_ += to * (go / left_);
                break;
            }
            onLine_ = route[next];
            go -= left_;
            next = Wrap(next + step);
        }
        phase_ += speed * dt / kStride * 6.2831853f;
    }

    // The legs swing while it walks and come to rest when it stands.
    const float swing = waiting ? 0.0f : std::sin(phase_) * kSwing;
    if (Transform* l = legLeft_) l->SetLocalRotation(math::Euler(swing, 0, 0));
    if (Transform* r = legRight_) r->SetLocalRotation(math::Euler(-swing, 0, 0));
    const Quat facing = math::LookRotation(dir);
    transform->SetPositionAndRotation(onLine_ + left * offset,
                                      math::RotationBlend(transform->Rotation(), facing, std::min(1.0f, 8 * dt)));
}

void Pedestrian::Describe(TypeBuilder<Pedestrian>& t) {
    t.Field("route", &Pedestrian::route)
        .Field("speed", &Pedestrian::speed)
        .Field("sideRoom", &Pedestrian::sideRoom)
        .Field("patience", &Pedestrian::patience)
        .Method("LookAround", &Pedestrian::LookAround);
}

}  // namespace kal
