/*
 * Loads the saved record, builds the analytics object around the attribution wrapper, and reports
 * level starts and ends to both while adding up play time. The state goes from NotStarted to Ready
 * in StartInner and to Released once another service takes the two over. Level reports and the
 * hand-over call EnsureStarted first, so they also work before Start has run. After the hand-over
 * the null checks skip both services, while the record is still counted and saved.
 */
#include "kit/cpi/CpiTestKit.h"

#include <algorithm>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/PlatformEvents.h"
#include "kit/analytics/Analytics.h"
#include "kit/analytics/AnalyticsSdkWrapper.h"
#include "kit/analytics/AttributionWrapper.h"

namespace Vexlo::HyperCasual {

REGISTER_COMPONENT(CpiTestKit)

CpiTestKit::CpiTestKit() = default;
CpiTestKit::~CpiTestKit() = default;

void CpiTestKit::Start() {
  EnsureStarted();
  // Phones send these when the app goes to the background and comes back.
  lifecycle_ = engine::PlatformEvents::Subscribe([this](const engine::PlatformEvent& event) {
    using Type = engine::PlatformEvent::Type;
    if (event.type != Type::EnterBackground && event.type != Type::EnterForeground) return;
    engine::Guarded(this, "OnApplicationPause", [&] { OnApplicationPause(event.type == Type::EnterBackground); });
  });
}

void CpiTestKit::EnsureStarted() {
  if (state != State::NotStarted) return;
  StartInner();
}

void CpiTestKit::StartInner() {
  bool created = false;
  saveData = SaveData::LoadOrCreate(created);
  // Set before the services are started, so an EnsureStarted call made during their start returns
  // at once instead of starting twice.
  state = State::Ready;
  analytics = std::make_shared<Analytics>(attributionWrapper);
  analytics->Initialize(created);
  if (auto* wrapper = attributionWrapper.Get()) {
    wrapper->ManualStart();
  } else {
    engine::Log::Error("CpiTestKit: no AttributionWrapper is set; attribution reports are off");
  }
}

void CpiTestKit::Update() {
  if (saveData) {
    // Unscaled time goes on counting when the time scale is lowered or zero. The cap keeps a stall
    // out of the total: with a cap of 0.1 s, a frame of 5 s adds 0.1.
    float dt = std::min(engine::Time::unscaledDeltaTime(), engine::Time::maximumDeltaTime());
    saveData->totalPlayTime += dt;
  }
  // Looked at once, in the first Update: an owner that took the services over before then has left
  // the state at Released, and no sink is made.
  if (!sinkChecked_) {
    sinkChecked_ = true;
    EnsureOwnSink();
  }
  if (auto* wrapper = attributionWrapper.Get()) wrapper->ManualUpdate();
  if (analytics) analytics->ManualUpdate();
}

void CpiTestKit::EnsureOwnSink() {
  if (state != State::Ready || !analytics || analytics->analyticsSdk) return;
  engine::Log::Info("CpiTestKit: running on its own; starting the analytics SDK sink");
  analytics->SetAnalyticsSdk(std::make_shared<AnalyticsSdkWrapper>(false));
}

void CpiTestKit::OnLevelStart() {
  EnsureStarted();
  if (auto* wrapper = attributionWrapper.Get()) wrapper->OnLevelStart();
  if (analytics) {
    analytics->AddEvent(Analytics::EventType::LevelStart,
                        {Analytics::Param("level_index", saveData->levelIndex),
                         Analytics::Param("total_play_time", saveData->totalPlayTime)});
  }
  Save();
}

void CpiTestKit::OnLevelEnd(bool justLooped) {
  EnsureStarted();
  if (auto* wrapper = attributionWrapper.Get()) wrapper->OnLevelEnd(justLooped);
  if (analytics) {
    analytics->AddEvent(Analytics::EventType::LevelEnd,
                        {Analytics::Param("level_index", saveData->levelIndex),
                         Analytics::Param("total_play_time", saveData->totalPlayTime)});
  }
  // Raised after the event is added, so the end of level 4 is reported as 4 and saved as 5.
  saveData->levelIndex += 1;
  Save();
}

void CpiTestKit::ReleaseInnerServices(std::shared_ptr<Analytics>& outAnalytics,
                                      engine::Ref<AttributionWrapper>& outAttributionWrapper) {
  // Starting here gives the caller running services even before this kit's own Start. A second
  // call hands out empty ones, as Released keeps EnsureStarted from building new services.
  EnsureStarted();
  outAnalytics = std::move(analytics);
  outAttributionWrapper = attributionWrapper;
  analytics.reset();
  attributionWrapper.Reset();
  state = State::Released;
}

void CpiTestKit::Save() {
  if (saveData) saveData->Save();
}

void CpiTestKit::OnApplicationPause(bool) { Save(); }

void CpiTestKit::OnDestroy() {
  // The callback captures this, so the subscription has to end before the object does.
  lifecycle_.Reset();
  // The play time counted since the last level report would be lost at quit.
  Save();
}

}  // namespace Vexlo::HyperCasual
