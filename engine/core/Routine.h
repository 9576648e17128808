#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Behaviour;

/// What a suspended routine waits for before the scheduler resumes it.
struct RoutineWait {
  enum class Kind { None, Frames, ScaledSeconds, UnscaledSeconds, Until };
  Kind kind = Kind::None;
  long long frame = 0;  // resume once the frame count has passed this
  double until = 0;     // resume once the clock reaches this
  std::function<bool()> condition;
};

/// A routine: a coroutine that runs across frames. `co_await` one of the waits
/// below, or another Routine to run it to its end first.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle finished) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }

    promise_type* root = this;
    Handle parent;
    Handle current;  // on the root: the innermost routine, the one to resume
    RoutineWait wait;
    std::exception_ptr exception;
    bool finished = false;
  };

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool finished() const { return !handle_ || handle_.promise().finished; }

  /// Awaiting a routine starts it inside the awaiting one and resumes the
  /// awaiting one when it ends; its exception propagates to the awaiter.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume();
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{handle_}; }

  // Used by the scheduler.
  Handle handle() const { return handle_; }
  /// Runs until the next wait; returns false when the routine has ended.
  bool Resume();
  std::exception_ptr TakeException();
  const RoutineWait& wait() const { return handle_.promise().wait; }

 private:
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

/// Suspends until the scheduler's wait is set from the awaiter.
template <class Setup>
struct RoutineWaitAwaiter {
  Setup setup;
  bool await_ready() noexcept { return false; }
  void await_suspend(Routine::Handle h) { setup(h.promise().root->wait); }
  void await_resume() noexcept {}
};

/// Resume in the next frame's routine slot.
RoutineWaitAwaiter<std::function<void(RoutineWait&)>> NextFrame();
/// Resume after this many frames (1 = next frame).
RoutineWaitAwaiter<std::function<void(RoutineWait&)>> WaitFrames(int frames);
/// Resume once this much scaled time has passed.
RoutineWaitAwaiter<std::function<void(RoutineWait&)>> WaitSeconds(double seconds);
/// Resume once this much real (unscaled) time has passed.
RoutineWaitAwaiter<std::function<void(RoutineWait&)>> WaitSecondsRealtime(double seconds);
/// Resume in the first routine slot where the condition holds (checked from the next frame on).
RoutineWaitAwaiter<std::function<void(RoutineWait&)>> WaitUntil(std::function<bool()> condition);
RoutineWaitAwaiter<std::function<void(RoutineWait&)>> WaitWhile(std::function<bool()> condition);

/// A started routine's handle: ask whether it still runs, or stop it.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  bool IsRunning() const;
  void Stop();
  /// A wait that ends when this routine has ended.
  RoutineWaitAwaiter<std::function<void(RoutineWait&)>> WaitForEnd() const;

 private:
  friend class RoutineScheduler;
  struct State;
  explicit RoutineHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::weak_ptr<State> state_;
};

}  // namespace engine
