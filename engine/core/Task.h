#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct TaskRecord;

// A resumable per-frame task: a C++20 coroutine that a component starts and the engine
// resumes when what it waits for has come. A Task owns its coroutine until it is started
// (Component::startTask) or awaited by another task (co_await), and dies with its owner.
class Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        TaskRecord* record = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    // Awaiting a task runs it inside the awaiting one, to its end; its error passes on.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const;
    };

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    bool valid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine over to the scheduler.
    Handle release() { return std::exchange(handle_, {}); }

    Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

private:
    explicit Task(Handle handle) : handle_(handle) {}
    Handle handle_;
};

// What a task can wait for. Each resumes the task in a later phase of the frame loop.
struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle waiting) const;
    void await_resume() const noexcept {}
};

struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle waiting) const;
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle waiting) const;
    void await_resume() const noexcept {}
};

// Goes on at once when the condition already holds, else on the first frame it holds.
// NOTE: g++ 12 destroys a lambda's captures twice when the lambda is made inside the
// co_await expression itself; make the wait a named local first and co_await that:
//     auto loaded = engine::until([load] { return load->isDone(); });
//     co_await loaded;
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Task::Handle waiting);
    void await_resume() const noexcept {}
};

inline WaitNextFrame nextFrame() { return {}; }
inline WaitEndOfFrame endOfFrame() { return {}; }
inline WaitSeconds seconds(double s) { return {s}; }
inline WaitUntil until(std::function<bool()> condition) { return {std::move(condition)}; }

}  // namespace engine
