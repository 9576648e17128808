#pragma once
#include <functional>

#include "engine/core/Routine.h"

namespace engine {
class Behaviour;
class RoutineHandle;
}  // namespace engine

namespace Vexlo::HyperCasual {

/// Asks the platform's in-app review service for its rating dialog. The
/// service decides by itself whether a dialog is shown; the flow counts as
/// done either way, and its errors are logged, never thrown.
class StoreReview {
 public:
  /// Runs the review flow as a routine of `runner`, then `onComplete` (when given).
  static engine::RoutineHandle RequestReview(engine::Behaviour& runner, std::function<void()> onComplete = {});
  static engine::Routine CoRequestReview();
  static engine::Routine CoRequestReview(std::function<void()> onComplete);

 private:
  static engine::Routine CoRequestReviewImpl();
};

}  // namespace Vexlo::HyperCasual
