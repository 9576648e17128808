/*
 * Drives the review flow in two stages, a request and then a launch with its result, waiting for
 * each to report done. Errors are logged and end the inner routine normally, so the outer routines
 * carry on and onComplete runs after a failure too. Completion therefore says nothing about
 * whether a review was given.
 */
#include "kit/review/StoreReview.h"

#include "engine/core/Component.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/Log.h"
#include "kit/sdk/ReviewSdk.h"

namespace Vexlo::HyperCasual {

engine::RoutineHandle StoreReview::RequestReview(engine::Behaviour& runner, std::function<void()> onComplete) {
  return runner.StartRoutine(CoRequestReview(std::move(onComplete)));
}

engine::Routine StoreReview::CoRequestReview() { co_await CoRequestReviewImpl(); }

engine::Routine StoreReview::CoRequestReview(std::function<void()> onComplete) {
  co_await CoRequestReviewImpl();
  if (onComplete) engine::Guarded(nullptr, "StoreReview.onComplete", onComplete);
}

engine::Routine StoreReview::CoRequestReviewImpl() {
  ReviewManager manager;
  // The conditions below capture this handle by copy, so they do not depend on a reference to the
  // local.
  auto request = manager.RequestReviewFlow();
  // Named conditions: GCC 12 mishandles lambdas built inside a co_await expression.
  std::function<bool()> requestDone = [request] { return request->IsDone(); };
  // An operation that is already done is not waited for, which saves a suspension.
  if (!request->IsDone()) co_await engine::WaitUntil(requestDone);
  engine::Log::Info("CoAndroidReview: RequestReviewFlow");
  if (request->Error() != ReviewErrorCode::NoError) {
    engine::Log::Error("CoAndroidReview: RequestReviewFlow failed: " + std::string(ReviewErrorName(request->Error())));
    // Without a successful request there is no valid result to launch with.
    co_return;
  }

  auto launch = manager.LaunchReviewFlow(request->GetResult());
  engine::Log::Info("CoAndroidReview: LaunchReviewFlow");
  std::function<bool()> launchDone = [launch] { return launch->IsDone(); };
  if (!launch->IsDone()) co_await engine::WaitUntil(launchDone);
  if (launch->Error() != ReviewErrorCode::NoError) {
    engine::Log::Error("CoAndroidReview: LaunchReviewFlow failed: " + std::string(ReviewErrorName(launch->Error())));
  }
  // Also reached when the launch failed; the line then carries the error's name.
  engine::Log::Info("CoAndroidReview end : " + std::string(ReviewErrorName(launch->Error())));
}

}  // namespace Vexlo::HyperCasual
