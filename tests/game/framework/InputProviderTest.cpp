#include "engine/render/Camera.h"
#include "kit/ads/AdService.h"
#include "kit/sdk/AdMediationSdk.h"
#include "kit/system/SystemService.h"
#include "support/GameFixture.h"

namespace game {

namespace gametest {
namespace {

/// The pointer phases as the game's readers see them, one frame after the pointer did it.
class InputProviderTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    StartPlaying();
    Frames(2);
    ASSERT_EQ(input().inputType(), InputType::NoInput);
  }
  /// Phases reported after each of the frames, with `script(i)` queued before frame i.
  std::vector<InputType> Phases(int frames, const std::function<void(int)>& script) {
    std::vector<InputType> out;
    for (int i = 0; i < frames; ++i) {
      script(i);
      Frames(1);
      out.push_back(input().inputType());
    }
    return out;
  }
};

using I = InputProvider::InputType;

TEST_F(InputProviderTest, AOneFramePressIsADownThenAnUp) {
  auto phases = Phases(3, [](int i) {
    if (i == 0) Press({600, 1000});
    if (i == 1) Release();
  });
  EXPECT_EQ(phases, (std::vector<I>{I::MouseDown, I::MouseUp, I::NoInput}));
}

TEST_F(InputProviderTest, AMouseClickWithinOneFrameIsAnUpAtOnce) {
  auto phases = Phases(2, [](int i) {
    if (i == 0) {
      engine::Input::Queue(engine::InputEvent::MousePress({600, 1000}));
      engine::Input::Queue(engine::InputEvent::MouseRelease());
    }
  });
  EXPECT_EQ(phases, (std::vector<I>{I::MouseUp, I::NoInput}));
}

TEST_F(InputProviderTest, AFingerLiftedInItsFirstFrameStillShowsItsDown) {
  // A touch keeps its first frame to itself, so the press is never lost.
  auto phases = Phases(3, [](int i) {
    if (i == 0) {
      Press({600, 1000});
      Release();
    }
  });
  EXPECT_EQ(phases, (std::vector<I>{I::MouseDown, I::MouseUp, I::NoInput}));
}

TEST_F(InputProviderTest, AHeldPointerIsHeldFromTheSecondFrame) {
  auto phases = Phases(5, [](int i) {
    if (i == 0) Press({600, 1000});
    if (i == 3) Release();
  });
  EXPECT_EQ(phases, (std::vector<I>{I::MouseDown, I::MouseHold, I::MouseHold, I::MouseUp, I::NoInput}));
}

/// Runs a check in the frame, after the game's update and before the camera follows anything.
class InFrame : public engine::Behaviour {
 public:
  std::function<void()> check;
  void Update() override {
    if (check) check();
  }
};

TEST_F(InputProviderTest, TheWorldPositionIsThePointersPointOnThePlaneZZeroAndOutlivesTheRelease) {
  engine::Vector2 screen{600, 1000};
  std::vector<engine::Vector3> seen;  // (back on the screen x, y; world z)
  scene().CreateGameObject("Probe").AddComponent<InFrame>().check = [&] {
    engine::Camera* camera = engine::Camera::main();
    engine::Vector3 world = input().worldInputPosition();
    engine::Vector3 back = camera->WorldToScreenPoint(world);
    seen.push_back({back.x, back.y, world.z});
  };
  Press(screen);
  Frames(1);
  screen = {300, 1400};
  Move(screen);
  Frames(1);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen[0].x, 600, 0.5);
  EXPECT_NEAR(seen[0].y, 1000, 0.5);
  EXPECT_NEAR(seen[1].x, 300, 0.5);
  EXPECT_NEAR(seen[1].y, 1400, 0.5);
  for (auto& s : seen) EXPECT_NEAR(s.z, 0, 1e-3);

  engine::Vector3 held = input().worldInputPosition();
  Release();
  Frames(3);
  EXPECT_EQ(input().worldInputPosition(), held);
}

TEST_F(InputProviderTest, NothingIsReportedWhileTheLevelIsOver) {
  auto flags = HandDrivenFlags(1, 1);
  player().ForceChangeState(PlayerState::Idle);
  flags.first[0]->done = true;
  Frames(1);
  ASSERT_EQ(gm().gameState(), State::Complete);
  engine::Vector3 before = input().worldInputPosition();
  Press({700, 700});
  Frames(30);
  EXPECT_EQ(input().inputType(), I::NoInput);
  EXPECT_EQ(input().worldInputPosition(), before);

  // Held through the level change: a hold as soon as the next level plays.
  ASSERT_GT(RunUntil([] { return LevelStarted() && levels().pureLevelIndex() == 1; }, 600), 0);
  Frames(1);
  ASSERT_EQ(gm().gameState(), State::Playing);
  EXPECT_EQ(input().inputType(), I::MouseHold);
  Release();
}

TEST_F(InputProviderTest, AFullScreenAdTakesTheTouchesOnIt) {
  Vexlo::HyperCasual::AdService& ads = *gm().systemService->adService;
  ASSERT_GT(RunUntil([&] { return ads.InterstitialReady() && ads.sdk; }, 3600), 0) << "no interstitial loaded";
  Press({600, 1000});
  Frames(2);
  ASSERT_EQ(input().inputType(), I::MouseHold);
  // An ad that comes up under a held finger ends the hold.
  ads.StartRoutine(ads.CoShowInterstitial("test"));
  Frames(2);
  ASSERT_TRUE(ads.Playing());
  EXPECT_EQ(input().inputType(), I::NoInput);
  Release();
  Frames(1);

  // Below the ad's picture, which would take a tap as a click on the ad.
  auto phases = Phases(20, [](int i) {
    if (i == 0) Press({540, 250});
    if (i == 5) Release();
    if (i == 10) Press({540, 250});
  });
  for (I phase : phases) EXPECT_TRUE(phase == I::NoInput || phase == I::MouseUp) << static_cast<int>(phase);

  // The ad goes away under the finger (headless, the simulated user closes
  // it): the press stays the ad's until it is lifted.
  ASSERT_TRUE(ads.Playing());
  ASSERT_GT(RunUntil([&] { return !ads.Playing(); }, 3600), 0);
  Frames(5);
  EXPECT_NE(input().inputType(), I::MouseHold);
  Release();
  Frames(2);
  Press({540, 1000});
  Frames(1);
  EXPECT_EQ(input().inputType(), I::MouseDown);
  Release();
}

}  // namespace
}  // namespace gametest

}  // namespace game
