// Vector math of the engine: GLM types under short names, and the game's 3D conventions.
//
// Frames are left-handed: X right, Y up, Z forward. Angles are degrees. An Euler triple
// (x, y, z) turns about Z first, then about X, then about Y; read-back angles lie in [0, 360).
// Quaternion algebra itself is handedness-free, so a rotation of +90 degrees about Y takes
// forward (0, 0, 1) to right (1, 0, 0).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace kal {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline Quat Identity() { return Quat(1, 0, 0, 0); }

// Rotation from an Euler triple in degrees, applied Z, then X, then Y.
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) { return Euler(Vec3(x, y, z)); }
// The Euler triple of a rotation, each angle in [0, 360).
Vec3 EulerAngles(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);

// blend(a, b, t) = a + (b - a) * clamp(t, 0, 1).
float Blend(float a, float b, float t);
Vec3 Blend(const Vec3& a, const Vec3& b, float t);
Color Blend(const Color& a, const Color& b, float t);
// Normalised linear interpolation of two rotations (shortest way), factor clamped to [0, 1].
Quat RotationBlend(const Quat& a, const Quat& b, float t);
// Turns the forward axis along `forward`, with `up` (world up by default) as the up hint.
// A zero direction gives the identity.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
// The vector shortened to at most `maxLength`.
Vec3 ClampLength(const Vec3& v, float maxLength);
Vec2 ClampLength(const Vec2& v, float maxLength);
float Clamp(float v, float lo, float hi);
float Clamp01(float v);
// Angle in degrees between two directions, in [0, 180].
float Angle(const Vec3& a, const Vec3& b);
// The smallest signed difference b - a of two angles in degrees, in (-180, 180].
float DeltaAngle(float a, float b);

// Translation-rotation-scale matrix in the engine's left-handed frame.
Mat4 Trs(const Vec3& position, const Quat& rotation, const Vec3& scale);

}  // namespace math
}  // namespace kal
