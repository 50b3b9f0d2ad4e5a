#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Forward.h"
#include "engine/core/Task.h"

namespace engine {

using TaskId = std::uint64_t;

enum class TaskWait { None, NextFrame, EndOfFrame, Seconds, Until };

// A sleeping task's place in the timer queue: by wake time, then by order of start.
struct TimerEntry {
    double wakeTime;
    TaskId id;
    struct TaskRecord* record;
    friend bool operator<(const TimerEntry& a, const TimerEntry& b) {
        return a.wakeTime != b.wakeTime ? a.wakeTime < b.wakeTime : a.id < b.id;
    }
};

// The scheduler's book-keeping for one started task.
struct TaskRecord {
    TaskId id = 0;
    Component* owner = nullptr;
    std::string name;
    TaskScheduler* scheduler = nullptr;
    Task::Handle root;
    std::coroutine_handle<> waiting;  // the innermost coroutine of the chain, to resume
    TaskWait wait = TaskWait::None;
    std::uint64_t dueFrame = 0;
    double wakeTime = 0;
    std::function<bool()> condition;
    std::set<TimerEntry>::iterator timer;  // valid while inTimerQueue
    bool inTimerQueue = false;
    bool running = false;
    bool stopped = false;  // a stopped task never resumes
    bool dead = false;     // its coroutine is gone; the record is dropped at the next sweep
};

// Runs the tasks of every component. A task runs at once when started, up to its first
// wait; afterwards the frame loop resumes it in the phase its wait belongs to. A frame
// costs only what wakes in it: sleeping tasks wait in a timer queue ordered by wake time;
// tasks that wait for a frame or a condition, and those that wait for the frame's end, are
// on short lists of their own, each resumed in order of start.
class TaskScheduler {
public:
    TaskScheduler(const FrameTime& time, Log& log) : time_(time), log_(log) {}
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    TaskId start(Component* owner, std::string name, Task task);
    // Stops every task of the owner that has this name; a task may stop itself this way,
    // and then ends at its next wait.
    void stop(Component* owner, std::string_view name);
    void stop(TaskId id);
    void stopAll(Component* owner);
    bool isRunning(const Component* owner, std::string_view name) const;
    bool isRunning(TaskId id) const;
    std::size_t liveCount() const;
    // Whether a task waits for a frame, a condition or a frame's end: the next frame is due.
    bool waitsForAFrame() const { return !polled_.empty() || !endOfFrame_.empty(); }
    // The time the first sleeping task wakes at, if one sleeps.
    std::optional<double> nextWake() const;

    void beginFrame() { endOfFramePassed_ = false; }
    // Resumes the tasks that wait for the next frame, for seconds, or for a condition.
    void runFramePhase();
    // Resumes the tasks that wait for the end of the frame.
    void runEndOfFramePhase();

    void waitNextFrame(TaskRecord& record, std::coroutine_handle<> waiting);
    void waitEndOfFrame(TaskRecord& record, std::coroutine_handle<> waiting);
    void waitSeconds(TaskRecord& record, std::coroutine_handle<> waiting, double seconds);
    void waitUntil(TaskRecord& record, std::coroutine_handle<> waiting, std::function<bool()> condition);

private:
    void wakeTimers();
    void runPolled();
    // Resumes the tasks of the list whose wait is over; the others stay on it.
    template <class Due>
    void resumeDue(std::vector<TaskRecord*>& waiting, Due due);
    bool isDue(TaskRecord& record);
    void leaveTimerQueue(TaskRecord& record);
    static void inStartOrder(std::vector<TaskRecord*>& list);
    void resume(TaskRecord& record);
    void settle(TaskRecord& record);
    void stopRecord(TaskRecord& record);
    void destroyCoroutine(TaskRecord& record);
    void sweep();
    // The owner's records, dead ones included until the next sweep; copied, as stopping one
    // may start or stop others.
    std::vector<TaskRecord*> recordsOf(const Component* owner) const;

    const FrameTime& time_;
    Log& log_;
    std::vector<std::unique_ptr<TaskRecord>> records_;
    // Each owner's records, so that a component's end stops its tasks without a look at
    // every other task.
    std::unordered_map<const Component*, std::vector<TaskRecord*>> byOwner_;
    std::set<TimerEntry> timers_;
    std::vector<TaskRecord*> polled_;      // waiting for the next frame or a condition
    std::vector<TaskRecord*> endOfFrame_;  // waiting for the end of a frame
    TaskId nextId_ = 1;
    int depth_ = 0;
    std::size_t deadCount_ = 0;
    bool endOfFramePassed_ = false;
};

}  // namespace engine
