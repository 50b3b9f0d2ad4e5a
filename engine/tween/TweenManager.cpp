#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {
float lerp(float a, float b, float f) { return a + (b - a) * f; }
Vec3 lerp(Vec3 a, Vec3 b, float f) { return {lerp(a.x, b.x, f), lerp(a.y, b.y, f), lerp(a.z, b.z, f)}; }

// The short way between two angles in degrees.
float shortestTurn(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}
}  // namespace

Tween& TweenManager::add(GameObject& target, float seconds, std::function<void(float)> apply) {
    auto tween = std::make_unique<Tween>();
    tween->id_ = nextId_++;
    tween->target_ = &target;
    tween->duration_ = std::max(seconds, 0.0f);
    tween->apply_ = std::move(apply);
    tweens_.push_back(std::move(tween));
    return *tweens_.back();
}

Tween& TweenManager::between(GameObject& target, Vec3 from, Vec3 to, float seconds, void (*set)(Transform&, Vec3)) {
    Ref<GameObject> object(&target);
    return add(target, seconds, [object, from, to, set](float f) {
        if (object) set(object->transform(), lerp(from, to, f));
    });
}

Tween& TweenManager::custom(GameObject& target, float seconds, std::function<void(float)> apply) {
    return add(target, seconds, std::move(apply));
}

Tween& TweenManager::value(GameObject& target, float from, float to, float seconds, std::function<void(float)> onStep) {
    // The step is called straight, with the value worked out here: one call a frame.
    Tween& tween = add(target, seconds, onStep ? std::move(onStep) : [](float) {});
    tween.isValue_ = true;
    tween.from_ = from;
    tween.to_ = to;
    return tween;
}

Tween& TweenManager::moveLocal(GameObject& target, Vec3 to, float seconds) {
    return between(target, target.transform().localPosition(), to, seconds,
                   [](Transform& t, Vec3 v) { t.setLocalPosition(v); });
}

Tween& TweenManager::moveLocalX(GameObject& target, float to, float seconds) {
    Vec3 p = target.transform().localPosition();
    return moveLocal(target, {to, p.y, p.z}, seconds);
}

Tween& TweenManager::moveLocalY(GameObject& target, float to, float seconds) {
    Vec3 p = target.transform().localPosition();
    return moveLocal(target, {p.x, to, p.z}, seconds);
}

Tween& TweenManager::moveRectX(GameObject& target, float to, float seconds) {
    Ref<GameObject> object(&target);
    float from = target.transform().anchoredPosition().x;
    return add(target, seconds, [object, from, to](float f) {
        if (!object) return;
        Vec2 at = object->transform().anchoredPosition();
        object->transform().setAnchoredPosition({lerp(from, to, f), at.y});
    });
}

Tween& TweenManager::scale(GameObject& target, Vec3 to, float seconds) {
    return between(target, target.transform().localScale(), to, seconds, [](Transform& t, Vec3 v) { t.setLocalScale(v); });
}

Tween& TweenManager::rotateAroundZ(GameObject& target, float degrees, float seconds) {
    Ref<GameObject> object(&target);
    Vec3 from = target.transform().localEulerAngles();
    return add(target, seconds, [object, from, degrees](float f) {
        if (object) object->transform().setLocalEulerAngles({from.x, from.y, from.z + degrees * f});
    });
}

Tween& TweenManager::rotateTo(GameObject& target, Vec3 eulerDegrees, float seconds) {
    Ref<GameObject> object(&target);
    Vec3 from = target.transform().localEulerAngles();
    Vec3 turn{shortestTurn(from.x, eulerDegrees.x), shortestTurn(from.y, eulerDegrees.y), shortestTurn(from.z, eulerDegrees.z)};
    return add(target, seconds, [object, from, turn](float f) {
        if (object) object->transform().setLocalEulerAngles({from.x + turn.x * f, from.y + turn.y * f, from.z + turn.z * f});
    });
}

Tween& TweenManager::alpha(GameObject& target, float to, float seconds) {
    Ref<Graphic> graphic(target.getComponent<Graphic>());
    float from = graphic ? graphic->color.a : to;
    return add(target, seconds, [graphic, from, to](float f) {
        if (graphic) graphic->color.a = lerp(from, to, f);
    });
}

Tween& TweenManager::colour(GameObject& target, Color to, float seconds) {
    Ref<Graphic> graphic(target.getComponent<Graphic>());
    Color from = graphic ? graphic->color : to;
    return add(target, seconds, [graphic, from, to](float f) {
        if (graphic)
            graphic->color = {lerp(from.r, to.r, f), lerp(from.g, to.g, f), lerp(from.b, to.b, f), lerp(from.a, to.a, f)};
    });
}

void TweenManager::cancel(TweenId id) {
    for (auto& tween : tweens_)
        if (tween->id_ == id) tween->cancelled_ = sweepDue_ = true;
}

void TweenManager::cancel(GameObject& target) {
    for (auto& tween : tweens_)
        if (tween->target_.get() == &target) tween->cancelled_ = sweepDue_ = true;
}

void TweenManager::cancelAll() {
    for (auto& tween : tweens_) tween->cancelled_ = sweepDue_ = true;
}

bool TweenManager::isTweening(const GameObject& target) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const auto& t) { return !t->cancelled_ && t->target_.get() == &target; });
}

std::size_t TweenManager::runningCount() const {
    return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) {
        return !t->cancelled_ && t->target_;
    }));
}

bool TweenManager::anyRunning() const {
    return std::any_of(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->cancelled_ && t->target_; });
}

bool TweenManager::step(Tween& t, float deltaTime) {
    if (t.delay_ > 0) {
        t.delay_ -= deltaTime;
        if (t.delay_ > 0) return false;
        deltaTime = -t.delay_;  // what is left of the frame after the delay
        t.delay_ = 0;
    }
    t.elapsed_ += deltaTime;
    double duration = std::max(static_cast<double>(t.duration_), 1e-6);
    double done = t.elapsed_ / duration;
    // Frame times are sums of binary fractions: a tween of 0.5 s at 60 frames a second
    // ends on frame 30, not 31.
    constexpr double kSlack = 1e-6;
    auto valueAt = [&t](float share) { return t.isValue_ ? lerp(t.from_, t.to_, ease(t.ease_, share)) : ease(t.ease_, share); };
    bool pingPong = t.repeat_ == TweenRepeat::PingPong;
    // Most frames fall inside the leg the frame before was on, clear of its ends: the leg
    // is the same, and no end of the tween is near (the last leg ends where a leg ends).
    auto last = static_cast<double>(t.lastLeg_);
    if (done > last + kSlack && done + kSlack < last + 1) {
        auto along = static_cast<float>(done - last);
        t.apply_(valueAt(pingPong && t.lastLeg_ % 2 == 1 ? 1 - along : along));
        return false;
    }
    double legs = t.repeat_ == TweenRepeat::Once ? 1.0
                  : t.count_ <= 0                ? INFINITY
                  : static_cast<double>(t.repeat_ == TweenRepeat::PingPong ? 2 * t.count_ : t.count_);
    bool finished = done + kSlack >= legs;
    if (finished) done = legs;
    // The leg it is on and how far along; a leg that has just ended is at its end.
    // done is never negative, so truncating is flooring (and cheaper than floor).
    auto leg = static_cast<long long>(done + kSlack);
    double along = done - static_cast<double>(leg);
    if (along <= kSlack && done > kSlack) {
        leg -= 1;
        along = 1;
    }
    if (leg > t.lastLeg_) {
        // The leg just passed ends exactly where it ends: there on even legs, back on odd.
        bool endedBack = pingPong && t.lastLeg_ % 2 == 1;
        t.apply_(valueAt(endedBack ? 0.0f : 1.0f));
        t.lastLeg_ = leg;
    }
    bool backwards = pingPong && leg % 2 == 1;
    t.apply_(valueAt(static_cast<float>(backwards ? 1 - along : std::clamp(along, 0.0, 1.0))));
    return finished;
}

void TweenManager::advance(float deltaTime) {
    ++depth_;
    // Tweens started during the pass are appended and move from the next frame on.
    std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Tweens live apart on the heap: asking for one a few places ahead hides the wait.
        if (i + 8 < count) __builtin_prefetch(tweens_[i + 8].get());
        Tween& tween = *tweens_[i];
        if (tween.cancelled_) continue;
        // A tween whose object is gone ends without calling back.
        if (!tween.target_) {
            tween.cancelled_ = sweepDue_ = true;
            continue;
        }
        if (!step(tween, deltaTime)) continue;
        tween.cancelled_ = sweepDue_ = true;
        // Moved out first: the callback may start or cancel tweens, this one included.
        auto onComplete = std::move(tween.onComplete_);
        if (onComplete) onComplete();
    }
    --depth_;
    // Only a frame in which some tween ended looks through the list again.
    if (depth_ != 0 || !sweepDue_) return;
    std::erase_if(tweens_, [](const auto& t) { return t->cancelled_; });
    sweepDue_ = false;
}

}  // namespace engine
