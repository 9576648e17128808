#pragma once
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Behaviour;

struct RoutineHandle::State {
  Routine routine;
  Ref<Behaviour> owner;
  bool stopped = false;
};

/// Owns every started routine and resumes each in the frame's routine slot
/// once its wait is over. A routine whose owner is gone or inactive is dropped.
class RoutineScheduler {
 public:
  RoutineHandle Start(Behaviour& owner, Routine routine);
  void Stop(const RoutineHandle& handle);
  void StopAllOf(const Behaviour& owner);
  /// The routine slot of the frame.
  void Tick();
  std::size_t runningCount() const { return routines_.size(); }
  void Clear() { routines_.clear(); }

 private:
  static bool Due(const RoutineWait& wait);
  /// Runs one step behind the error boundary; false when the routine has ended.
  bool Step(RoutineHandle::State& state);
  std::vector<std::shared_ptr<RoutineHandle::State>> routines_;
};

}  // namespace engine
