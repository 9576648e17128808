/*
 * Runs routines on behalf of behaviours. Start takes the first step at once and lists the routine
 * only if it is still alive; Tick then resumes the listed ones whose wait is due. Stopping merely
 * sets a flag, so a routine can stop itself while its coroutine is running, and Tick erases it at
 * the end. Handles hold weak pointers and read an expired state as ended.
 */
#include "engine/core/RoutineScheduler.h"

#include "engine/core/Component.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

bool RoutineHandle::IsRunning() const {
  auto state = state_.lock();
  return state && !state->stopped && !state->routine.finished();
}

void RoutineHandle::Stop() {
  if (auto state = state_.lock()) state->stopped = true;
}

RoutineWaitAwaiter<std::function<void(RoutineWait&)>> RoutineHandle::WaitForEnd() const {
  auto weak = state_;
  return WaitUntil([weak] { return !RoutineHandle(weak.lock()).IsRunning(); });
}

bool RoutineScheduler::Step(RoutineHandle::State& state) {
  bool alive = false;
  Behaviour* owner = state.owner.Get();
  bool ok = Guarded(owner, "routine", [&] {
    alive = state.routine.Resume();
    // The coroutine stores its exception in the promise instead of letting it leave Resume;
    // rethrowing here brings it to the boundary with its owner.
    if (auto error = state.routine.TakeException()) std::rethrow_exception(error);
  });
  return ok && alive;
}

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine routine) {
  auto state = std::make_shared<RoutineHandle::State>();
  state->routine = std::move(routine);
  state->owner = Ref<Behaviour>(&owner);
  if (!state->routine.valid()) return {};
  if (!Step(*state)) {
    state->stopped = true;
    // Nothing else owns this state, so it expires on return and the handle reports not running.
    return RoutineHandle(state);
  }
  routines_.push_back(state);
  return RoutineHandle(state);
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
  if (auto state = handle.state_.lock()) state->stopped = true;
}

void RoutineScheduler::StopAllOf(const Behaviour& owner) {
  for (auto& state : routines_) {
    if (state->owner.Get() == &owner) state->stopped = true;
  }
}

bool RoutineScheduler::Due(const RoutineWait& wait) {
  switch (wait.kind) {
    case RoutineWait::Kind::None: return true;
    case RoutineWait::Kind::Frames: return Time::frameCount() > wait.frame;
    // Clocks are sums of frame times; a tolerance keeps 30 frames of 1/60 s equal to 0.5 s.
    case RoutineWait::Kind::ScaledSeconds:
      return Time::frameCount() > wait.frame && Time::time() + 1e-9 >= wait.until;
    case RoutineWait::Kind::UnscaledSeconds:
      return Time::frameCount() > wait.frame && Time::unscaledTime() + 1e-9 >= wait.until;
    // The frame test comes first, so the condition is not called in the frame that set it. An
    // empty condition counts as met.
    case RoutineWait::Kind::Until: return Time::frameCount() > wait.frame && (!wait.condition || wait.condition());
  }
  return true;
}

void RoutineScheduler::Tick() {
  // Routines started during this slot already ran their first step.
  std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // The shared copy keeps the state valid if a step starts routines and the vector reallocates.
    auto state = routines_[i];
    if (state->stopped) continue;
    Behaviour* owner = state->owner.Get();
    // Looks at the object's activity, not at the behaviour's enabled flag.
    if (!owner || !owner->gameObject().activeInHierarchy()) {
      state->stopped = true;
      continue;
    }
    bool due = false;
    // Due may call a user's condition; if that fails, the routine is stopped.
    if (!Guarded(owner, "routine wait", [&] { due = Due(state->routine.wait()); })) {
      state->stopped = true;
      continue;
    }
    if (!due) continue;
    if (!Step(*state)) state->stopped = true;
  }
  std::erase_if(routines_, [](auto& state) { return state->stopped || state->routine.finished(); });
}

}  // namespace engine
