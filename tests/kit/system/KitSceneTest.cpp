/*
 * Runs the kit inside a test engine and checks how its parts work together: device state, service,
 * ads, connection window and overlay canvas. A test may adjust config first; StartKit then
 * installs the kit, creates the service from its template and steps frames until the start routine
 * is done. From there tests act on buttons, timers or the network state and step more frames to
 * let routines and overlays react. DeviceStatus and AnalyticsSdk hold static state, so the fixture
 * resets them around each test.
 */
#include <gtest/gtest.h>

#include "engine/core/Routine.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "kit/ads/AdService.h"
#include "kit/review/NoConnectionWindow.h"
#include "kit/sdk/AdMediationOverlay.h"
#include "kit/sdk/AdMediationSdk.h"
#include "kit/sdk/AnalyticsSdk.h"
#include "kit/system/DeviceStatus.h"
#include "kit/system/KitInstall.h"
#include "kit/system/SystemService.h"
#include "support/EngineFixture.h"

using namespace Vexlo::HyperCasual;

namespace {

/// The kit as an app installs it: options, stand-ins, and the kit's scene
/// part made from its template.
class KitSceneTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    sdk::AnalyticsSdk::Reset();
    sdk::AnalyticsSdk::settings().dependencyCheckSeconds = 1e9;  // keep events queued
  }
  // The network flag and language outlive the engine instance; without the reset an offline test
  // would leak into the next one.
  void TearDown() override {
    DeviceStatus::Reset();
    sdk::AnalyticsSdk::Reset();
    EngineTest::TearDown();
  }
  SystemService& StartKit() {
    // Short delays keep initialisation and the first ad load within few frames. They must be set
    // before InstallKit receives the configuration.
    config.ads.initializeSeconds = 0.1f;
    config.ads.loadLatencySeconds = 0.2f;
    InstallKit(engine(), config);
    service = InstantiateSystemService(scene());
    EXPECT_TRUE(service);
    service->ManualStart(nullptr, {});
    // The loop is capped at 120 frames, two seconds at 60 per second, so a start routine that
    // hangs cannot hang the test.
    for (int i = 0; i < 120 && !service->startRoutineDone(); ++i) Frames(1);
    return *service;
  }
  engine::Canvas& KitCanvas() { return *service->canvas; }
  // Converts at 60 frames a second; adding 0.5 rounds to the nearest frame instead of cutting off.
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

  // Changes have to be made before StartKit or InstallKit to take effect.
  KitConfig config;
  // Null until StartKit has run, and so is everything reached through it, including KitCanvas.
  SystemService* service = nullptr;
};

TEST_F(KitSceneTest, ConfigSetsTheDeviceAndTheSimulations) {
  config.offline = true;
  config.language = "ja";
  config.ads.fillRate = 0.5f;
  config.review.launchFails = true;
  // The service is not started here: installing alone must already set the device state and create
  // the simulated SDKs.
  InstallKit(engine(), config);
  EXPECT_FALSE(DeviceStatus::IsNetworkReachable());
  EXPECT_EQ(DeviceStatus::Language(), SystemLanguage::Japanese);
  ASSERT_TRUE(AdMediationSdk::Find());
  EXPECT_FLOAT_EQ(AdMediationSdk::Find()->settings().fillRate, 0.5f);
  ASSERT_TRUE(InAppReviewSdk::Find());
  EXPECT_TRUE(InAppReviewSdk::Find()->settings().launchFails);
}

TEST_F(KitSceneTest, F8TogglesTheNetworkInTheWindow) {
  engine::InstallInput(engine(), {});
  InstallKit(engine(), config);
  EXPECT_TRUE(DeviceStatus::IsNetworkReachable());
  engine::Input::Queue(engine::InputEvent::KeyEvent(engine::KeyCode::F8, true));
  // A queued key event takes effect when a frame is stepped, so each press and release gets a
  // frame of its own.
  Frames(1);
  EXPECT_FALSE(DeviceStatus::IsNetworkReachable());
  engine::Input::Queue(engine::InputEvent::KeyEvent(engine::KeyCode::F8, false));
  Frames(1);
  EXPECT_FALSE(DeviceStatus::IsNetworkReachable()) << "only the press toggles";
  engine::Input::Queue(engine::InputEvent::KeyEvent(engine::KeyCode::F8, true));
  Frames(1);
  EXPECT_TRUE(DeviceStatus::IsNetworkReachable());
  EXPECT_TRUE(Logged("DeviceStatus: network on (F8)"));
}

TEST_F(KitSceneTest, TheTemplateWiresTheService) {
  StartKit();
  // Missing references in the template would log during start-up, so a quiet log is part of the
  // check.
  EXPECT_EQ(CountLines(engine::LogLevel::Error), 0);
  EXPECT_EQ(CountLines(engine::LogLevel::Exception), 0);
  EXPECT_TRUE(service->adService);
  EXPECT_TRUE(service->SoundManager());
  EXPECT_TRUE(service->canvas);
  EXPECT_TRUE(service->prevLevelButton);
  EXPECT_TRUE(service->nextLevelButton);
  EXPECT_TRUE(service->adService->emergencyNextButton);
  EXPECT_EQ(service->resolutionSettings.urpAssets.size(), 3u);
  EXPECT_TRUE(service->startRoutineDone());
  EXPECT_TRUE(service->adService->ready);
}

TEST_F(KitSceneTest, TheOverlayCanvasIsOnOnlyWhileAnOverlayShows) {
  StartKit();
  Frames(1);
  EXPECT_FALSE(KitCanvas().enabled());
  service->SetEnableLevelMoveDebug(true);
  // The canvas follows the overlays with the next frame, so each change needs one before the
  // check.
  Frames(1);
  EXPECT_TRUE(KitCanvas().enabled());
  service->SetEnableLevelMoveDebug(false);
  Frames(1);
  EXPECT_FALSE(KitCanvas().enabled());
  // The button is activated directly, past any service method, so the canvas must look at the
  // actual state of its overlays.
  service->adService->emergencyNextButton->gameObject().SetActive(true);
  Frames(1);
  EXPECT_TRUE(KitCanvas().enabled());
}

TEST_F(KitSceneTest, LevelMoveButtonsCallTheGameOnlyWhenItSetACallback) {
  StartKit();
  service->SetEnableLevelMoveDebug(true);
  service->prevLevelButton->Press();  // no callback yet: nothing happens
  int prev = 0, next = 0;
  service->OnPrevLevelButton = [&] { ++prev; };
  service->OnNextLevelButton = [&] { ++next; };
  service->prevLevelButton->Press();
  service->nextLevelButton->Press();
  service->nextLevelButton->Press();
  EXPECT_EQ(prev, 1);
  EXPECT_EQ(next, 2);
  EXPECT_EQ(CountLines(engine::LogLevel::Exception), 0);
}

TEST_F(KitSceneTest, AnInterstitialCheckWaitsForTheNetworkWhenTheConnectionWindowShows) {
  StartKit();
  service->InitNoConnectionWindow(3);
  ASSERT_TRUE(service->noConnectionWindow);
  EXPECT_EQ(&service->noConnectionWindow->transform().parent()->gameObject(), &service->canvasTransform->gameObject());
  // An ad must be loaded before the network goes away. Otherwise the missing ad below could be due
  // to an empty slot and not to the window.
  for (int i = 0; i < 600 && !service->InterstitialReady(); ++i) Frames(1);
  ASSERT_TRUE(service->InterstitialReady());
  DeviceStatus::SetNetworkReachable(false);
  Seconds(5);
  // Puts the timer past the 60 passed below, so that the interval does not hold back the ad.
  service->interstitialTimer = 100;
  // The handle tells whether the routine is still waiting; it must neither finish nor give up
  // while offline.
  auto check = service->StartRoutine(service->CoTryShowInterstitial(60, "level_end"));
  Frames(1);
  EXPECT_TRUE(service->noConnectionWindow->Visible());
  EXPECT_TRUE(KitCanvas().enabled());
  Seconds(10);
  EXPECT_TRUE(check.IsRunning());
  EXPECT_FALSE(service->AdPlaying()) << "no ad while the window holds the game";

  DeviceStatus::SetNetworkReachable(true);
  // Time for the window to notice the network and close, after which the same routine continues
  // without a new call.
  Seconds(2);
  EXPECT_FALSE(service->noConnectionWindow->Visible());
  EXPECT_TRUE(service->AdPlaying()) << "the interstitial step goes on";
  // Runs until the simulated ad has closed and the routine has returned; only then is the result
  // read.
  for (int i = 0; i < 600 && check.IsRunning(); ++i) Frames(1);
  EXPECT_TRUE(service->LastInterstitialShown());
}

TEST_F(KitSceneTest, ThePlaceholderAdShowsItsCountdownAndTheBannerSitsAtTheBottom) {
  StartKit();
  for (int i = 0; i < 600 && !service->InterstitialReady(); ++i) Frames(1);
  service->interstitialTimer = 100;
  service->StartRoutine(service->CoTryShowInterstitial(60, "level_end"));
  Frames(2);
  auto overlays = scene().FindObjectsOfType<AdMediationOverlay>(true);
  ASSERT_EQ(overlays.size(), 1u);
  AdMediationOverlay& overlay = *overlays[0];
  EXPECT_TRUE(overlay.fullScreen->activeSelf());
  EXPECT_EQ(overlay.title->text, "Simulated interstitial ad");
  EXPECT_EQ(overlay.countdown->text, "Closes in 3");
  // The close button stays hidden while the countdown runs.
  EXPECT_FALSE(overlay.closeButton->gameObject().activeSelf());
  EXPECT_TRUE(overlay.banner->activeSelf());
  Seconds(1);
  EXPECT_EQ(overlay.countdown->text, "Closes in 2");
  // Four seconds in total take the ad past its countdown of three and let the simulated user close
  // it.
  Seconds(3);
  EXPECT_FALSE(overlay.fullScreen->activeSelf()) << "the simulated user closed it";
}

// The placeholder is what a tester sees of every full-screen ad, on a phone,
// a desktop window or a browser tab of any shape: each part on the screen and
// clear of the others.
TEST_F(KitSceneTest, ThePlaceholderAdKeepsItsPartsApartOnAnyScreen) {
  // Turns off the simulated user, so the ad stays open while the screen sizes are tried.
  config.ads.autoClose = 0;
  StartKit();
  for (int i = 0; i < 600 && !service->InterstitialReady(); ++i) Frames(1);
  service->interstitialTimer = 100;
  service->StartRoutine(service->CoTryShowInterstitial(60, "level_end"));
  // Outlasts the countdown of three seconds, so that the close button is showing and takes part in
  // the layout check.
  Seconds(4);
  AdMediationOverlay& overlay = *scene().FindObjectsOfType<AdMediationOverlay>(true).at(0);
  ASSERT_TRUE(overlay.closeButton->gameObject().activeInHierarchy());
  // The picture has no field on the overlay and is looked up by its object name, so renaming it in
  // the template fails the assertion.
  engine::Transform* picture = overlay.fullScreen->transform().Find("Picture");
  ASSERT_TRUE(picture);
  const std::pair<const char*, engine::Component*> parts[] = {
      {"title", overlay.title.Get()},         {"picture", picture},
      {"id line", overlay.detail.Get()},      {"countdown", overlay.countdown.Get()},
      {"close button", overlay.closeButton.Get()}};
  for (auto [width, height] : {std::pair{1080, 1920}, std::pair{540, 960}, std::pair{1280, 720}, std::pair{1080, 2400}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    engine::Screen::SetResolution(width, height, false);
    // Applies the new resolution to the layout at once; otherwise the corners would still belong
    // to the previous size.
    engine::Canvas::ForceUpdateCanvases();
    std::vector<engine::Rect> rects;
    for (auto [name, part] : parts) {
      engine::Vector3 c[4];
      // Corner 0 is the lower left and corner 2 the upper right, which together give the
      // rectangle.
      part->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
      engine::Rect r{c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
      EXPECT_TRUE(r.xMin() >= 0 && r.yMin() >= 0 && r.xMax() <= static_cast<float>(width) &&
                  r.yMax() <= static_cast<float>(height))
          << name << " off the screen";
      for (std::size_t i = 0; i < rects.size(); ++i) {
        const engine::Rect& o = rects[i];
        // Two rectangles are apart if one ends before the other begins on either axis. Touching
        // edges are allowed.
        bool apart = r.xMax() <= o.xMin() || o.xMax() <= r.xMin() || r.yMax() <= o.yMin() || o.yMax() <= r.yMin();
        // The rectangles are stored in the order of parts, so index i names the right partner.
        EXPECT_TRUE(apart) << name << " over " << parts[i].first;
      }
      // Added only after the comparisons, so a part is not compared with itself and the five parts
      // make ten pairs per screen size.
      rects.push_back(r);
    }
  }
}

}  // namespace
