/*
 * Keeps a list of fingers in step with the frame's touches and derives swipes and a pinch ratio
 * from it. process first brings the list up to date in follow, then reportSwipes hands fingers
 * that have just gone up to the listeners. A lifted finger stays in the list for that one frame,
 * marked up, and is dropped at the start of the next. getFingers and getPinchRatio read what the
 * last process left behind.
 */
#include "engine/gestures/Gestures.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/platform/Input.h"
#include "engine/ui/UiRaycaster.h"

namespace engine {

void Gestures::process(Engine& engine) {
    follow(engine);
    reportSwipes();
}

void Gestures::follow(Engine& engine) {
    std::erase_if(fingers_, [](const Finger& f) { return f.up; });
    const Input& input = engine.input();
    wheel_ = input.mouseScrollDelta();
    double dt = engine.time().deltaTime();
    // Done for all fingers before the touches are read, so a finger that does not move ends with
    // equal positions and adds no pinch.
    for (Finger& f : fingers_) f.lastScreenPosition = f.screenPosition;
    // Runs parallel to fingers_: whatever is added to one is added to the other, so an index means
    // the same finger in both.
    std::vector<bool> seen(fingers_.size(), false);
    for (int i = 0; i < input.touchCount(); ++i) {
        const Touch& touch = input.touch(i);
        // A touch the system took away is gone without a swipe, as below.
        if (touch.phase == TouchPhase::Canceled) continue;
        auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.index == touch.fingerId; });
        if (touch.phase == TouchPhase::Began || it == fingers_.end()) {
            Finger f;
            f.index = touch.fingerId;
            f.startScreenPosition = f.screenPosition = f.lastScreenPosition = touch.position;
            f.startedOverGui = !UiRaycaster::raycastAll(engine, touch.position).empty();
            // A finger lifted and put down again within one frame starts afresh in its place,
            // so the others keep theirs.
            if (it != fingers_.end()) {
                *it = f;
                seen[static_cast<std::size_t>(it - fingers_.begin())] = true;
            } else {
                fingers_.push_back(f);
                seen.push_back(true);
            }
            continue;
        }
        seen[static_cast<std::size_t>(it - fingers_.begin())] = true;
        it->screenPosition = touch.position;
        it->age += dt;
        it->up = touch.phase == TouchPhase::Ended;
    }
    // A finger the input no longer has (a dialog took the pointer) is gone without a swipe.
    for (std::size_t i = seen.size(); i-- > 0;)
        if (!seen[i]) fingers_.erase(fingers_.begin() + static_cast<std::ptrdiff_t>(i));
}

void Gestures::reportSwipes() {
    // Both loops go over copies, so a listener may add or remove listeners while it is being
    // called; such a change counts from the next finger on.
    for (const Finger& f : std::vector<Finger>(fingers_)) {
        if (!f.up || f.age > swipeTime || f.swipeScreenDelta().length() < swipeThreshold) continue;
        for (const Listener& l : std::vector<Listener>(listeners_)) l.hear(f);
    }
}

std::vector<const Finger*> Gestures::getFingers(bool ignoreStartedOverGui, int requiredFingerCount) const {
    std::vector<const Finger*> found;
    // The pointers lead into fingers_ and hold only until the next process, which may move or
    // erase its elements.
    for (const Finger& f : fingers_)
        if (!f.up && !(ignoreStartedOverGui && f.startedOverGui)) found.push_back(&f);
    if (requiredFingerCount > 0 && static_cast<int>(found.size()) != requiredFingerCount) found.clear();
    return found;
}

float Gestures::getPinchRatio(const std::vector<const Finger*>& fingers, float wheelSensitivity) const {
    float ratio = 1;
    if (fingers.size() >= 2) {
        // The mean distance of the fingers from their common centre. Two fingers going from 200 to
        // 400 pixels apart have spreads of 100 and 200, so the ratio is 0.5.
        auto spread = [&](bool last) {
            Vec2 centre;
            for (const Finger* f : fingers) centre = centre + (last ? f->lastScreenPosition : f->screenPosition);
            centre = centre * (1.0f / static_cast<float>(fingers.size()));
            float sum = 0;
            for (const Finger* f : fingers) sum += ((last ? f->lastScreenPosition : f->screenPosition) - centre).length();
            return sum / static_cast<float>(fingers.size());
        };
        float now = spread(false);
        float before = spread(true);
        // Fingers all at one point have a spread of 0, which would give a ratio of 0 or a division
        // by zero; the ratio then stays 1.
        if (now > 0 && before > 0) ratio = before / now;
    }
    return ratio * std::exp(-wheelSensitivity * wheel_);
}

Gestures::ListenerId Gestures::onFingerSwipe(SwipeListener listener) {
    listeners_.push_back({nextListener_, std::move(listener)});
    // Ids count up from 1 and are not used again after a removal, so an old id cannot remove a
    // newer listener.
    return nextListener_++;
}

void Gestures::removeFingerSwipe(ListenerId id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

}  // namespace engine
