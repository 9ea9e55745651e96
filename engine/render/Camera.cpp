/*
 * Chooses the camera to draw with and turns its transform and lens fields into view and projection
 * matrices. Cameras join a shared registry when enabled and leave it when disabled or destroyed;
 * the lookups return the first match in registry order.
 */
#include "engine/render/Camera.h"

#include <glm/ext/matrix_clip_space.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Screen.h"

namespace kal {

namespace {
// The registry can hold cameras of other worlds, so the lookups filter by the current one.
bool InCurrentWorld(const Component* c) {
    return c->gameObject && c->gameObject->world == World::Current() && c->IsActiveAndEnabled() && c->IsAlive();
}
}  // namespace

Camera* Camera::Main() {
    for (Camera* c : render::Cameras().items)
        if (InCurrentWorld(c) && c->CompareTag("MainCamera")) return c;
    return nullptr;
}

Camera* Camera::Rendering() {
    if (Camera* c = Main()) return c;
    for (Camera* c : render::Cameras().items)
        if (InCurrentWorld(c)) return c;
    return nullptr;
}

Mat4 Camera::ViewMatrix() const {
    // Unit scale keeps the object's own scale out of the view.
    return glm::inverse(math::Trs(transform->Position(), transform->Rotation(), Vec3(1)));
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    const float nearPlane = std::max(1e-4f, nearClipPlane);
    // Keeps far beyond near, since equal planes would divide by zero in the projection.
    const float farPlane = std::max(nearPlane * 1.001f, farClipPlane);
    const float fov = std::clamp(fieldOfView, 1e-2f, 179.0f);
    return glm::perspectiveLH_NO(fov * math::kDeg2Rad, std::max(1e-4f, aspect), nearPlane, farPlane);
}

float Camera::Aspect() const {
    return static_cast<float>(Screen::RenderWidth()) / static_cast<float>(std::max(1, Screen::RenderHeight()));
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec4 view = ViewMatrix() * Vec4(world, 1);
    const Vec4 clip = ProjectionMatrix(Aspect()) * view;
    // A point level with the camera has w near 0, so a tiny value stands in for the divisor.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    // Maps -1..1 to the window: 0.5 at a width of 800 gives 600.
    const float x = (clip.x / w * 0.5f + 0.5f) * static_cast<float>(Screen::Width());
    const float y = (clip.y / w * 0.5f + 0.5f) * static_cast<float>(Screen::Height());
    return {x, y, view.z};
}

void Camera::OnEnable() { render::Cameras().Add(this); }
void Camera::OnDisable() { render::Cameras().Remove(this); }
void Camera::OnDestroy() { render::Cameras().Remove(this); }

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace kal
