/*
 * Builds the waits that routines co_await and records them when a routine suspends. A factory such
 * as seconds stores a relative duration; await_suspend makes it absolute against the world's clock
 * and leaves it in the promise.
 */
#include "engine/Routine.h"

#include <exception>

#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

// Rethrows to learn the exception's type. Returning normally lets the coroutine reach its final
// suspend point, so a failure ends this routine without spreading to its resumer.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("routine failed: ") + e.what());
    } catch (...) {
        Log::error("routine failed with an unknown exception");
    }
}

namespace detail {
void WaitAwaiter::await_suspend(Routine::Handle h) {
    auto& promise = h.promise();
    World* world = promise.world;
    RoutineWait w = std::move(wait);
    if (world) {
        const Time& t = world->time();
        w.frame = t.frameCount;
        // The wait counts from the co_await: 0.5 seconds begun at time 10 gives target 10.5.
        if (w.kind == WaitKind::GameSeconds) w.target = t.time + w.target;
        if (w.kind == WaitKind::RealSeconds) w.target = t.realtimeSinceStartup + w.target;
        // Here target is a flag, not a time: 1 when the wait began within the end-of-frame phase.
        if (w.kind == WaitKind::EndOfFrame) w.target = world->inEndOfFramePhase() ? 1 : 0;
    }
    promise.wait = std::move(w);
}
}  // namespace detail

detail::WaitAwaiter seconds(double gameSeconds) {
    return {RoutineWait{WaitKind::GameSeconds, gameSeconds}};
}
detail::WaitAwaiter realSeconds(double s) {
    return {RoutineWait{WaitKind::RealSeconds, s}};
}
detail::WaitAwaiter nextFrame() {
    return {RoutineWait{WaitKind::NextFrame}};
}
detail::WaitAwaiter endOfFrame() {
    return {RoutineWait{WaitKind::EndOfFrame}};
}
detail::WaitAwaiter until(std::function<bool()> predicate) {
    RoutineWait w{WaitKind::Until};
    w.predicate = std::move(predicate);
    return {std::move(w)};
}
detail::WaitAwaiter waitSignal(std::shared_ptr<bool> signal) {
    RoutineWait w{WaitKind::Signal};
    w.signal = std::move(signal);
    return {std::move(w)};
}

}  // namespace engine
