#include "engine/core/Math.h"

#include <numbers>

namespace engine {

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    return d < 0 ? d + 360.0f : d;
}
}  // namespace

Quat operator*(Quat a, Quat b) {
    return {
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
    };
}

Quat Quat::angleAxis(float degrees, Vec3 axis) {
    float len = axis.length();
    if (len == 0) return identity();
    float half = degrees * kDegToRad * 0.5f;
    float s = std::sin(half) / len;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quat Quat::fromEuler(Vec3 d) {
    // Applied about z first, then x, then y.
    return angleAxis(d.y, {0, 1, 0}) * angleAxis(d.x, {1, 0, 0}) * angleAxis(d.z, {0, 0, 1});
}

Vec3 Quat::toEuler() const {
    // Inverse of fromEuler: reads the angles off the rotation matrix Ry * Rx * Rz.
    float sinX = 2.0f * (w * x - y * z);
    if (std::fabs(sinX) >= 0.99999f) {
        // Looking straight up or down: y and z turn about the same axis, so z is taken as 0.
        float ey = std::atan2(2.0f * (w * y - x * z), 1.0f - 2.0f * (y * y + z * z)) * kRadToDeg;
        return {wrapDegrees(std::copysign(90.0f, sinX)), wrapDegrees(ey), 0};
    }
    float ex = std::asin(sinX) * kRadToDeg;
    float ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
    float ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
    return {wrapDegrees(ex), wrapDegrees(ey), wrapDegrees(ez)};
}

Vec3 Quat::rotate(Vec3 v) const {
    Quat p{v.x, v.y, v.z, 0};
    Quat r = *this * p * inverse();
    return {r.x, r.y, r.z};
}

bool nearlyEqual(Vec3 a, Vec3 b, float eps) {
    return nearlyEqual(a.x, b.x, eps) && nearlyEqual(a.y, b.y, eps) && nearlyEqual(a.z, b.z, eps);
}

}  // namespace engine
