#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Subscription.h"
#include "engine/core/Template.h"
#include "kit/abtest/AbTestsBase.h"
#include "kit/data/SystemServiceStorage.h"
#include "kit/resolution/ResolutionControl.h"
#include "kit/resolution/ResolutionSettings.h"
#include "kit/system/KitOverlays.h"
#include "kit/vibration/IVibrator.h"

namespace engine {
class Canvas;
class Button;
}  // namespace engine

namespace Vexlo {
class SoundManager;
}

namespace Vexlo::HyperCasual {

class AdService;
class Analytics;
class AttributionWrapper;
class IAnalyticsSdkWrapper;
class NoConnectionWindow;
class StoredVibration;

/// The hub of the publishing kit, and the game's one way to it: owns the kit
/// record, takes the analytics fan-out and the attribution wrapper over from
/// the CPI test kit, starts the ads, draws the A/B groups, reports level
/// starts and ends, paces interstitials and the one-time store review,
/// reports the attribution once, turns logged exceptions into analytics
/// events, counts play time and drives resolution control. Started once by
/// the game; from then on it does its own work every frame.
class SystemService : public engine::Behaviour, public SystemServiceStorage, public IVibrator {
 public:
  using ResolutionSettings = Vexlo::HyperCasual::ResolutionSettings;

  SystemService();
  ~SystemService() override;

  // Scene fields.
  int reviewRequestTimeInSeconds = 1200;
  ResolutionSettings resolutionSettings;
  engine::Ref<IHiddenCommand> hiddenCommand;
  engine::Ref<Vexlo::SoundManager> soundManager;
  /// Parent of the kit's overlays (debug menu, FPS view, no-connection window).
  engine::Ref<engine::Transform> canvasTransform;
  engine::TemplateRef debugMenuTemplate;
  engine::Ref<AdService> adService;
  /// The kit's overlay canvas: enabled only while one of its overlays is visible.
  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::GameObject> levelButtonsRoot;
  engine::Ref<engine::Button> prevLevelButton;
  engine::Ref<engine::Button> nextLevelButton;
  REFLECT(reviewRequestTimeInSeconds, resolutionSettings, hiddenCommand, soundManager, canvasTransform,
          debugMenuTemplate, adService, canvas, levelButtonsRoot, prevLevelButton, nextLevelButton)

  // Run-time state.
  std::shared_ptr<Analytics> analytics;
  engine::Ref<AttributionWrapper> attributionWrapper;
  std::shared_ptr<IAnalyticsSdkWrapper> analyticsSdk;
  engine::Ref<IDebugMenu> debugMenu;
  engine::Ref<IFpsView> fpsView;
  engine::Ref<NoConnectionWindow> noConnectionWindow;
  bool attributionSent = false;
  float levelTime = 0;
  int levelFrames = 0;
  float interstitialTimer = 0;
  /// Set by the game; invoked by the level-move debug buttons.
  std::function<void()> OnPrevLevelButton;
  std::function<void()> OnNextLevelButton;

  // Start and level reports.
  void ManualStart(ICpiTestKit* cpiTestKit, AbTestsBase::ActiveEntries abTestEntries,
                   std::function<void()> onTestGroupAssign = {});
  bool started() const { return started_; }
  /// The start routine has finished (ads initialised, analytics sink made).
  bool startRoutineDone() const { return startRoutineDone_; }
  void OnLevelStart(bool sendEvent);
  void OnLevelEnd(bool sendEvent);
  void OnPastLevelEnd(bool sendEvent);
  void OnLevelFail(bool sendEvent);
  void OnPastLevelFail(bool sendEvent);

  // Ads and prompts.
  bool WillShowInterstitial(float interval, float additionalTime);
  engine::Routine CoTryShowInterstitial(float interval, std::string placement = {});
  void ResetInterstitialTimer() { interstitialTimer = 0; }
  engine::Routine CoShowRewarded();
  void LoadRewarded();
  void HideBanner();
  void ShowMediationDebugger();
  void ShowCreativeDebugger();
  void RequestInAppReviewForDebug();
  void InitNoConnectionWindow(float torrelanceSeconds);
  void CheckAttributionNewAttStatus();

  // Read-only properties.
  bool LastRewardedReceived() const;
  bool LastInterstitialShown() const { return lastInterstitialShown_; }
  bool RewardedReady() const;
  bool InterstitialReady() const;
  /// A full-screen ad is showing.
  bool AdPlaying() const;
  float InterstitialTimer() const { return interstitialTimer; }
  float LevelTime() const { return levelTime; }
  Vexlo::SoundManager* SoundManager() const;
  IVibrator& Vibrator() { return *this; }
  float ScreenDpi() const;
  int MsaaSamples() const;
  bool ShadowCascaded() const;
  /// Rendering at the full physical resolution.
  bool HasHighPerformance() const;
  int physicalWidth() const { return resolution_.physicalWidth; }
  int physicalHeight() const { return resolution_.physicalHeight; }
  float physicalDpi() const { return resolution_.physicalDpi; }
  float shadowDistanceOverride() const { return resolution_.shadowDistanceOverride; }

  // IVibrator
  bool HasVibrator() const override;
  bool VibrationEnabled() const override;
  void SetEnableVibration(bool enabled) override;
  void VibrateWeak() override;
  void VibrateStrong() override;

  // Debug hooks.
  void SetEnableFpsView(bool enabled);
  void SetEnableLevelMoveDebug(bool enabled);
  void SetShadowDistanceOverride(float value);
  void ClearShadowDistanceOverride();

  // Resolution control on the kit record.
  float ApplyResolution(float dpi, int msaa, bool shadowCascadeEnabled);
  void TryApplyResolution(float newDpi, int newMsaa, bool newShadowCascadeEnabled, float fps);
  void TryChangeResolution(float avgFrameTime, bool downOnly);
  ResolutionControl& resolution() { return resolution_; }

  /// A logged exception as the analytics event "vx_exception".
  void OnException(const std::string& logString, const std::string& stackTrace);
  /// The stack text cut at line feeds into at most 8 non-empty pieces, the
  /// last keeping the rest.
  static std::vector<std::string> SplitStackTrace(const std::string& stackTrace);

  /// The frame's work; before ManualStart it does nothing.
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Routine CoStartRoutine();
  void OpenDebugMenu();
  void OnLogReceived(const std::string& text, const std::string& stack, engine::LogLevel level);
  void ReportLevelEnd(const char* logPrefix, bool sendEvent, std::optional<std::string> customEvent,
                      bool predefinedLevelEnd);
  float AverageFrameTimeMs() const;
  void UpdateCanvas(float dt);
  void SendAttributionOnce();
  ResolutionRecord Record();
  void RequireRecordForResolution() const;
  void TakeOverFromCpiTestKit(ICpiTestKit* cpiTestKit);

  ResolutionControl resolution_;
  std::unique_ptr<StoredVibration> vibration_;
  bool started_ = false;
  bool startRoutineDone_ = false;
  bool lastInterstitialShown_ = false;
  bool reportingException_ = false;
  std::uint64_t logSubscription_ = 0;
  engine::Subscription lowMemory_;
  engine::Ref<engine::GameObject> ownServices_;
};

}  // namespace Vexlo::HyperCasual
