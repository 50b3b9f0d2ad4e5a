/*
 * Passes control between coroutines and the scheduler: awaiting a child switches into it, its end
 * switches back to the parent, and each wait hands the suspended handle to the scheduler through
 * the record that the chain shares.
 */
#include "engine/core/Task.h"

#include "engine/core/TaskScheduler.h"

namespace engine {

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle finished) noexcept {
    // Returning a handle transfers control without nesting a resume on the stack. A root has no
    // continuation; the no-op handle gives control back to whoever resumed the chain.
    if (auto parent = finished.promise().continuation) return parent;
    return std::noop_coroutine();
}

std::coroutine_handle<> Task::Awaiter::await_suspend(Handle parent) noexcept {
    // Set before the child runs, as its own waits find the scheduler through this record.
    child.promise().record = parent.promise().record;
    child.promise().continuation = parent;
    return child;
}

void Task::Awaiter::await_resume() const {
    if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

Task& Task::operator=(Task&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Task::~Task() {
    if (handle_) handle_.destroy();
}

void WaitNextFrame::await_suspend(Task::Handle waiting) const {
    TaskRecord& record = *waiting.promise().record;
    record.scheduler->waitNextFrame(record, waiting);
}

void WaitEndOfFrame::await_suspend(Task::Handle waiting) const {
    TaskRecord& record = *waiting.promise().record;
    record.scheduler->waitEndOfFrame(record, waiting);
}

void WaitSeconds::await_suspend(Task::Handle waiting) const {
    TaskRecord& record = *waiting.promise().record;
    record.scheduler->waitSeconds(record, waiting, seconds);
}

void WaitUntil::await_suspend(Task::Handle waiting) {
    TaskRecord& record = *waiting.promise().record;
    record.scheduler->waitUntil(record, waiting, std::move(condition));
}

}  // namespace engine
