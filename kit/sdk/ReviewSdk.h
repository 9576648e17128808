#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Options.h"
#include "engine/core/Reflection.h"

namespace Vexlo::HyperCasual {

class ReviewDialog;

/// How the simulated in-app review service behaves.
struct ReviewSimulationSettings {
  /// The request step answers with an error.
  bool requestFails = false;
  /// The launch step answers with an error.
  bool launchFails = false;
  /// Seconds the request step takes.
  float requestSeconds = 0.3f;
  /// Whether the service shows its dialog at all (the real one decides by its
  /// own quota); when not, the launch ends at once without one.
  bool showDialog = true;
  /// Seconds after which a simulated user closes the dialog.
  float dialogSeconds = 2.0f;
  /// Whether that simulated user acts: -1 in headless runs only, 0 never, 1 always.
  int autoClose = -1;
  REFLECT(requestFails, launchFails, requestSeconds, showDialog, dialogSeconds, autoClose)
};

void AddReviewOptions(engine::OptionList& options, ReviewSimulationSettings& settings);

/// The review service's answers.
enum class ReviewErrorCode { NoError, PlayStoreNotFound, ErrorRequestingFlow, ErrorLaunchingFlow, InvalidRequest };
std::string_view ReviewErrorName(ReviewErrorCode code);

/// What a successful request hands to the launch.
struct PlayReviewInfo {
  int requestId = 0;
};

/// An asynchronous answer of the review service.
template <class T>
class ReviewAsyncOperation {
 public:
  bool IsDone() const { return done_; }
  ReviewErrorCode Error() const { return error_; }
  const T& GetResult() const { return result_; }

  void Complete(ReviewErrorCode error, T result = {}) {
    error_ = error;
    result_ = std::move(result);
    done_ = true;
  }

 private:
  bool done_ = false;
  ReviewErrorCode error_ = ReviewErrorCode::NoError;
  T result_{};
};
struct ReviewLaunchResult {};

/// Stand-in for the phone's in-app review service: a request step, then a
/// launch step that shows a small rating dialog (drawn by the review
/// overlay) until the user closes it. Answers arrive at frame starts.
class InAppReviewSdk : public engine::EngineSystem {
 public:
  explicit InAppReviewSdk(ReviewSimulationSettings settings = {}, bool headless = true);
  static InAppReviewSdk* Find();

  std::shared_ptr<ReviewAsyncOperation<PlayReviewInfo>> RequestReviewFlow();
  std::shared_ptr<ReviewAsyncOperation<ReviewLaunchResult>> LaunchReviewFlow(const PlayReviewInfo& info);

  ReviewSimulationSettings& settings() { return settings_; }
  void Advance(double seconds);

  /// The dialog is on screen.
  bool dialogShown() const { return static_cast<bool>(dialog_); }
  /// Seconds the dialog has been shown.
  double dialogElapsed() const { return dialogElapsed_; }
  /// The user rates (1 to 5 stars) or closes the dialog; both end the launch.
  void UserRate(int stars);
  void UserClose();
  int lastRating() const { return lastRating_; }
  int dialogsShown() const { return dialogsShown_; }
  bool simulatedUser() const;

  const char* systemName() const override { return "InAppReviewSdk"; }
  int order() const override { return -890; }
  void OnFrameStart() override;
  /// Keeps the dialog on screen in step (made on first need).
  void OnLateUpdate() override;
  void OnShutdown() override;

 private:
  struct PendingRequest {
    std::shared_ptr<ReviewAsyncOperation<PlayReviewInfo>> op;
    double left;
    int id;
  };
  void CloseDialog(int stars);

  ReviewSimulationSettings settings_;
  bool headless_;
  std::vector<PendingRequest> requests_;
  std::vector<int> issued_;
  std::shared_ptr<ReviewAsyncOperation<ReviewLaunchResult>> dialog_;
  std::vector<std::shared_ptr<ReviewAsyncOperation<ReviewLaunchResult>>> dueLaunches_;
  std::vector<ReviewErrorCode> dueLaunchErrors_;
  double dialogElapsed_ = 0;
  int nextId_ = 0;
  int lastRating_ = 0;
  int dialogsShown_ = 0;
  engine::Ref<ReviewDialog> view_;
  bool viewMissing_ = false;
};

/// The platform's review manager: forwards to the running review service, or
/// answers PlayStoreNotFound where the device has none.
class ReviewManager {
 public:
  std::shared_ptr<ReviewAsyncOperation<PlayReviewInfo>> RequestReviewFlow();
  std::shared_ptr<ReviewAsyncOperation<ReviewLaunchResult>> LaunchReviewFlow(const PlayReviewInfo& info);
};

}  // namespace Vexlo::HyperCasual
