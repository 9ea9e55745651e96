/*
 * Vector, angle and rotation helpers in degrees, for a left-handed space with z forward. Euler and
 * EulerAngles must agree on one rotation order, and the blends share Clamp01, so a factor outside
 * 0 to 1 lands on an end.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace kal::math {

Quat AngleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis)); }

// The rightmost factor acts first: roll about z, then pitch about x, then yaw about y.
Quat Euler(const Vec3& d) {
    const Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3(0, 0, 1));
    return qy * qx * qz;
}

// fmod keeps the sign, so -90 becomes 270. A tiny negative such as -1e-6 rounds to exactly 360
// when 360 is added, and the last test turns that into 0.
static float Wrap360(float a) {
    float r = std::fmod(a, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vec3 EulerAngles(const Quat& qIn) {
    // R = Ry * Rx * Rz. With c = cos, s = sin:
    //   R[1][2] (row 1, column 2) = -sin(x)
    //   R[0][2] = cos(x) sin(y), R[2][2] = cos(x) cos(y)
    //   R[1][0] = cos(x) sin(z), R[1][1] = cos(x) cos(z)
    const Quat q = glm::normalize(qIn);
    const glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
    auto at = [&](int row, int col) { return m[col][row]; };
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    const float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x, y, z;
    if (std::abs(sx) < 0.99999f) {
        x = std::asin(sx);
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Gimbal lock: fold the roll into the yaw.
        x = sx > 0 ? kPi / 2 : -kPi / 2;
        // At pitch 90 only yaw minus roll is determined, so Euler(90, 30, 10) comes back as (90,
        // 20, 0).
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0;
    }
    return Vec3(Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg));
}

float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

float Blend(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 Blend(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
Color Blend(const Color& a, const Color& b, float t) {
    return {Blend(a.r, b.r, t), Blend(a.g, b.g, t), Blend(a.b, b.b, t), Blend(a.a, b.a, t)};
}

Quat RotationBlend(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    Quat bb = b;
    // b and -b are the same rotation; flipping the sign takes the shorter way round.
    if (glm::dot(a, b) < 0) bb = -b;
    Quat r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
    const float len = glm::length(r);
    if (len < 1e-8f) return b;
    return r / len;
}

// Builds right, up and forward as matrix columns. Up is recomputed from the other two, so the
// given up need not be perpendicular to forward. A near-zero forward gives the identity.
Quat LookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-7f) return Identity();
    const Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);  // left-handed: right = up x forward
    if (glm::length(r) < 1e-6f) {
        // Looking straight up or down: any right axis perpendicular to forward will do.
        r = glm::cross(Vec3(0, 0, 1), f);
        // Reached when forward also lies along z, as with forward and up both (0, 0, 1).
        if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Vec3 ClampLength(const Vec3& v, float maxLength) {
    const float len = glm::length(v);
    return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}
Vec2 ClampLength(const Vec2& v, float maxLength) {
    const float len = glm::length(v);
    return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}

float Angle(const Vec3& a, const Vec3& b) {
    const float d = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (d < 1e-15f) return 0;
    return std::acos(Clamp(glm::dot(a, b) / d, -1, 1)) * kRad2Deg;
}

// The result lies above -180 and up to 180: from 350 to 10 the difference -340 becomes 20, and
// -180 becomes 180.
float DeltaAngle(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

// Scaling the rotation's columns applies scale first, then rotation, then translation.
Mat4 Trs(const Vec3& p, const Quat& r, const Vec3& s) {
    Mat4 m = glm::mat4_cast(r);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(p, 1);
    return m;
}

}  // namespace kal::math
