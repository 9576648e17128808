/*
 * Reports sessions, engagement, level progress and ad revenue to the attribution SDK. ManualStart
 * loads the app's keys and starts the SDK; until it has run, the level and engagement methods send
 * nothing because adKeys is empty. Token events all pass through SendToken, which skips those the
 * app has switched off. Attribution results come back through a callback, are kept in Attribution
 * and are logged.
 */
#include "kit/analytics/AttributionWrapper.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "kit/sdk/AttributionSdk.h"

namespace Vexlo::HyperCasual {
namespace {

// std::to_chars writes the shortest text that reads back as the same double, whatever the locale:
// 0.1 gives "0.1". It adds no terminating zero, so the end comes from result.ptr; 32 characters
// are enough for any double in this form.
std::string NumberText(double value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

AttributionWrapper::AttributionInfo::AttributionInfo(const sdk::AttributionRecord& record)
    : AdId(record.adid),
      Network(record.network),
      AdGroup(record.adgroup),
      Campaign(record.campaign),
      Creative(record.creative),
      ClickLabel(record.clickLabel),
      TrackerName(record.trackerName),
      TrackerToken(record.trackerToken),
      CostType(record.costType),
      CostAmount(record.costAmount),
      CostCurrency(record.costCurrency),
      FbInstallReferrer(record.fbInstallReferrer) {}

std::string AttributionWrapper::AttributionInfo::ToString() const {
  std::string text = "[AttributeionInfo]\n";
  auto line = [&text](const char* label, const std::string& value) {
    text += "\t";
    text += label;
    text += ": " + value + "\n";
  };
  line("AdId", AdId);
  line("Network", Network);
  line("AdGroup", AdGroup);
  line("Campaign", Campaign);
  line("Creative", Creative);
  line("ClickLabel", ClickLabel);
  line("TrackerName", TrackerName);
  line("TrackerToken", TrackerToken);
  line("CostType", CostType);
  // An absent cost prints as 0, so the log line cannot tell it from a real zero.
  line("CostAmount", NumberText(CostAmount.value_or(0)));
  line("CostCurrency", CostCurrency);
  line("FbInstallReferrer", FbInstallReferrer);
  return text;
}

void AttributionWrapper::ManualStart() {
  adKeys = AdKeys::Instantiate();
  sdk::AttributionConfig config;
  config.appToken = adKeys->AttributionAppToken().value_or("");
  config.environment = sdk::AttributionEnvironment::Production;
  config.needsCost = true;
  // The report may come after this component is gone: reach it by handle.
  config.attributionChangedDelegate = [self = engine::Ref<AttributionWrapper>(this)](
                                          const sdk::AttributionRecord& record) {
    if (auto* wrapper = self.Get()) wrapper->OnAttributionChanged(record);
  };
  // The SDK is started before the session token is sent, and the delegate is already in the config
  // by then, so an early report finds it.
  sdk::AttributionSdk::Start(config);
  SendToken(adKeys->AttributionSessionStartEventToken());
}

void AttributionWrapper::ManualUpdate() {
  time += engine::Time::deltaTime();
  if (time >= engagementEventInterval) {
    if (adKeys) SendToken(adKeys->AttributionEngagementEventToken());
    // Subtracting keeps the remainder, so the rhythm does not drift: with an interval of 10, a
    // time of 10.2 leaves 0.2. One update sends at most one event; a jump to 25 leaves 15, and the
    // next update sends again.
    time -= engagementEventInterval;
  }
}

void AttributionWrapper::OnLevelStart() {
  if (adKeys) SendToken(adKeys->AttributionLevelStartEventToken());
}

void AttributionWrapper::OnLevelEnd(bool justLooped) {
  if (!adKeys) return;
  SendToken(adKeys->AttributionLevelEndEventToken());
  // The loop token comes on top of the level-end token, not in its place.
  if (justLooped) SendToken(adKeys->AttributionLevelLoopEventToken());
}

// Works without adKeys, since the report carries no event token. The currency is fixed, so revenue
// must be passed in US dollars.
void AttributionWrapper::SendMediationRevenueEvent(double revenue, const std::string& networkName,
                                                   const std::string& adUnitId, const std::string& placement) {
  sdk::AttributionAdRevenue report;
  report.source = sdk::AttributionSdk::AdRevenueSourceMediation;
  report.revenue = revenue;
  report.currency = "USD";
  report.adRevenueNetwork = networkName;
  report.adRevenueUnit = adUnitId;
  report.adRevenuePlacement = placement;
  sdk::AttributionSdk::TrackAdRevenue(report);
}

void AttributionWrapper::CheckNewAttStatus() {
  sdk::AttributionSdk::CheckForNewAttStatus();
  // Logs that the request was made; the resulting status is not read here.
  engine::Log::Info("AttributionWrapper.CheckNewAttStatus(): asked the attribution SDK for a new tracking status");
}

void AttributionWrapper::OnAttributionChanged(const sdk::AttributionRecord& attribution) {
  // Replaces the previous result as a whole, so Attribution holds the latest report.
  Attribution = AttributionInfo(attribution);
  engine::Log::Info(Attribution->ToString());
}

void AttributionWrapper::SendToken(const AdKeys::Key& token) {
  // Absent and empty both mean off: the AdKeys base returns nullopt, while AdKeysCpiTest returns
  // empty strings for the events it disables.
  if (!token || token->empty()) return;
  sdk::AttributionSdk::TrackEvent(*token);
}

REGISTER_COMPONENT(AttributionWrapper)

}  // namespace Vexlo::HyperCasual
