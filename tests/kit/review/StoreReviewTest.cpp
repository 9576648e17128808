/*
 * Runs the store review flow against the simulated review service, from the request through the
 * launch to the completion callback. The table covers success, a failure at either stage and no
 * service at all, and checks the log lines and that the callback runs once in every row. The
 * remaining tests hold the dialog open and use the same review information twice.
 */
#include <gtest/gtest.h>

#include "engine/core/Routine.h"
#include "kit/review/StoreReview.h"
#include "kit/sdk/ReviewSdk.h"
#include "support/EngineFixture.h"

using namespace Vexlo::HyperCasual;

namespace {

// Gives the review routine an object to run on.
class Runner : public engine::Behaviour {};

struct ReviewCase {
  const char* name;
  // The three flags after installed matter only when it is true, since no simulated service is
  // created otherwise.
  bool installed, requestFails, launchFails, showDialog;
  bool dialog;
  const char* errorLine;  // null: no error line
  const char* endLine;    // null: the flow ends before the launch
};

class StoreReviewTable : public testsupport::EngineTest, public ::testing::WithParamInterface<ReviewCase> {};

TEST_P(StoreReviewTable, RunsTheFlowToItsEndAndLogsEachStep) {
  const ReviewCase& c = GetParam();
  // Stays null when no service is installed; the dialog count at the end is then skipped.
  InAppReviewSdk* sdk = nullptr;
  if (c.installed) {
    ReviewSimulationSettings s;
    s.requestFails = c.requestFails;
    s.launchFails = c.launchFails;
    s.showDialog = c.showDialog;
    sdk = &engine().AddSystem<InAppReviewSdk>(s, true);
  }
  auto& runner = scene().CreateGameObject("runner").AddComponent<Runner>();
  int completed = 0;
  auto handle = StoreReview::RequestReview(runner, [&] { ++completed; });
  // Bounded, so a flow that hangs fails the next check instead of blocking the run.
  for (int i = 0; i < 600 && handle.IsRunning(); ++i) Frames(1);

  EXPECT_FALSE(handle.IsRunning());
  EXPECT_EQ(completed, 1) << "the caller goes on whatever the service answered";
  EXPECT_TRUE(Logged("CoAndroidReview: RequestReviewFlow"));
  // The launch line must appear exactly in the rows that have an end line: a failed request may
  // not go on to the launch.
  EXPECT_EQ(Logged("CoAndroidReview: LaunchReviewFlow"), c.endLine != nullptr);
  if (c.errorLine) {
    EXPECT_TRUE(Logged(c.errorLine));
    // Exactly one error line, so a failure is neither swallowed nor reported twice.
    EXPECT_EQ(CountLines(engine::LogLevel::Error), 1);
  } else {
    EXPECT_EQ(CountLines(engine::LogLevel::Error), 0);
  }
  if (c.endLine) {
    EXPECT_TRUE(Logged(c.endLine));
  }
  if (sdk) {
    EXPECT_EQ(sdk->dialogsShown(), c.dialog ? 1 : 0);
  }
}

// A failed request leaves no end line, while a failed launch logs both its error and an end line
// carrying the same code.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreReviewTable,
    ::testing::Values(
        ReviewCase{"DialogShownAndClosed", true, false, false, true, true, nullptr, "CoAndroidReview end : NoError"},
        ReviewCase{"ServiceShowsNoDialog", true, false, false, false, false, nullptr, "CoAndroidReview end : NoError"},
        ReviewCase{"RequestFails", true, true, false, true, false, "RequestReviewFlow failed: ErrorRequestingFlow",
                   nullptr},
        ReviewCase{"LaunchFails", true, false, true, true, false, "LaunchReviewFlow failed: ErrorLaunchingFlow",
                   "CoAndroidReview end : ErrorLaunchingFlow"},
        ReviewCase{"NoReviewService", false, false, false, true, false, "RequestReviewFlow failed: PlayStoreNotFound",
                   nullptr}),
    [](const auto& info) { return info.param.name; });

class StoreReviewTest : public testsupport::EngineTest {};

TEST_F(StoreReviewTest, TheFlowWaitsWhileTheDialogIsOpen) {
  ReviewSimulationSettings s;
  s.autoClose = 0;  // nobody closes it but the test
  auto& sdk = engine().AddSystem<InAppReviewSdk>(s, true);
  auto& runner = scene().CreateGameObject("runner").AddComponent<Runner>();
  bool done = false;
  StoreReview::RequestReview(runner, [&] { done = true; });
  // Five seconds at 60 frames each, to show that the flow has no timeout of its own within that
  // time.
  Frames(300);
  EXPECT_TRUE(sdk.dialogShown());
  EXPECT_FALSE(done);
  sdk.UserRate(5);
  // The rating closes the dialog; the frames after it let the waiting routine notice and call
  // back.
  Frames(2);
  EXPECT_TRUE(done);
  EXPECT_EQ(sdk.lastRating(), 5);
}

TEST_F(StoreReviewTest, ReviewInformationServesOneLaunchOnly) {
  auto& sdk = engine().AddSystem<InAppReviewSdk>(ReviewSimulationSettings{}, true);
  auto request = sdk.RequestReviewFlow();
  // The request takes time to answer, and its result may be used only once it is done.
  Frames(60);
  ASSERT_TRUE(request->IsDone());
  auto first = sdk.LaunchReviewFlow(request->GetResult());
  // The first launch has used up the information, so this one fails with InvalidRequest within a
  // frame and does not disturb the dialog already open.
  auto second = sdk.LaunchReviewFlow(request->GetResult());
  Frames(1);
  EXPECT_TRUE(second->IsDone());
  EXPECT_EQ(second->Error(), ReviewErrorCode::InvalidRequest);
  EXPECT_FALSE(first->IsDone()) << "the first launch still shows its dialog";
}

}  // namespace
