/*
 * Maps progress t to an eased value. Most curved shapes are written once, in their in-form: the
 * out-form is that curve turned about the middle, and the in-out form joins the two halves at 0.5.
 * Bounce is the exception, written as an out-curve. Results start at 0 and end at 1, but back and
 * elastic curves leave that range on the way.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;

// Four parabolas that meet at 1, with lows of 0.75, 0.9375 and 0.984375 between the touches. At t
// = 1 the last gives 7.5625 * (1 - 2.625 / 2.75)^2 + 0.984375 = 0.015625 + 0.984375 = 1.
float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    auto arc = [](float u, float centre, float top) {
        float x = u - centre / d;
        return n * x * x + top;
    };
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) return arc(t, 1.5f, 0.75f);
    if (t < 2.5f / d) return arc(t, 2.25f, 0.9375f);
    return arc(t, 2.625f, 0.984375f);
}

// The in-out form of an in-curve: the in-curve on the first half, mirrored on the second.
template <class In>
float inOut(In in, float t) {
    // With a quadratic in-curve, t = 0.75 gives 1 - in(0.5) / 2 = 1 - 0.125 = 0.875.
    return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

float power(float t, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}

// At 0 the formula would give 2^-10, about 0.001, so the start is set to exactly 0.
float inExpo(float t) { return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10); }
float inCirc(float t) { return 1 - std::sqrt(std::max(0.0f, 1 - t * t)); }
// The second term wins early on: the value dips to about -0.1 near t = 0.42 before it climbs to 1.
float inBack(float t) { return (kBack + 1) * t * t * t - kBack * t * t; }
float inElastic(float t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
}
float inBounce(float t) { return 1 - outBounce(1 - t); }
float inSine(float t) { return 1 - std::cos(t * kPi / 2); }
}  // namespace

float ease(Ease curve, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // Runs the in-curve backwards: OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375.
    auto out = [t](auto in) { return 1 - in(1 - t); };
    auto powerIn = [](int n) { return [n](float x) { return power(x, n); }; };
    switch (curve) {
        case Ease::Linear: return t;
        case Ease::InQuad: return power(t, 2);
        case Ease::OutQuad: return out(powerIn(2));
        case Ease::InOutQuad: return inOut(powerIn(2), t);
        case Ease::InCubic: return power(t, 3);
        case Ease::OutCubic: return out(powerIn(3));
        case Ease::InOutCubic: return inOut(powerIn(3), t);
        case Ease::InQuart: return power(t, 4);
        case Ease::OutQuart: return out(powerIn(4));
        case Ease::InOutQuart: return inOut(powerIn(4), t);
        case Ease::InQuint: return power(t, 5);
        case Ease::OutQuint: return out(powerIn(5));
        case Ease::InOutQuint: return inOut(powerIn(5), t);
        case Ease::InSine: return inSine(t);
        case Ease::OutSine: return out(inSine);
        case Ease::InOutSine: return inOut(inSine, t);
        case Ease::InExpo: return inExpo(t);
        case Ease::OutExpo: return out(inExpo);
        case Ease::InOutExpo: return inOut(inExpo, t);
        case Ease::InCirc: return inCirc(t);
        case Ease::OutCirc: return out(inCirc);
        case Ease::InOutCirc: return inOut(inCirc, t);
        case Ease::InBack: return inBack(t);
        case Ease::OutBack: return out(inBack);
        case Ease::InOutBack: return inOut(inBack, t);
        case Ease::InElastic: return inElastic(t);
        case Ease::OutElastic: return out(inElastic);
        case Ease::InOutElastic: return inOut(inElastic, t);
        case Ease::InBounce: return inBounce(t);
        case Ease::OutBounce: return outBounce(t);
        case Ease::InOutBounce: return inOut(inBounce, t);
    }
    // Reached only by a value that matches no case, which is eased linearly.
    return t;
}

}  // namespace engine
