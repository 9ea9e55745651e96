/*
 * Keeps the woken settings components in waking order and searches that list from the back, so the
 * newest one of the current world supplies the values. The list holds raw pointers: Awake adds one
 * and OnDestroy must take it out again before the component goes.
 */
#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace kal {
namespace {
std::vector<RenderSettings*>& AwokenList() {
    static std::vector<RenderSettings*> list;
    return list;
}
}  // namespace

RenderSettings& RenderSettings::Active() {
    auto& list = AwokenList();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->gameObject && (*it)->gameObject->world == World::Current()) return **it;
    static RenderSettings defaults;
    return defaults;
}

Color RenderSettings::AmbientFor(const Vec3& normal) const {
    const float y = std::clamp(normal.y, -1.0f, 1.0f);
    return y >= 0 ? math::Blend(ambientEquatorColor, ambientSkyColor, y)
                  : math::Blend(ambientEquatorColor, ambientGroundColor, -y);
}

void RenderSettings::Awake() {
    auto& list = AwokenList();
    // A component that wakes again moves to the back instead of being listed twice.
    std::erase(list, this);
    list.push_back(this);
}

void RenderSettings::OnDestroy() { std::erase(AwokenList(), this); }

void RenderSettings::Describe(TypeBuilder<RenderSettings>& t) {
    t.Field("ambientSkyColor", &RenderSettings::ambientSkyColor)
        .Field("ambientEquatorColor", &RenderSettings::ambientEquatorColor)
        .Field("ambientGroundColor", &RenderSettings::ambientGroundColor)
        .Field("ambientIntensity", &RenderSettings::ambientIntensity)
        .Field("fog", &RenderSettings::fog)
        .Field("fogColor", &RenderSettings::fogColor)
        .Field("fogStartDistance", &RenderSettings::fogStartDistance)
        .Field("fogEndDistance", &RenderSettings::fogEndDistance);
}

}  // namespace kal
