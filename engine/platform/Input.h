#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Keys the app reads. Escape is the device's back key.
enum class Key {
    Escape, Space, Return, Backspace, Tab, Left, Right, Up, Down,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;
    float deltaTime = 0;
    TouchPhase phase = TouchPhase::Began;
};

// Cancel: the system took the touch away (the window lost its focus); it ends without a
// release, so nothing that waits for one acts on it.
enum class PointerAction { Down, Move, Up, Cancel };

// What the user did this frame: keys, the pointer as the mouse's left button and as one
// touch. Back-ends and scripts queue events at any time; they take effect at the start of
// the next frame, so every component sees the same state for a whole frame.
class Input {
public:
    bool getKeyDown(Key key) const { return keys_[index(key)].down; }
    bool getKey(Key key) const { return keys_[index(key)].held; }
    bool getKeyUp(Key key) const { return keys_[index(key)].up; }

    bool getMouseButtonDown(int button) const { return button == 0 && pointer_.down; }
    bool getMouseButton(int button) const { return button == 0 && pointer_.held; }
    bool getMouseButtonUp(int button) const { return button == 0 && pointer_.up; }
    Vec2 mousePosition() const { return pointer_.position; }
    // The wheel's turn this frame, in notches; up (away from the user) is positive.
    float mouseScrollDelta() const { return scroll_; }

    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }

    void queueKey(Key key, bool down) { events_.push_back({Event::Kind::Key, key, down, {}, {}}); }
    // A whole press: down on the next frame, up on the frame after.
    void queueKeyPress(Key key);
    void queuePointer(PointerAction action, Vec2 position) {
        events_.push_back({Event::Kind::Pointer, Key::Count, false, action, position});
    }
    void queueScroll(float notches) { queuedScroll_ += notches; }
    // A further finger on a touch screen (1, 2, ...; the pointer is finger 0): it is a touch
    // only, never the mouse. Ids of fingers that are down at the same time differ.
    void queueFinger(int fingerId, PointerAction action, Vec2 position) {
        events_.push_back({Event::Kind::Finger, Key::Count, false, action, position, fingerId});
    }

    // Applies the queued events; called by the frame loop with the frame's length.
    void beginFrame(float deltaTime);
    // Nothing is held, nothing changed this frame and nothing waits for the next: a frame
    // with no new events would see nothing new.
    bool idle() const;
    // Takes a key press that went down this frame away from the app (a dialog took it).
    void consumeKeyDown(Key key);
    // Takes this frame's pointer from the app (a modal dialog is showing).
    void consumePointer();

private:
    struct KeyState {
        bool down = false, held = false, up = false;
    };
    struct PointerState {
        bool down = false, held = false, up = false;
        Vec2 position;
    };
    struct Event {
        enum class Kind { Key, Pointer, Finger } kind;
        Key key;
        bool down;
        PointerAction action;
        Vec2 position;
        int finger = 0;
    };

    static std::size_t index(Key key) { return static_cast<std::size_t>(key); }
    void applyPointer(const Event& e, float deltaTime);
    void applyFinger(const Event& e, float deltaTime);
    Touch* touchOf(int fingerId);

    std::array<KeyState, static_cast<std::size_t>(Key::Count)> keys_{};
    PointerState pointer_;
    float scroll_ = 0;
    float queuedScroll_ = 0;
    std::vector<Touch> touches_;
    std::vector<Event> events_;
    std::vector<Key> pendingReleases_;   // pressed by queueKeyPress, not yet down
    std::vector<Key> releaseNextFrame_;  // went down this frame, go up on the next
};

}  // namespace engine
