#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "kit/analytics/AdKeys.h"
#include "kit/analytics/Analytics.h"

namespace Vexlo::HyperCasual {

namespace sdk {
struct AttributionRecord;
}

/// Talks to the install-attribution SDK: token events for sessions, levels and
/// engagement, ad revenue, and the attribution the SDK reports for the install.
/// Driven by its owner (the CPI test kit, then the system service).
class AttributionWrapper : public engine::Component {
 public:
  class AttributionInfo {
   public:
    AttributionInfo() = default;
    explicit AttributionInfo(const sdk::AttributionRecord& record);
    /// "[AttributeionInfo]" and one tab-indented "Label: value" line per field.
    std::string ToString() const;

    std::string AdId, Network, AdGroup, Campaign, Creative, ClickLabel, TrackerName, TrackerToken, CostType;
    std::optional<double> CostAmount;
    std::string CostCurrency, FbInstallReferrer;
  };

  float engagementEventInterval = 30;
  std::optional<AttributionInfo> Attribution;
  std::unique_ptr<AdKeys> adKeys;
  float time = 0;

  /// Creates the keys, starts the SDK (production, with cost data) and sends
  /// the session-start token.
  void ManualStart();
  /// Sends the engagement token every engagementEventInterval seconds of scaled time.
  void ManualUpdate();
  void OnLevelStart();
  void OnLevelEnd(bool justLooped);
  void SendMediationRevenueEvent(double revenue, const std::string& networkName, const std::string& adUnitId,
                                 const std::string& placement);
  void CheckNewAttStatus();
  void OnAttributionChanged(const sdk::AttributionRecord& attribution);
  /// Generic analytics stay with the analytics SDK; the attribution SDK gets none.
  void SendEvent(const Analytics::Event&) {}
  void SendUserProperty(const Analytics::UserProperty&) {}

  REFLECT(engagementEventInterval)

 private:
  /// Nothing for an absent or empty token.
  static void SendToken(const AdKeys::Key& token);
};

}  // namespace Vexlo::HyperCasual
