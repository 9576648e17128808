/*
 * Runs nested coroutines as one routine. The outermost promise, the root, holds the current wait
 * and the innermost handle, so Resume on the root continues the right frame. Awaiting a child
 * moves that handle inward, and finishing moves it back out.
 */
#include "engine/core/Routine.h"

#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

namespace engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
  auto& promise = finished.promise();
  promise.finished = true;
  if (promise.parent) {
    // If A awaits B and B awaits C, C's end makes B current on A and continues B within the same
    // Resume.
    promise.root->current = promise.parent;
    return promise.parent;
  }
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  auto& childPromise = child.promise();
  childPromise.parent = parent;
  childPromise.root = parent.promise().root;
  childPromise.root->current = child;
  return child;
}

void Routine::ChildAwaiter::await_resume() {
  // Rethrown inside the parent, which may catch it; otherwise it moves up to the root's promise.
  if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
}

bool Routine::Resume() {
  if (!handle_ || handle_.promise().finished) return false;
  auto& root = handle_.promise();
  root.wait = {};
  Handle target = root.current ? root.current : handle_;
  target.resume();
  return !root.finished;
}

std::exception_ptr Routine::TakeException() {
  if (!handle_) return {};
  return std::exchange(handle_.promise().exception, {});
}

namespace {
using Awaiter = RoutineWaitAwaiter<std::function<void(RoutineWait&)>>;
}

Awaiter NextFrame() { return WaitFrames(1); }

Awaiter WaitFrames(int frames) {
  return Awaiter{[frames](RoutineWait& w) {
    w.kind = RoutineWait::Kind::Frames;
    // Due tests frameCount > frame: WaitFrames(3) at frame 10 stores 12 and resumes at 13. Counts
    // below 1 act as 1.
    w.frame = Time::frameCount() + (frames < 1 ? 1 : frames) - 1;
  }};
}

Awaiter WaitSeconds(double seconds) {
  return Awaiter{[seconds](RoutineWait& w) {
    w.kind = RoutineWait::Kind::ScaledSeconds;
    w.until = Time::time() + seconds;
    // Even a zero or negative delay waits for the next frame.
    w.frame = Time::frameCount();
  }};
}

Awaiter WaitSecondsRealtime(double seconds) {
  return Awaiter{[seconds](RoutineWait& w) {
    w.kind = RoutineWait::Kind::UnscaledSeconds;
    w.until = Time::unscaledTime() + seconds;
    w.frame = Time::frameCount();
  }};
}

Awaiter WaitUntil(std::function<bool()> condition) {
  return Awaiter{[condition = std::move(condition)](RoutineWait& w) {
    w.kind = RoutineWait::Kind::Until;
    w.condition = condition;
    w.frame = Time::frameCount();
  }};
}

Awaiter WaitWhile(std::function<bool()> condition) {
  return WaitUntil([condition = std::move(condition)] { return !condition(); });
}

}  // namespace engine
