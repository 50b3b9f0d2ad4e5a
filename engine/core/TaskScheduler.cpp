/*
 * Drives coroutines from start to destruction. A resumed task runs until it awaits a wait, which
 * calls back into a wait function here and files the record in timers_, polled_ or endOfFrame_; a
 * later phase finds it due and resumes it. Ending or stopping a task destroys its coroutine but
 * only marks the record dead, since lists and loops may still point at it; sweep() frees it once
 * no task is on the stack. beginFrame() has to come before a frame's phases, as it clears the flag
 * that waitEndOfFrame() reads.
 */
#include "engine/core/TaskScheduler.h"

#include <algorithm>

#include "engine/core/FrameTime.h"
#include "engine/core/Log.h"
#include "engine/core/Verify.h"

namespace engine {

namespace {
// Frame times are sums of binary fractions; a wait of 0.25 s at 60 frames a second must end
// on frame 15, not 16.
constexpr double kTimeSlack = 1e-9;

// The text can be reached only by throwing the error again, so the pointer must not be null.
std::string describeError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}
}  // namespace

TaskScheduler::~TaskScheduler() {
    // Destroying the roots is enough: an awaited child is owned by a Task that its parent's frame
    // keeps alive, and goes with that frame.
    for (auto& record : records_)
        if (record->root) record->root.destroy();
}

TaskId TaskScheduler::start(Component* owner, std::string name, Task task) {
    // Ids count from 1, so 0 can say that nothing was started.
    if (!task.valid()) return 0;
    auto record = std::make_unique<TaskRecord>();
    record->id = nextId_++;
    record->owner = owner;
    record->name = std::move(name);
    record->scheduler = this;
    record->root = task.release();
    record->root.promise().record = record.get();
    record->waiting = record->root;
    TaskRecord& started = *record;
    byOwner_[owner].push_back(&started);
    records_.push_back(std::move(record));
    // Comes after the record is listed, as the task may stop itself by name in its first run. It
    // may even have ended when this returns; the id is still handed out.
    resume(started);
    return started.id;
}

std::vector<TaskRecord*> TaskScheduler::recordsOf(const Component* owner) const {
    auto it = byOwner_.find(owner);
    return it == byOwner_.end() ? std::vector<TaskRecord*>{} : it->second;
}

void TaskScheduler::stop(Component* owner, std::string_view name) {
    // The copied pointers hold through the loop, because a stop marks records dead and leaves the
    // freeing to sweep().
    for (TaskRecord* record : recordsOf(owner))
        if (record->name == name) stopRecord(*record);
}

void TaskScheduler::stop(TaskId id) {
    // By index, as destroying a coroutine runs destructors that may start a task and so grow
    // records_.
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (records_[i]->id == id) stopRecord(*records_[i]);
}

void TaskScheduler::stopAll(Component* owner) {
    for (TaskRecord* record : recordsOf(owner)) stopRecord(*record);
}

bool TaskScheduler::isRunning(const Component* owner, std::string_view name) const {
    auto it = byOwner_.find(owner);
    if (it == byOwner_.end()) return false;
    // A task that has stopped itself no longer counts, even while it runs on to its next wait.
    return std::any_of(it->second.begin(), it->second.end(),
                       [&](const TaskRecord* r) { return r->name == name && !r->dead && !r->stopped; });
}

bool TaskScheduler::isRunning(TaskId id) const {
    return std::any_of(records_.begin(), records_.end(),
                       [&](const auto& r) { return r->id == id && !r->dead && !r->stopped; });
}

std::size_t TaskScheduler::liveCount() const {
    return static_cast<std::size_t>(std::count_if(records_.begin(), records_.end(),
                                                  [](const auto& r) { return !r->dead && !r->stopped; }));
}

std::optional<double> TaskScheduler::nextWake() const {
    if (timers_.empty()) return std::nullopt;
    // The set is sorted by wake time, and a stopped sleeper leaves it when its coroutine is
    // destroyed, so the first entry is the next to wake.
    return timers_.begin()->wakeTime;
}

void TaskScheduler::runFramePhase() {
    wakeTimers();
    runPolled();
    sweep();
}

void TaskScheduler::wakeTimers() {
    // The due ones are taken out first: resuming one may stop others, or queue new ones.
    std::vector<TaskRecord*> due;
    double now = time_.time() + kTimeSlack;
    for (auto it = timers_.begin(); it != timers_.end() && it->wakeTime <= now;) {
        TaskRecord& record = *it->record;
        // A wait never ends in the frame that asked for it, however short.
        if (record.dueFrame > time_.frameCount()) {
            ++it;
            continue;
        }
        // Lowered before the entry is erased; otherwise a later stop would erase again through an
        // invalid iterator.
        record.inTimerQueue = false;
        due.push_back(&record);
        it = timers_.erase(it);
    }
    // A task resumed earlier in this loop may have stopped this one, so its state is looked at
    // again.
    for (TaskRecord* record : due)
        if (!record->dead && !record->stopped && record->wait == TaskWait::Seconds) resume(*record);
}

void TaskScheduler::runPolled() { resumeDue(polled_, [this](TaskRecord& record) { return isDue(record); }); }

void TaskScheduler::runEndOfFramePhase() {
    // Raised before the pass: a task resumed here in frame 7 that waits for the end again gets
    // dueFrame 8.
    endOfFramePassed_ = true;
    resumeDue(endOfFrame_, [this](const TaskRecord& record) { return record.dueFrame <= time_.frameCount(); });
    sweep();
}

template <class Due>
void TaskScheduler::resumeDue(std::vector<TaskRecord*>& waiting, Due due) {
    // Tasks that wait again during the pass join the new list; none is due before the next
    // frame. The list stays in order of start.
    std::vector<TaskRecord*> pass;
    pass.swap(waiting);
    std::vector<TaskRecord*> still;
    for (TaskRecord* record : pass) {
        if (record->dead || record->stopped) continue;
        // The check itself may stop the record, when its condition throws, hence the second look
        // before it is kept.
        if (due(*record)) resume(*record);
        else if (!record->dead && !record->stopped) still.push_back(record);
    }
    still.insert(still.end(), waiting.begin(), waiting.end());
    waiting = std::move(still);
    // If task 5 still waits and task 2 was resumed and waits again, the joined list reads 5, 2 and
    // has to become 2, 5.
    inStartOrder(waiting);
}

void TaskScheduler::inStartOrder(std::vector<TaskRecord*>& list) {
    std::sort(list.begin(), list.end(), [](const TaskRecord* a, const TaskRecord* b) { return a->id < b->id; });
}

void TaskScheduler::waitNextFrame(TaskRecord& record, std::coroutine_handle<> waiting) {
    record.waiting = waiting;
    record.wait = TaskWait::NextFrame;
    // A sleeper woken just before runPolled() can join the list in the same frame; asked for in
    // frame 7, the wait is held back until frame 8.
    record.dueFrame = time_.frameCount() + 1;
    polled_.push_back(&record);
}

void TaskScheduler::waitEndOfFrame(TaskRecord& record, std::coroutine_handle<> waiting) {
    record.waiting = waiting;
    record.wait = TaskWait::EndOfFrame;
    // Asked for during the end-of-frame pass itself, the end meant is the next frame's.
    record.dueFrame = time_.frameCount() + (endOfFramePassed_ ? 1 : 0);
    endOfFrame_.push_back(&record);
}

void TaskScheduler::waitSeconds(TaskRecord& record, std::coroutine_handle<> waiting, double seconds) {
    record.waiting = waiting;
    record.wait = TaskWait::Seconds;
    record.dueFrame = time_.frameCount() + 1;
    record.wakeTime = time_.time() + seconds;
    // The id in the key keeps equal wake times apart: tasks 3 and 4 both due at 1.5 s get an entry
    // each and wake in that order. A set's iterators survive other inserts and erases, so this one
    // can be kept for leaving early.
    record.timer = timers_.insert({record.wakeTime, record.id, &record}).first;
    record.inTimerQueue = true;
}

void TaskScheduler::waitUntil(TaskRecord& record, std::coroutine_handle<> waiting,
                              std::function<bool()> condition) {
    record.waiting = waiting;
    record.wait = TaskWait::Until;
    record.dueFrame = time_.frameCount() + 1;
    // The record holds the condition, with what it captured, until the task resumes or is
    // destroyed.
    record.condition = std::move(condition);
    polled_.push_back(&record);
}

bool TaskScheduler::isDue(TaskRecord& record) {
    if (record.dueFrame > time_.frameCount()) return false;
    switch (record.wait) {
        case TaskWait::NextFrame: return true;
        case TaskWait::Seconds: return time_.time() + kTimeSlack >= record.wakeTime;
        case TaskWait::Until:
            try {
                return record.condition();
            } catch (...) {
                log_.error("task '" + record.name + "' failed in its wait: " +
                           describeError(std::current_exception()));
                // The coroutine is suspended and cannot catch this error, so the task ends here,
                // and the false result keeps it from being resumed.
                stopRecord(record);
                return false;
            }
        case TaskWait::EndOfFrame:
        case TaskWait::None: return false;
    }
    NURA_VERIFY_NOT_REACHED();
}

void TaskScheduler::resume(TaskRecord& record) {
    // Cleared before resuming and not after, because the task's next wait fills these fields while
    // waiting.resume() is still running.
    record.wait = TaskWait::None;
    record.condition = nullptr;
    record.running = true;
    // Counts nested resumes, since a running task may start another; sweep() holds off until it is
    // back at 0.
    ++depth_;
    record.waiting.resume();
    --depth_;
    record.running = false;
    settle(record);
}

void TaskScheduler::settle(TaskRecord& record) {
    // An error that no parent in the chain catches ends up in the root's promise, so this one look
    // covers awaited children too.
    if (record.root && record.root.done()) {
        if (auto error = record.root.promise().error)
            log_.error("task '" + record.name + "' failed: " + describeError(error));
        destroyCoroutine(record);
    } else if (record.stopped) {
        destroyCoroutine(record);
    }
}

void TaskScheduler::stopRecord(TaskRecord& record) {
    if (record.dead || record.stopped) return;
    record.stopped = true;
    // A running task is on the call stack; it is destroyed when it next waits.
    if (!record.running) destroyCoroutine(record);
}

void TaskScheduler::destroyCoroutine(TaskRecord& record) {
    if (record.dead) return;
    // Set before the frame is destroyed, so that a destructor which stops this task again finds
    // nothing left to do.
    record.dead = true;
    record.condition = nullptr;
    leaveTimerQueue(record);
    ++deadCount_;
    // Destroying the frame runs the destructors of its locals, which may stop other tasks.
    if (auto root = std::exchange(record.root, {})) root.destroy();
}

void TaskScheduler::leaveTimerQueue(TaskRecord& record) {
    if (!record.inTimerQueue) return;
    timers_.erase(record.timer);
    record.inTimerQueue = false;
}

void TaskScheduler::sweep() {
    // While a task is on the stack, an outer pass may still hold raw pointers to dead records.
    if (depth_ != 0 || deadCount_ == 0) return;
    auto dead = [](const TaskRecord* r) { return r->dead; };
    std::erase_if(polled_, dead);
    std::erase_if(endOfFrame_, dead);
    for (const auto& record : records_) {
        if (!record->dead) continue;
        // The lookup finds its entry: start() adds each record under its owner, and it is taken
        // out only here.
        auto owned = byOwner_.find(record->owner);
        std::erase(owned->second, record.get());
        if (owned->second.empty()) byOwner_.erase(owned);
    }
    // Last, as this frees the records that the lists above pointed to.
    std::erase_if(records_, [](const auto& r) { return r->dead; });
    deadCount_ = 0;
}

}  // namespace engine
