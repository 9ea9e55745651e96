#include "engine/render/Light.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderRegistry.h"

namespace kal {

Light* Light::Main() {
    for (Light* l : render::Lights().items)
        if (l->gameObject && l->gameObject->world == World::Current() && l->IsActiveAndEnabled()) return l;
    return nullptr;
}

Vec3 Light::Direction() const { return transform->Forward(); }

void Light::OnEnable() { render::Lights().Add(this); }
void Light::OnDisable() { render::Lights().Remove(this); }
void Light::OnDestroy() { render::Lights().Remove(this); }

void Light::Describe(TypeBuilder<Light>& t) { t.Field("color", &Light::color).Field("intensity", &Light::intensity); }

}  // namespace kal
