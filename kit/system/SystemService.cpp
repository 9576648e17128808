/*
 * Runs the publishing kit's services from one scene component that the game starts once through
 * ManualStart. That call fills the kit record saveData, then starts a routine that brings up the
 * ads and attaches the analytics sink; Update runs from then on, even while that routine is still
 * waiting. Update adds up play, level and interstitial time, which the level reports, the
 * interstitial pacing and resolution control read. Results leave as analytics events, as writes to
 * the record followed by Save, and as calls into resolution_. Level starts and ends and the
 * resolution calls that go through Record throw until the record exists.
 */
#include "kit/system/SystemService.h"


#include <cmath>

#include <fmt/format.h>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/platform/Screen.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "kit/ads/AdService.h"
#include "kit/analytics/AdKeys.h"
#include "kit/analytics/Analytics.h"
#include "kit/analytics/AnalyticsSdkWrapper.h"
#include "kit/analytics/AttributionWrapper.h"
#include "kit/review/NoConnectionWindow.h"
#include "kit/review/StoreReview.h"
#include "kit/sound/SoundManager.h"
#include "kit/vibration/StoredVibration.h"

namespace Vexlo::HyperCasual {

REGISTER_COMPONENT(SystemService)

namespace {
int RoundHalfUp(double hz) { return static_cast<int>(std::floor(hz + 0.5)); }

}  // namespace

// resolutionSettings is declared before resolution_ in the class, so it is already constructed
// when it is passed on here. Keep that order if the fields are moved.
SystemService::SystemService() : resolution_(resolutionSettings) {
  resolution_.save = [this] { Save(); };
}

// Covers a service destroyed without OnDestroy having run. OnDestroy sets the id to 0, so the
// subscription is not ended twice.
SystemService::~SystemService() {
  if (logSubscription_ != 0) engine::Log::Unsubscribe(logSubscription_);
}

// Turns a call made too early into a named error rather than a null dereference of saveData.
void SystemService::RequireRecordForResolution() const {
  if (!saveData) throw engine::MissingReferenceError("SystemService: there is no kit record before ManualStart");
}

ResolutionRecord SystemService::Record() {
  RequireRecordForResolution();
  return ResolutionRecord::Of(*saveData);
}

// Start ----------------------------------------------------------------------

void SystemService::TakeOverFromCpiTestKit(ICpiTestKit* cpiTestKit) {
  if (cpiTestKit) {
    // Either object may still be empty after this call, so the two checks below are independent
    // and fill in just what is missing.
    cpiTestKit->ReleaseInnerServices(analytics, attributionWrapper);
  } else {
    engine::Log::Warning("SystemService.ManualStart: no CPI test kit; the service starts analytics and attribution itself");
  }
  // Comes before the analytics check because the Analytics built there takes the wrapper as its
  // constructor argument.
  if (!attributionWrapper) {
    auto& holder = scene().CreateGameObject("AttributionWrapper", &gameObject());
    ownServices_ = engine::Ref<engine::GameObject>(holder);
    auto& wrapper = holder.AddComponent<AttributionWrapper>();
    wrapper.ManualStart();
    attributionWrapper = engine::Ref<AttributionWrapper>(wrapper);
  }
  if (!analytics) {
    analytics = std::make_shared<Analytics>(attributionWrapper);
    analytics->Initialize(false);
  }
}

void SystemService::ManualStart(ICpiTestKit* cpiTestKit, AbTestsBase::ActiveEntries abTestEntries,
                                std::function<void()> onTestGroupAssign) {
  // A second start would add the button listeners and the log subscription again, so it stops here
  // with nothing changed.
  if (started_) {
    engine::Log::Warning("SystemService.ManualStart: already started; ignored");
    return;
  }
  // 1
  lastSetAbTestEntries = abTestEntries;
  // 2
  TakeOverFromCpiTestKit(cpiTestKit);
  // 3
  engine::Time::SetTargetFrameRate(RoundHalfUp(static_cast<double>(engine::Screen::refreshRate())));
  engine::Log::Info(fmt::format("SystemService.ManualStart: refreshRate={}", engine::Time::targetFrameRate()));
  // 4
  resolution_.physicalWidth = engine::Screen::width();
  // The physical size and dpi are recorded before step 7 applies a resolution. HasHighPerformance
  // also compares against this dpi.
  resolution_.physicalHeight = engine::Screen::height();
  resolution_.physicalDpi = engine::Screen::dpi();
  // 5
  if (auto* command = hiddenCommand.Get()) {
    // The callback holds a Ref and tests it when called, because the hidden command may outlive
    // this service.
    engine::Ref<SystemService> self(this);
    command->SetOnMatch([self] {
      if (self) self->OpenDebugMenu();
    });
  }
  // 6
  defaultUrpDpi = resolutionSettings.defaultUrpDpi;
  // The steps below dereference saveData without a check, so the record has to be loaded before
  // them. Analytics is passed in, which is why step 2 must already be done.
  LoadSaveData(analytics.get());
  vibration_ = std::make_unique<StoredVibration>(*this);
  // 7. Without quality tiers the stored settings cannot be applied; the game
  // goes on at the screen's own resolution rather than not starting at all.
  // A quality chosen on the command line is kept for the whole run: measuring
  // a tier is what it is for.
  if (engine::QualitySettings::pinned()) {
    const engine::RenderQuality& q = engine::QualitySettings::current();
    engine::Log::Info(fmt::format(
        "SystemService.ManualStart: quality {} chosen on the command line (shadow map {}, msaa {}, cascades {}, "
        "render scale {}); resolution control is off for this run",
        q.name, q.shadowResolution, q.msaaSamples, q.shadowCascades, q.renderScale));
  } else {
    engine::Guarded(this, "SystemService.ApplyResolution", [&] {
      float dpi = ApplyResolution(saveData->urpDpi, saveData->msaa, saveData->shadowCascadeEnabled);
      // The dpi that comes back can differ from the one asked for. If the record says 400 and 326
      // comes back, 326 is stored and saved; if they are equal, no write is made.
      if (dpi != saveData->urpDpi) {
        saveData->urpDpi = dpi;
        Save();
      }
    });
  }
  // 8
  if (!saveData->testGroupAssigned) {
    // Groups are drawn only while the record does not have them as assigned, and the game's
    // callback runs only on such a start. It comes after the draw so that it can read the groups.
    InitializeAbTests(abTestEntries);
    if (onTestGroupAssign) engine::Guarded(this, "SystemService.onTestGroupAssign", onTestGroupAssign);
  }
  // 9
  logSubscription_ = engine::Log::Subscribe(
      [this](const std::string& text, const std::string& stack, engine::LogLevel level) { OnLogReceived(text, stack, level); });
  // The handler captures this directly, so OnDestroy resets the subscription to keep it from being
  // called on a dead service.
  lowMemory_ = engine::PlatformEvents::Subscribe([this](const engine::PlatformEvent& event) {
    if (event.type != engine::PlatformEvent::Type::LowMemory) return;
    engine::Log::Warning("SystemService: low memory; releasing unused resources");
    engine::Resources::ClearCache();
    if (auto* sound = SoundManager()) sound->UnloadUnused();
  });
  // 10
  {
    engine::Ref<SystemService> self(this);
    if (auto* button = prevLevelButton.Get()) {
      button->onClick.AddListener([self] {
        // OnPrevLevelButton is looked up at the click, not here, so the game may set or replace it
        // after ManualStart.
        if (self && self->OnPrevLevelButton) self->OnPrevLevelButton();
      });
    }
    if (auto* button = nextLevelButton.Get()) {
      button->onClick.AddListener([self] {
        if (self && self->OnNextLevelButton) self->OnNextLevelButton();
      });
    }
  }
  // The level buttons start hidden, whatever the scene says, until SetEnableLevelMoveDebug shows
  // them. Left active, they would also keep the overlay canvas enabled.
  if (auto* root = levelButtonsRoot.Get()) root->SetActive(false);
  // 11
  if (auto* sound = SoundManager()) sound->ManualStart();
  // Set before the routine starts, so started() does not mean that the ads are ready;
  // startRoutineDone() tells that.
  started_ = true;
  // 12
  StartRoutine(CoStartRoutine());
}

// Finishes the start in the background. The order matters: the ad service is asked whether it is
// in China only after its own start has completed, and the user properties are set after the sink
// is attached.
engine::Routine SystemService::CoStartRoutine() {
  std::shared_ptr<AdKeys> adKeys(AdKeys::Instantiate());
  if (auto* ads = adService.Get()) {
    co_await ads->CoStart(engine::Ref<SystemService>(this), analytics, adKeys);
  } else {
    engine::Log::Error("SystemService: no ad service; ads are off");
  }
  CheckAttributionNewAttStatus();

  // Read again because the ad service may have been destroyed while the routine waited. Without
  // one, the sink is created with false.
  auto* ads = adService.Get();
  analyticsSdk = std::make_shared<AnalyticsSdkWrapper>(ads && ads->IsInChina());
  analytics->SetAnalyticsSdk(analyticsSdk);

  std::vector<std::pair<std::string, std::string>> pairs;
  // The numbering starts at 0: the values A and B become test_group_0 = A and test_group_1 = B.
  for (std::size_t i = 0; i < saveData->testGroupValues.size(); ++i) {
    pairs.emplace_back("test_group_" + std::to_string(i), saveData->testGroupValues[i]);
  }
  analytics->SetUserProperty(std::move(pairs));

  LoadBuildVersion();
  startRoutineDone_ = true;
}

// Creates the menu on the first match of the hidden command and reuses it later. A failed attempt
// leaves debugMenu empty, so the next match tries again.
void SystemService::OpenDebugMenu() {
  if (!debugMenu) {
    if (debugMenuTemplate.empty()) {
      engine::Log::Error("SystemService: no debug menu template");
      return;
    }
    engine::Transform* parent = canvasTransform.Get();
    auto result = engine::Instantiate(scene(), debugMenuTemplate.path, parent ? &parent->gameObject() : nullptr);
    if (!result.root) return;
    auto* menu = result.root->GetComponentInChildren<IDebugMenu>(true);
    if (!menu) {
      engine::Log::Error("SystemService: the debug menu template " + debugMenuTemplate.path + " has no debug menu");
      // Removes the useless copy; otherwise each further attempt would leave another one in the
      // scene.
      scene().Destroy(*result.root);
      return;
    }
    debugMenu = engine::Ref<IDebugMenu>(menu);
    // Runs once for a created menu, before its first Show.
    menu->ManualStart(*this);
  }
  debugMenu->Show();
}

// Frame ----------------------------------------------------------------------

void SystemService::Update() {
  if (!started_) return;
  // Unscaled time keeps counting when the game's time scale is 0. The cap stops one long frame
  // from distorting the timers: with a maximum of 0.1 s, a 5 s stall adds 0.1 s.
  const float dt = std::min(engine::Time::unscaledDeltaTime(), engine::Time::maximumDeltaTime());

  if (auto* sound = SoundManager()) sound->ManualUpdate(dt);

  // Time spent in a full-screen ad counts neither as play or level time nor towards the next
  // interstitial.
  if (!AdPlaying()) {
    saveData->totalPlayTime += dt;
    const float threshold = resolutionSettings.resolutionUpdateTimeThreshold;
    // True only in the frame that crosses the threshold: with a threshold of 10, a levelTime of
    // 9.99 and a dt of 0.02, 10 lies between 9.99 and 10.01. Later frames fail the first test
    // until OnLevelStart sets levelTime back to 0.
    if (levelTime < threshold && threshold <= levelTime + dt && !engine::QualitySettings::pinned()) {
      // Taken before this frame is added, so that time and frame count cover the same frames.
      const float average = AverageFrameTimeMs();
      // Passes downOnly as true in the middle of a level; OnLevelStart passes false between
      // levels.
      engine::Guarded(this, "SystemService.TryChangeResolution", [&] { TryChangeResolution(average, true); });
    }
    levelTime += dt;
    levelFrames += 1;
    interstitialTimer += dt;
  }

  // Ads and analytics are updated outside the check above, so they go on while an ad is playing.
  if (auto* ads = adService.Get()) ads->ManualUpdate();
  if (analytics) analytics->ManualUpdate();

  UpdateCanvas(dt);
  SendAttributionOnce();
}

// Collects the visibility of the kit's overlays and enables the canvas if at least one is showing.
// A new overlay on this canvas must be added here, or it stays hidden whenever it is the only one.
void SystemService::UpdateCanvas(float dt) {
  bool visible = false;
  if (auto* ads = adService.Get()) visible |= ads->AnyVisible();
  if (auto* window = noConnectionWindow.Get()) {
    // Updated before Visible is asked, so a window that opens or closes in this step affects the
    // canvas in the same frame.
    window->ManualUpdate(dt);
    visible |= window->Visible();
  }
  if (auto* menu = debugMenu.Get()) visible |= menu->Visible();
  if (auto* root = levelButtonsRoot.Get()) visible |= root->activeSelf();
  if (auto* view = fpsView.Get()) visible |= view->Visible();
  if (auto* c = canvas.Get()) c->SetEnabled(visible);
}

// Polled from Update because the attribution arrives at some later time; until then it returns
// early. The flag is not part of the kit record, so the event goes out once for each run of the
// service.
void SystemService::SendAttributionOnce() {
  if (attributionSent) return;
  auto* wrapper = attributionWrapper.Get();
  if (!wrapper || !wrapper->Attribution) return;
  // Set before the event is built, so an exception below cannot make every following frame try
  // again.
  attributionSent = true;
  const AttributionWrapper::AttributionInfo& a = *wrapper->Attribution;
  using P = Analytics::Param;
  // A missing cost amount is sent as 0.0, so the parameter is present in the event either way.
  analytics->AddEvent("vx_attribution",
                      {P("attr_ad_id", a.AdId), P("attr_network", a.Network), P("attr_ad_group", a.AdGroup),
                       P("attr_campaign", a.Campaign), P("attr_creative", a.Creative),
                       P("attr_click_label", a.ClickLabel), P("attr_tracker_name", a.TrackerName),
                       P("attr_tracker_token", a.TrackerToken), P("attr_cost_type", a.CostType),
                       P("attr_cost_amount", a.CostAmount.value_or(0.0)), P("attr_cost_currency", a.CostCurrency),
                       P("attr_fb_install_referrer", a.FbInstallReferrer)});
  engine::Log::Info(a.ToString());
}

// Level reports --------------------------------------------------------------

float SystemService::AverageFrameTimeMs() const {
  // No frame counted yet (a report right after a level start): no average,
  // rather than a division by zero.
  return levelFrames > 0 ? levelTime * 1000.0f / static_cast<float>(levelFrames) : 0.0f;
}

// Judges the level just played before its counters are cleared. With a threshold of 10 s, a level
// of 30 s and 1800 frames gives 30 * 1000 / 1800 = 16.67 ms; one of 4 s is too short and changes
// nothing.
void SystemService::OnLevelStart(bool sendEvent) {
  RequireRecordForResolution();
  if (levelTime >= resolutionSettings.resolutionUpdateTimeThreshold) {
    const float average = AverageFrameTimeMs();
    if (!engine::QualitySettings::pinned()) {
      engine::Guarded(this, "SystemService.TryChangeResolution", [&] { TryChangeResolution(average, false); });
    }
    engine::Log::Info(fmt::format("LevelStart: t={:.3f} avgFrameTime={:.2f}", levelTime, average));
  }
  // Must follow the check above, which still needs the previous level's figures.
  levelTime = 0;
  levelFrames = 0;
  if (sendEvent && analytics) {
    analytics->AddEvent(Analytics::EventType::LevelStart, {Analytics::Param("total_play_time", saveData->totalPlayTime)});
  }
  // Update raises totalPlayTime in memory only, so this save is what regularly stores it.
  Save();
}

// Shared by the four end and fail reports. It does not clear the counters, so several reports
// before the next OnLevelStart describe the same level. customEvent must hold a name whenever
// predefinedLevelEnd is false, as it is then dereferenced.
void SystemService::ReportLevelEnd(const char* logPrefix, bool sendEvent, std::optional<std::string> customEvent,
                                   bool predefinedLevelEnd) {
  RequireRecordForResolution();
  engine::Log::Info(fmt::format("{}: t={:.3f} avgFrameTime={:.2f}", logPrefix, levelTime, AverageFrameTimeMs()));
  if (!sendEvent || !analytics) return;
  // The event carries seconds per frame while the log line above uses milliseconds: 30 s over 1800
  // frames is 0.0167 here and 16.67 there.
  const double perFrame = levelFrames > 0 ? static_cast<double>(levelTime) / levelFrames : 0.0;
  std::vector<Analytics::Param> params{Analytics::Param("level_time", static_cast<double>(levelTime)),
                                       Analytics::Param("avg_frame_time", perFrame),
                                       Analytics::Param("total_play_time", saveData->totalPlayTime)};
  if (predefinedLevelEnd) {
    analytics->AddEvent(Analytics::EventType::LevelEnd, std::move(params));
  } else {
    analytics->AddEvent(*customEvent, std::move(params));
  }
}

void SystemService::OnLevelEnd(bool sendEvent) { ReportLevelEnd("LevelEnd", sendEvent, std::nullopt, true); }
void SystemService::OnPastLevelEnd(bool sendEvent) { ReportLevelEnd("LevelEnd", sendEvent, "vx_past_level_end", false); }
void SystemService::OnLevelFail(bool sendEvent) { ReportLevelEnd("LevelFail", sendEvent, "vx_level_fail", false); }
void SystemService::OnPastLevelFail(bool sendEvent) {
  ReportLevelEnd("LevelFail", sendEvent, "vx_past_level_fail", false);
}

// Ads and prompts ------------------------------------------------------------

bool SystemService::WillShowInterstitial(float interval, float additionalTime) {
  engine::Log::Info(fmt::format("interstitialTimer: {}", interstitialTimer));
  // A forecast that changes nothing: with an interval of 30 and a timer at 25, an additionalTime
  // of 5 gives true and 4 gives false. It does not ask whether an ad is loaded or a review request
  // is due.
  return interval <= interstitialTimer + additionalTime;
}

// Tries three things in order: the no-connection window, the one-time store review, then the
// interstitial. A review request takes the place of the ad in that call.
engine::Routine SystemService::CoTryShowInterstitial(float interval, std::string placement) {
  // Cleared first, so LastInterstitialShown describes this call even when it ends early.
  lastInterstitialShown_ = false;
  if (auto* window = noConnectionWindow.Get()) co_await window->CoTryShow();

  // The default of 1200 seconds asks after 20 minutes of counted play time. The flag is kept in
  // the record, so later runs do not ask again.
  if (saveData && !saveData->reviewRequested && saveData->totalPlayTime >= reviewRequestTimeInSeconds) {
    engine::Log::Info(fmt::format("StoreReview: {} >= {}", saveData->totalPlayTime, reviewRequestTimeInSeconds));
    co_await StoreReview::CoRequestReview();
    if (analytics) analytics->AddEvent("vx_store_review");
    // Set and saved only after the request has finished. The interstitial timer is left alone, so
    // the next call can show the ad that was passed over here.
    saveData->reviewRequested = true;
    Save();
    co_return;
  }

  if (interval <= interstitialTimer) {
    // Sounds are stopped before the ad is requested, and stay stopped even if no ad appears.
    if (auto* sound = SoundManager()) sound->StopAll(false);
    engine::Ref<AdService> ads = adService;
    if (ads) {
      co_await ads->CoShowInterstitial(placement);
      // The Ref is tested again because the service may have gone during the wait. The timer
      // restarts only after an ad was really shown; a failed attempt leaves it, so the next call
      // may try at once.
      if (ads && ads->LastAdShown()) {
        lastInterstitialShown_ = true;
        interstitialTimer = 0;
      }
    }
  }
}

engine::Routine SystemService::CoShowRewarded() {
  engine::Ref<AdService> ads = adService;
  // The routine returns no result; the caller reads LastRewardedReceived afterwards.
  if (ads) co_await ads->CoShowRewarded();
}

void SystemService::LoadRewarded() {
  if (auto* ads = adService.Get()) ads->LoadRewarded();
}
void SystemService::HideBanner() {
  if (auto* ads = adService.Get()) ads->HideBanner();
}
void SystemService::ShowMediationDebugger() {
  if (auto* ads = adService.Get()) ads->ShowMediationDebugger();
}
void SystemService::ShowCreativeDebugger() {
  if (auto* ads = adService.Get()) ads->ShowCreativeDebugger();
}
// Neither reads nor sets reviewRequested, so debugging does not use up the player's one request.
void SystemService::RequestInAppReviewForDebug() { StoreReview::RequestReview(*this); }

// The window is created on the first call and reused, while ManualStart runs on every call with
// the new tolerance. Until this has been called, CoTryShowInterstitial skips the connection step.
void SystemService::InitNoConnectionWindow(float torrelanceSeconds) {
  if (!noConnectionWindow) {
    auto* window = NoConnectionWindow::Instantiate(canvasTransform.Get());
    if (!window) return;
    noConnectionWindow = engine::Ref<NoConnectionWindow>(window);
  }
  noConnectionWindow->ManualStart(torrelanceSeconds);
}

void SystemService::CheckAttributionNewAttStatus() {
  if (auto* wrapper = attributionWrapper.Get()) wrapper->CheckNewAttStatus();
}

// Properties -----------------------------------------------------------------

bool SystemService::LastRewardedReceived() const {
  // With no ad service this and the three queries below answer false, so callers need no null
  // check.
  auto* ads = adService.Get();
  return ads && ads->LastRewardedReceived();
}
bool SystemService::RewardedReady() const {
  auto* ads = adService.Get();
  return ads && ads->RewardedReady();
}
bool SystemService::InterstitialReady() const {
  auto* ads = adService.Get();
  return ads && ads->InterstitialReady();
}
bool SystemService::AdPlaying() const {
  auto* ads = adService.Get();
  return ads && ads->Playing();
}
Vexlo::SoundManager* SystemService::SoundManager() const { return soundManager.Get(); }
// Before the record is loaded, these getters answer with neutral values: 0 dpi, 1 sample, no
// cascades and no high performance.
float SystemService::ScreenDpi() const { return saveData ? saveData->urpDpi : 0.0f; }
int SystemService::MsaaSamples() const { return saveData ? saveData->msaa : 1; }
bool SystemService::ShadowCascaded() const { return saveData && saveData->shadowCascadeEnabled; }
// True when the rendering dpi reaches the screen's: a 326 dpi screen with 400 in the record is at
// full resolution, a 460 dpi one is not.
bool SystemService::HasHighPerformance() const { return saveData && resolution_.physicalDpi <= saveData->urpDpi; }

// Vibration ------------------------------------------------------------------

bool SystemService::HasVibrator() const { return vibration_ ? vibration_->HasVibrator() : false; }
// vibration_ is created in ManualStart; before that the queries answer false and the setters and
// vibrate calls do nothing.
bool SystemService::VibrationEnabled() const { return vibration_ && vibration_->VibrationEnabled(); }
void SystemService::SetEnableVibration(bool enabled) {
  if (vibration_) vibration_->SetEnableVibration(enabled);
}
void SystemService::VibrateWeak() {
  if (vibration_) vibration_->VibrateWeak();
}
void SystemService::VibrateStrong() {
  if (vibration_) vibration_->VibrateStrong();
}

// Debug hooks ----------------------------------------------------------------

void SystemService::SetEnableFpsView(bool enabled) {
  // The view is created only when it is first enabled, so disabling one that never existed creates
  // nothing.
  if (enabled && !fpsView) {
    engine::Transform* parent = canvasTransform.Get();
    auto result = engine::Instantiate(scene(), "Vexlo/Prefabs/FpsView", parent ? &parent->gameObject() : nullptr);
    if (!result.root) return;
    auto* view = result.root->GetComponentInChildren<IFpsView>(true);
    if (!view) {
      engine::Log::Error("SystemService: Vexlo/Prefabs/FpsView has no FPS view");
      scene().Destroy(*result.root);
      return;
    }
    fpsView = engine::Ref<IFpsView>(view);
  }
  if (auto* view = fpsView.Get()) {
    if (enabled) {
      view->Show(*this);
    } else {
      view->Hide();
    }
  }
}

void SystemService::SetEnableLevelMoveDebug(bool enabled) {
  // UpdateCanvas reads the active state of this object, so the canvas follows in the next Update.
  if (auto* root = levelButtonsRoot.Get()) root->SetActive(enabled);
}

// Record() throws before ManualStart, so this and the other calls that pass it need a started
// service.
void SystemService::SetShadowDistanceOverride(float value) { resolution_.SetShadowDistanceOverride(Record(), value); }
void SystemService::ClearShadowDistanceOverride() { resolution_.ClearShadowDistanceOverride(Record()); }

// Works without the record and does not write to it; ManualStart stores the returned dpi itself.
float SystemService::ApplyResolution(float dpi, int msaa, bool shadowCascadeEnabled) {
  return resolution_.ApplyResolution(dpi, msaa, shadowCascadeEnabled);
}
void SystemService::TryApplyResolution(float newDpi, int newMsaa, bool newShadowCascadeEnabled, float fps) {
  resolution_.TryApplyResolution(Record(), newDpi, newMsaa, newShadowCascadeEnabled, fps);
}
void SystemService::TryChangeResolution(float avgFrameTime, bool downOnly) {
  resolution_.TryChangeResolution(Record(), avgFrameTime, downOnly);
}

// Exceptions -----------------------------------------------------------------

void SystemService::OnLogReceived(const std::string& text, const std::string& stack, engine::LogLevel level) {
  if (level != engine::LogLevel::Exception) return;
  // A failure while reporting would be reported again, without end.
  if (reportingException_) return;
  reportingException_ = true;
  try {
    OnException(text, stack);
  } catch (...) {
    // Nothing more can be done from inside the log; the line itself was printed.
  }
  // Reached after failures too, since the catch above takes every exception. Otherwise one failed
  // report would silence all later ones.
  reportingException_ = false;
}

std::vector<std::string> SystemService::SplitStackTrace(const std::string& stackTrace) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  while (at < stackTrace.size()) {
    if (stackTrace[at] == '\n') {
      ++at;
      continue;
    }
    if (pieces.size() == 7) {
      // The character at this position is not a line feed, so the trimmed rest cannot become
      // empty.
      std::string rest = stackTrace.substr(at);
      while (!rest.empty() && rest.back() == '\n') rest.pop_back();
      pieces.push_back(std::move(rest));
      break;
    }
    std::size_t end = stackTrace.find('\n', at);
    if (end == std::string::npos) end = stackTrace.size();
    pieces.push_back(stackTrace.substr(at, end - at));
    // Leaves the position on the line feed, which the next pass skips, or at the end of the text,
    // which ends the loop.
    at = end;
  }
  return pieces;
}

void SystemService::OnException(const std::string& logString, const std::string& stackTrace) {
  std::vector<std::string> pieces = SplitStackTrace(stackTrace);
  std::vector<Analytics::Param> params;
  params.emplace_back("message", logString);
  std::string report = "AnalyticsSdk vx_exception: " + logString;
  // Names count from 1, giving trace1 to trace8 at most; an empty stack leaves just the message.
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::string name = "trace" + std::to_string(i + 1);
    report += "\n\t" + name + ": " + pieces[i];
    params.emplace_back(name, pieces[i]);
  }
  // Logged as Error, not Exception, so OnLogReceived ignores this line and does not report it
  // again.
  engine::Log::Error(report);
  if (analytics) analytics->AddEvent("vx_exception", std::move(params));
}

// Both handlers captured this, so they are removed here. Clearing the id tells the destructor that
// the work is done.
void SystemService::OnDestroy() {
  if (logSubscription_ != 0) engine::Log::Unsubscribe(logSubscription_);
  logSubscription_ = 0;
  lowMemory_.Reset();
}

}  // namespace Vexlo::HyperCasual
