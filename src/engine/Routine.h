#pragma once
// Routines: C++20 coroutines run by the World once per frame. A routine is owned by a component and
// stops (without resuming) when that component's object is destroyed or deactivated.
//
//   engine::Routine Fader::fade() {
//       co_await engine::seconds(0.5f);      // game time (stops at time scale 0)
//       co_await engine::realSeconds(1);     // real time
//       co_await engine::nextFrame();
//       co_await engine::endOfFrame();       // after this frame is drawn
//       co_await engine::until([&] { return done; });
//   }
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace engine {

class World;

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, EndOfFrame, Until, Signal };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double target = 0;                // time to reach for the seconds kinds
    int64_t frame = 0;                // frame in which the wait began
    std::function<bool()> predicate;  // Until
    std::shared_ptr<bool> signal;     // Signal: resumes once *signal is true
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        World* world = nullptr;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

// Identifies a running routine; stale handles are harmless.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
}  // namespace detail

detail::WaitAwaiter seconds(double gameSeconds);
detail::WaitAwaiter realSeconds(double seconds);
detail::WaitAwaiter nextFrame();
detail::WaitAwaiter endOfFrame();
detail::WaitAwaiter until(std::function<bool()> predicate);
// Resumes once *signal becomes true (set by a callback, e.g. a finished web request).
detail::WaitAwaiter waitSignal(std::shared_ptr<bool> signal);

}  // namespace engine
