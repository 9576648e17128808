#include "kit/ads/AdService.h"
#include "kit/sdk/AdMediationOverlay.h"
#include "kit/sdk/AdMediationSdk.h"
#include "support/GameFixture.h"

namespace game {

namespace gametest {
namespace {

using Vexlo::HyperCasual::AdMediationOverlay;
using Vexlo::HyperCasual::AdMediationSdk;

class LevelBreakAdTest : public GameTest {
 protected:
  /// A press and release where a finger would put it.
  void Tap(engine::Vector2 at) {
    Press(at);
    Frames(1);
    Release();
    Frames(1);
  }
  static AdMediationSdk& Sdk() { return *AdMediationSdk::Find(); }
  AdMediationOverlay& Overlay() { return *scene().FindObjectOfType<AdMediationOverlay>(); }
};

// An interstitial due at a level's end covers the change: the next level is
// built once the ad is closed, and in strengthen mode waits for a tap of its
// own, not the one that closed the ad. The kit's escape from a stuck ad lies
// under a live ad, as under an ad's own view on a phone.
TEST_F(LevelBreakAdTest, TheNextLevelWaitsUnderTheAdAndForATapOfItsOwn) {
  for (auto [table, strengthen] : {std::pair{"25", true}, std::pair{"HoldAndDrag", false}}) {
    SCOPED_TRACE(table);
    Run run;
    run.levelTable = table;
    run.beforeFirstFrame = [] { Sdk().settings().autoClose = 0; };
    Start(run);
    ASSERT_GT(RunUntil([] { return LevelStarted() && gm().gameState() != State::ChangeLevel; }), 0);
    if (strengthen) Tap({540, 1100});
    ASSERT_EQ(gm().gameState(), State::Playing);
    auto& ads = *gm().systemService->adService;
    ASSERT_GT(RunUntil([&] { return ads.InterstitialReady(); }, 600), 0) << "no interstitial loaded";

    gm().systemService->interstitialTimer = GameManager::InterstitialInterval();
    const engine::ObjectId cleared = levels().currentLevel()->gameObject().GetInstanceID();
    auto flags = HandDrivenFlags(1, 0);
    player().ForceChangeState(PlayerState::Idle);
    flags.first[0]->done = true;
    ASSERT_GT(RunUntil([] { return Sdk().shownAd().has_value(); }, 600), 0) << "no ad at the level's end";

    // Well past the wait after which the kit offers its escape.
    Frames(static_cast<int>(ads.emergencyNextButtonWaitTime * 60) + 60);
    ASSERT_TRUE(ads.AnyVisible());
    Tap(ScreenCentre(*ads.emergencyNextButton->transform().GetChild(0).gameObject().GetComponent<engine::RectTransform>()));
    EXPECT_TRUE(Sdk().shownAd().has_value());
    EXPECT_TRUE(ads.Playing()) << "a tap on a live ad is the ad's";
    EXPECT_EQ(gm().gameState(), State::ChangeLevel);
    EXPECT_EQ(levels().currentLevel()->gameObject().GetInstanceID(), cleared) << "the next level came under the ad";

    ASSERT_TRUE(Overlay().closeButton && Overlay().closeButton->gameObject().activeInHierarchy());
    Tap(ScreenCentre(*Overlay().closeButton));
    EXPECT_FALSE(Sdk().shownAd().has_value());
    ASSERT_GT(RunUntil([] { return LevelStarted() && gm().gameState() != State::ChangeLevel; }, 120), 0);
    EXPECT_NE(levels().currentLevel()->gameObject().GetInstanceID(), cleared);
    EXPECT_FALSE(ads.AnyVisible());
    if (strengthen) {
      Frames(60);
      EXPECT_EQ(gm().gameState(), State::Pause) << "the tap that closed the ad started the level";
      Tap({540, 1100});
    }
    EXPECT_EQ(gm().gameState(), State::Playing);
    Stop();
    lines.clear();
  }
}

}  // namespace
}  // namespace gametest

}  // namespace game
