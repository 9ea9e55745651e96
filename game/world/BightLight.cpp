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
    const Vec3 d = transform->Position() - cam->transform->Position();
    transform->SetRotation(math::LookRotation(d));
    const float s = ScaleAt(glm::length(d));
    transform->SetLocalScale(Vec3(s, s, s));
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
