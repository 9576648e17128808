#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Subscription.h"
#include "kit/data/CpiTestKitSaveData.h"
#include "kit/system/KitOverlays.h"

namespace Vexlo::HyperCasual {

class Analytics;
class AttributionWrapper;

/// The smallest form of the kit: install and level-progress measurement with
/// only the analytics fan-out and the attribution wrapper, its own record and
/// its own level counter. In the full game the system service takes both
/// services over; the kit then only counts play time and saves its record.
class CpiTestKit : public engine::Behaviour, public ICpiTestKit {
 public:
  enum class State { NotStarted = 0, Ready = 1, Released = 2 };
  using SaveData = CpiTestKitSaveData;

  CpiTestKit();
  ~CpiTestKit() override;

  /// Set in the kit's object template.
  engine::Ref<AttributionWrapper> attributionWrapper;
  REFLECT(attributionWrapper)

  /// The kit's record; absent until the kit starts.
  std::optional<SaveData> saveData;
  State state = State::NotStarted;
  std::shared_ptr<Analytics> analytics;

  /// Starts the kit unless it has started: record, analytics, attribution.
  void EnsureStarted();
  void OnLevelStart();
  void OnLevelEnd(bool justLooped);
  void ReleaseInnerServices(std::shared_ptr<Analytics>& analytics,
                            engine::Ref<AttributionWrapper>& attributionWrapper) override;
  /// Writes the record and flushes the store; nothing before the start.
  void Save();
  /// The platform's pause and resume notices.
  void OnApplicationPause(bool paused);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void StartInner();
  /// A kit that nobody took over by its first frame runs on its own and
  /// needs an analytics-SDK sink of its own, or its events would never leave.
  void EnsureOwnSink();

  bool sinkChecked_ = false;
  engine::Subscription lifecycle_;
};

}  // namespace Vexlo::HyperCasual
