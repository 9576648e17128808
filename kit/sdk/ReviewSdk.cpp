/*
 * Simulates a store review service in two steps, driven by frame time. A request waits in a queue
 * until Advance has counted down its delay and issues an id. A launch spends that id and either
 * has its answer queued for the next Advance or opens the dialog, whose operation stays pending
 * until CloseDialog completes it. OnLateUpdate creates the dialog's view when first needed and
 * keeps it in step with that state. Callers share the operation object and watch IsDone.
 */
#include "kit/sdk/ReviewSdk.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "kit/sdk/ReviewDialog.h"
#include "engine/core/Time.h"

namespace Vexlo::HyperCasual {

void AddReviewOptions(engine::OptionList& options, ReviewSimulationSettings& s) {
  const char* group = "Store review simulation";
  options.Flag("--review-request-fails", s.requestFails, "The in-app review request step fails").Group(group);
  options.Flag("--review-launch-fails", s.launchFails, "The in-app review launch step fails").Group(group);
  options.Value("--review-show-dialog", s.showDialog, "Whether the review service shows its dialog (true/false)")
      .Group(group);
  options.Value("--review-dialog-seconds", s.dialogSeconds, "Seconds before a simulated user closes the dialog")
      .Check(engine::OptionCheck::FiniteIn(0, 3600)).Group(group);
}

std::string_view ReviewErrorName(ReviewErrorCode code) {
  switch (code) {
    case ReviewErrorCode::NoError: return "NoError";
    case ReviewErrorCode::PlayStoreNotFound: return "PlayStoreNotFound";
    case ReviewErrorCode::ErrorRequestingFlow: return "ErrorRequestingFlow";
    case ReviewErrorCode::ErrorLaunchingFlow: return "ErrorLaunchingFlow";
    case ReviewErrorCode::InvalidRequest: return "InvalidRequest";
  }
  return "Unknown";
}

InAppReviewSdk::InAppReviewSdk(ReviewSimulationSettings settings, bool headless)
    : settings_(std::move(settings)), headless_(headless) {}

InAppReviewSdk* InAppReviewSdk::Find() {
  auto* engine = engine::Engine::TryInstance();
  return engine ? engine->GetSystem<InAppReviewSdk>() : nullptr;
}

bool InAppReviewSdk::simulatedUser() const { return settings_.autoClose == 1 || (settings_.autoClose == -1 && headless_); }

std::shared_ptr<ReviewAsyncOperation<PlayReviewInfo>> InAppReviewSdk::RequestReviewFlow() {
  auto op = std::make_shared<ReviewAsyncOperation<PlayReviewInfo>>();
  // Ids start at 1, so a default PlayReviewInfo with id 0 never matches an issued one.
  requests_.push_back({op, settings_.requestSeconds, ++nextId_});
  return op;
}

std::shared_ptr<ReviewAsyncOperation<ReviewLaunchResult>> InAppReviewSdk::LaunchReviewFlow(const PlayReviewInfo& info) {
  auto op = std::make_shared<ReviewAsyncOperation<ReviewLaunchResult>>();
  // Queues operation and error at the same index of two parallel lists. Completion waits for
  // Advance, so a caller doesn't receive an operation that is already done.
  auto answer = [&](ReviewErrorCode error) {
    dueLaunches_.push_back(op);
    dueLaunchErrors_.push_back(error);
  };
  // Review information is good for one launch only.
  auto issued = std::find(issued_.begin(), issued_.end(), info.requestId);
  if (issued == issued_.end()) {
    answer(ReviewErrorCode::InvalidRequest);
  } else if (settings_.launchFails) {
    issued_.erase(issued);
    answer(ReviewErrorCode::ErrorLaunchingFlow);
  } else if (!settings_.showDialog || dialog_) {
    // Also reached while another launch has the dialog open: this one ends without error and the
    // first keeps the dialog.
    issued_.erase(issued);
    answer(ReviewErrorCode::NoError);
  } else {
    issued_.erase(issued);
    dialog_ = op;
    dialogElapsed_ = 0;
    ++dialogsShown_;
    engine::Log::Info("InAppReviewSdk: showing the rating dialog");
  }
  return op;
}

void InAppReviewSdk::CloseDialog(int stars) {
  // With no dialog open, a late click changes nothing, and the last rating stands.
  if (!dialog_) return;
  lastRating_ = stars;
  dialog_->Complete(ReviewErrorCode::NoError);
  dialog_.reset();
}

// Clamping keeps 0 reserved for closing without a rating: 0 becomes 1 and 9 becomes 5.
void InAppReviewSdk::UserRate(int stars) { CloseDialog(std::clamp(stars, 1, 5)); }
void InAppReviewSdk::UserClose() { CloseDialog(0); }

void InAppReviewSdk::Advance(double seconds) {
  for (std::size_t i = 0; i < dueLaunches_.size(); ++i) dueLaunches_[i]->Complete(dueLaunchErrors_[i]);
  dueLaunches_.clear();
  dueLaunchErrors_.clear();

  for (auto& r : requests_) {
    // With 0.3 seconds left and frames of 0.25, the first pass leaves 0.05 and the second goes
    // below zero and answers.
    r.left -= seconds;
    if (r.left > 0) continue;
    if (settings_.requestFails) {
      r.op->Complete(ReviewErrorCode::ErrorRequestingFlow);
    } else {
      issued_.push_back(r.id);
      r.op->Complete(ReviewErrorCode::NoError, PlayReviewInfo{r.id});
    }
  }
  // Removal waits until the loop has ended, since erasing inside it would invalidate the
  // iteration.
  std::erase_if(requests_, [](const PendingRequest& r) { return r.op->IsDone(); });

  if (dialog_) {
    dialogElapsed_ += seconds;
    if (simulatedUser() && dialogElapsed_ >= settings_.dialogSeconds) UserClose();
  }
}

void InAppReviewSdk::OnFrameStart() { Advance(engine::Time::unscaledDeltaTime()); }

void InAppReviewSdk::OnLateUpdate() {
  // The missing flag stops a failed template from being instantiated, and its error logged, again
  // on each frame.
  if (!view_ && dialog_ && !viewMissing_) {
    auto* engine = engine::Engine::TryInstance();
    if (!engine) return;
    auto result = engine::Instantiate(engine->scene(), ReviewDialog::kTemplate);
    ReviewDialog* view = result.root ? result.root->GetComponent<ReviewDialog>() : nullptr;
    if (!view) {
      engine::Log::Error(std::string("InAppReviewSdk: no dialog template at ") + ReviewDialog::kTemplate);
      viewMissing_ = true;
      // An instance without the expected component is removed so that it doesn't linger in the
      // scene.
      if (result.root) engine->scene().Destroy(*result.root);
      return;
    }
    view->Bind(*this);
    view_ = engine::Ref<ReviewDialog>(*view);
  }
  // Runs after the dialog has closed too, which is what hides the panel.
  if (auto* view = view_.Get()) view->Sync(*this);
}

void InAppReviewSdk::OnShutdown() { view_.Reset(); }

std::shared_ptr<ReviewAsyncOperation<PlayReviewInfo>> ReviewManager::RequestReviewFlow() {
  if (auto* sdk = InAppReviewSdk::Find()) return sdk->RequestReviewFlow();
  // Without a service no Advance would finish the operation, so it is completed before it is
  // returned.
  auto op = std::make_shared<ReviewAsyncOperation<PlayReviewInfo>>();
  op->Complete(ReviewErrorCode::PlayStoreNotFound);
  return op;
}

std::shared_ptr<ReviewAsyncOperation<ReviewLaunchResult>> ReviewManager::LaunchReviewFlow(const PlayReviewInfo& info) {
  if (auto* sdk = InAppReviewSdk::Find()) return sdk->LaunchReviewFlow(info);
  auto op = std::make_shared<ReviewAsyncOperation<ReviewLaunchResult>>();
  op->Complete(ReviewErrorCode::PlayStoreNotFound);
  return op;
}

}  // namespace Vexlo::HyperCasual
