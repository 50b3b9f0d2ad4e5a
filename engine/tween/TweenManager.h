#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Forward.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"

namespace engine {

// A tween's id: never reused in a run; 0 is none.
using TweenId = std::uint64_t;

// How a tween goes on after its first run: not at all, there and back (each count one
// leg there and one back), or from the start again.
enum class TweenRepeat { Once, PingPong, Restart };

// One running tween, set up by chaining: manager.moveLocalX(obj, 10, 0.3f).setEase(...).
class Tween {
public:
    Tween& setEase(Ease curve) {
        ease_ = curve;
        return *this;
    }
    Tween& setDelay(float seconds) {
        delay_ = seconds;
        return *this;
    }
    // A count of 0 or less repeats without end.
    Tween& setLoopPingPong(int count = 0) {
        repeat_ = TweenRepeat::PingPong;
        count_ = count;
        return *this;
    }
    Tween& setLoopRestart(int count = 0) {
        repeat_ = TweenRepeat::Restart;
        count_ = count;
        return *this;
    }
    Tween& setOnComplete(std::function<void()> action) {
        onComplete_ = std::move(action);
        return *this;
    }
    TweenId id() const { return id_; }

private:
    friend class TweenManager;
    // What every frame reads comes first, so that a tween's frame touches little memory.
    double elapsed_ = 0;  // summed in double: frame times add up without drift
    float duration_ = 0;
    float delay_ = 0;
    float from_ = 0;
    float to_ = 1;
    int count_ = 1;
    long long lastLeg_ = 0;  // the leg the last frame was on
    Ease ease_ = Ease::Linear;
    TweenRepeat repeat_ = TweenRepeat::Once;
    bool isValue_ = false;
    bool cancelled_ = false;
    // With the eased share of the way (0 to 1), or for a value tween the value itself.
    std::function<void(float)> apply_;
    Ref<GameObject> target_;
    TweenId id_ = 0;
    std::function<void()> onComplete_;
};

// Runs every tween once a frame, in the frame's tween phase, on the frame clock. A frame
// that passes the end of a leg first hands over that leg's exact end value, then where it
// is now, so a step callback sees every leg end at exactly its end. A tween whose object
// is destroyed ends without calling back; callbacks may start and cancel tweens while the
// tweens run (new ones start moving in the next frame).
class TweenManager {
public:
    // A value from `from` to `to`, handed to `onStep` every frame.
    Tween& value(GameObject& target, float from, float to, float seconds, std::function<void(float)> onStep);
    Tween& moveLocal(GameObject& target, Vec3 to, float seconds);
    Tween& moveLocalX(GameObject& target, float to, float seconds);
    Tween& moveLocalY(GameObject& target, float to, float seconds);
    // The x of a user-interface element's anchored position.
    Tween& moveRectX(GameObject& target, float to, float seconds);
    Tween& scale(GameObject& target, Vec3 to, float seconds);
    // About the z-axis, by this many degrees from where it is.
    Tween& rotateAroundZ(GameObject& target, float degrees, float seconds);
    // To these Euler angles (degrees), the short way.
    Tween& rotateTo(GameObject& target, Vec3 eulerDegrees, float seconds);
    // The alpha, or the whole colour, of a user-interface element's graphic (its first).
    Tween& alpha(GameObject& target, float to, float seconds);
    Tween& colour(GameObject& target, Color to, float seconds);
    // Any other property: `apply` gets the eased share of the way (0 to 1) every frame.
    Tween& custom(GameObject& target, float seconds, std::function<void(float)> apply);

    void cancel(TweenId id);
    // Every tween of the object.
    void cancel(GameObject& target);
    // Every tween there is.
    void cancelAll();
    bool isTweening(const GameObject& target) const;
    std::size_t runningCount() const;
    bool anyRunning() const;

    void advance(float deltaTime);

private:
    Tween& add(GameObject& target, float seconds, std::function<void(float)> apply);
    // From one value of the target's transform to another, set through `set`.
    Tween& between(GameObject& target, Vec3 from, Vec3 to, float seconds, void (*set)(Transform&, Vec3));
    // True when the tween has run its course this frame.
    bool step(Tween& tween, float deltaTime);

    std::vector<std::unique_ptr<Tween>> tweens_;
    TweenId nextId_ = 1;
    int depth_ = 0;
    // A tween was cancelled or ended since the list was last swept.
    bool sweepDue_ = false;
};

}  // namespace engine
