// A perspective camera. It looks along its object's +Z with +Y up (left-handed frame).
//
// The main camera (Camera::Main) is the first enabled camera tagged "MainCamera"; the renderer
// draws the view of the main camera, or of the first enabled camera when none is tagged. The
// background colour fills everything the scene does not cover.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class Camera : public Component {
    KAL_COMPONENT(Camera)
    // Vertical field of view in degrees.
    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 0};

    static Camera* Main();
    // The camera the renderer uses: Main(), else the first enabled camera, else null.
    static Camera* Rendering();

    Mat4 ViewMatrix() const;
    // Left-handed perspective; `aspect` is width / height (the 3D view's by default).
    Mat4 ProjectionMatrix(float aspect) const;
    float Aspect() const;
    // Window pixels, origin bottom-left; z is the distance in front of the camera (negative
    // behind it).
    Vec3 WorldToScreenPoint(const Vec3& world) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Describe(TypeBuilder<Camera>& t);
};

}  // namespace kal
