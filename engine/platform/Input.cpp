/*
 * Turns queued input into one state that holds for a whole frame. Events gather in queues until
 * beginFrame, which clears the last frame's down and up marks, ages the touches, releases keys
 * pressed as a whole and then applies the events in the order they came. Key events are handled
 * there, while pointer and finger events go through applyPointer and applyFinger, which share one
 * touch list. The consume methods edit the current frame's state, so they belong after beginFrame.
 */
#include "engine/platform/Input.h"

#include <algorithm>

namespace engine {

// Queues only the down event. An up event in the same queue would be applied in the same frame,
// and the key would never read as held.
void Input::queueKeyPress(Key key) {
    queueKey(key, true);
    pendingReleases_.push_back(key);
}

void Input::beginFrame(float deltaTime) {
    for (auto& k : keys_) k.down = k.up = false;
    pointer_.down = pointer_.up = false;
    scroll_ = queuedScroll_;
    queuedScroll_ = 0;

    // A touch that ended last frame is gone; one that did not move is stationary now.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        t.deltaTime = deltaTime;
    }

    // Keys pressed as a whole go up one frame after they went down.
    std::vector<Key> releases;
    releases.swap(releaseNextFrame_);
    // The swap above left releaseNextFrame_ empty, so this also empties pendingReleases_. A key
    // queued before frame 5 goes down in frame 5 and is in releases in frame 6.
    releaseNextFrame_.swap(pendingReleases_);
    for (Key key : releases) {
        KeyState& k = keys_[index(key)];
        if (k.held) {
            k.held = false;
            k.up = true;
        }
    }

    std::vector<Event> events;
    events.swap(events_);
    for (const auto& e : events) {
        if (e.kind == Event::Kind::Pointer) {
            applyPointer(e, deltaTime);
            continue;
        }
        if (e.kind == Event::Kind::Finger) {
            applyFinger(e, deltaTime);
            continue;
        }
        KeyState& k = keys_[index(e.key)];
        // A repeated down for a held key is ignored. A down and an up in one frame leave both
        // marks set and held false.
        if (e.down && !k.held) k.down = k.held = true;
        if (!e.down && k.held) {
            k.held = false;
            k.up = true;
        }
    }
}

bool Input::idle() const {
    bool keysStill = std::all_of(keys_.begin(), keys_.end(), [](const KeyState& k) { return !k.down && !k.held && !k.up; });
    return keysStill && !pointer_.down && !pointer_.held && !pointer_.up && scroll_ == 0 && queuedScroll_ == 0 &&
           touches_.empty() && events_.empty() && pendingReleases_.empty() && releaseNextFrame_.empty();
}

void Input::applyPointer(const Event& e, float deltaTime) {
    Vec2 previous = pointer_.position;
    pointer_.position = e.position;
    switch (e.action) {
        case PointerAction::Down:
            pointer_.down = pointer_.held = true;
            // The pointer is the first finger; the others keep their places.
            std::erase_if(touches_, [](const Touch& t) { return t.fingerId == 0; });
            touches_.insert(touches_.begin(), Touch{0, e.position, {}, deltaTime, TouchPhase::Began});
            break;
        case PointerAction::Move:
            if (Touch* t = touchOf(0)) {
                // Moves within a frame add up: from x 10 to 13 to 18 gives 3 + 5 = 8.
                t->deltaPosition = t->deltaPosition + (e.position - previous);
                t->position = e.position;
                // A touch that begins and moves in the same frame still reads as Began, so its
                // start is not lost.
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            }
            break;
        case PointerAction::Up:
            pointer_.held = false;
            pointer_.up = true;
            if (Touch* t = touchOf(0)) {
                t->position = e.position;
                t->phase = TouchPhase::Ended;
            }
            break;
        case PointerAction::Cancel:
            pointer_.held = false;
            if (Touch* t = touchOf(0)) t->phase = TouchPhase::Canceled;
            break;
    }
}

Touch* Input::touchOf(int fingerId) {
    for (auto& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

void Input::applyFinger(const Event& e, float deltaTime) {
    Touch* t = touchOf(e.finger);
    switch (e.action) {
        case PointerAction::Down:
            // A finger that comes down again before its ended touch was removed takes over that
            // entry, so an id is not listed twice.
            if (t) *t = Touch{e.finger, e.position, {}, deltaTime, TouchPhase::Began};
            else touches_.push_back({e.finger, e.position, {}, deltaTime, TouchPhase::Began});
            break;
        case PointerAction::Move:
            if (!t) break;
            t->deltaPosition = t->deltaPosition + (e.position - t->position);
            t->position = e.position;
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            break;
        case PointerAction::Up:
            if (!t) break;
            t->position = e.position;
            t->phase = TouchPhase::Ended;
            break;
        case PointerAction::Cancel:
            if (t) t->phase = TouchPhase::Canceled;
            break;
    }
}

void Input::consumeKeyDown(Key key) {
    KeyState& k = keys_[index(key)];
    if (!k.down) return;
    // With held cleared as well, the key's later release finds nothing held and sets no up mark.
    k.down = false;
    k.held = false;
}

void Input::consumePointer() {
    pointer_.down = pointer_.up = false;
    pointer_.held = false;
    // A finger that is still down has no entry from here on, so its moves change no touch until it
    // comes down again.
    touches_.clear();
    scroll_ = 0;
}

}  // namespace engine

