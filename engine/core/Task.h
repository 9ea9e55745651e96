// Coroutine tasks resumed on the frame thread.
//
// A component starts a task with StartCoroutine; it runs at once up to its first co_await and
// is resumed, after the frame's delayed calls, once what it waits for is ready:
//
//     Task Billboard::Turn() {
//         co_await WaitSeconds(10);
//         auto reply = co_await web.GetText(url);   // awaitable objects of the platform
//     }
//
// Awaitables set `promise.ready`, a test polled on the frame thread each frame, so a result that
// a worker thread produced is always picked up on the frame thread. A task dies with its
// component. A task can co_await another Task; the inner one runs under the same owner.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace kal {

class Task {
public:
    struct promise_type {
        std::function<bool()> ready;
        std::coroutine_handle<promise_type> waitingOn;
        std::exception_ptr error;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    ~Task() {
        if (handle_) handle_.destroy();
    }

    bool Done() const { return !handle_ || handle_.done(); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a task: the outer task waits until the inner one has finished.
    bool await_ready() const noexcept { return Done(); }
    void await_suspend(Handle outer) noexcept {
        Handle inner = handle_;
        outer.promise().waitingOn = inner;
        outer.promise().ready = [inner] { return inner.done(); };
    }
    void await_resume() {
        if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    }

private:
    Handle handle_;
};

// Waits for a number of seconds of scaled game time (stopped by time scale 0).
struct WaitSeconds {
    float seconds;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return seconds <= 0; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits for a number of seconds of real time (runs on while paused).
struct WaitRealSeconds {
    float seconds;
    explicit WaitRealSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return seconds <= 0; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits until a condition holds; the condition is tested once per frame on the frame thread.
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return condition(); }
    void await_suspend(Task::Handle h) const { h.promise().ready = condition; }
    void await_resume() const noexcept {}
};

}  // namespace kal
