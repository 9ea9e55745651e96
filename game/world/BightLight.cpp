#include "game/world/BightLight.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

namespace kal {

void BightLight::Start() {
    r = GetComponent<MeshRenderer>();
    const float first = Random::Range(0.0f, 1.0f);
    const float every = Random::Range(0.0f, 1.0f);
    InvokeRepeating("Bright", first, every);
    if (size <= 0) size = kDefaultSize;
    if (min <= 0) min = kDefaultMin;
    if (max <= 0) max = kDefaultMax;
}

float BightLight::ScaleAt(float distance) const { return math::Clamp(distance * 0.1f * size, size * min, size * max); }

void BightLight::Update() {
    const Camera* cam = Camera::Main();
    if (!cam) return;
    const Vec3 eye = cam->transform->Position();
    const Vec3 at = transform->Position();
    const Vec3 d = at - eye;
    const float distance = glm::length(d);
    // A city has hundreds of halos: one is turned and scaled again only once the camera moved by
    // more than kSettle of its distance (its size then changes by at most that share) or the halo
    // moved, so a walk costs what is near.
    if (placed_ && at == placedAt_ && glm::length(eye - placedEye_) <= distance * kSettle) return;
    transform->SetRotation(math::LookRotation(d));
    const float s = ScaleAt(distance);
    transform->SetLocalScale(Vec3(s, s, s));
    placed_ = true;
    placedAt_ = transform->Position();
    placedEye_ = eye;
}

void BightLight::Bright() {
    if (!r) return;
    if (Material* m = r->GetMaterial()) m->color = Color(1, 1, 1, Random::Range(0.0f, 1.0f));
}

void BightLight::Describe(TypeBuilder<BightLight>& t) {
    t.Field("size", &BightLight::size)
        .Field("min", &BightLight::min)
        .Field("max", &BightLight::max)
        .Method("Bright", &BightLight::Bright);
}

}  // namespace kal
