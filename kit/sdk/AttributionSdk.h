#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace Vexlo::HyperCasual::sdk {

enum class AttributionEnvironment { Sandbox, Production };

/// The install's attribution as the attribution SDK reports it.
struct AttributionRecord {
  std::string adid, network, adgroup, campaign, creative, clickLabel, trackerName, trackerToken, costType;
  std::optional<double> costAmount;
  std::string costCurrency, fbInstallReferrer;
};

struct AttributionConfig {
  std::string appToken;
  AttributionEnvironment environment = AttributionEnvironment::Sandbox;
  bool needsCost = false;
  std::function<void(const AttributionRecord&)> attributionChangedDelegate;
};

struct AttributionAdRevenue {
  std::string source;
  double revenue = 0;
  std::string currency;
  std::string adRevenueNetwork, adRevenueUnit, adRevenuePlacement;
};

/// Stand-in for the install-attribution SDK. It keeps what it is asked to
/// report in memory and in "attribution_sdk.jsonl" in the data folder, and,
/// once started, reports the attribution set in settings() after a delay on
/// the main thread. Without an app token it refuses to start, as the real one
/// does, and drops what it is then asked to track.
class AttributionSdk {
 public:
  /// The SDK's source identifier for revenue reported by an ad-mediation SDK.
  static constexpr const char* AdRevenueSourceMediation = "ad_mediation_sdk";

  struct Settings {
    /// Reported to the attribution delegate after start; none: no report.
    std::optional<AttributionRecord> attribution;
    double attributionDelaySeconds = 1.0;
  };
  static Settings& settings();

  static void Start(const AttributionConfig& config);
  static bool Started();
  /// One event with that token and no parameters.
  static void TrackEvent(const std::string& eventToken);
  static void TrackAdRevenue(const AttributionAdRevenue& revenue);
  static void CheckForNewAttStatus();

  /// The most recent records memory keeps: at least this many, at most twice.
  static constexpr std::size_t kRecordsKept = 5000;
  /// {"time", "frame", "call": "start"|"event"|"adRevenue"|"attStatusCheck", ...}, oldest first
  /// (the recent part, see kRecordsKept).
  static const std::vector<engine::Json>& Records();
  /// The tokens of tracked events, in order.
  static std::vector<std::string> TrackedTokens();
  /// Forgets records and start, restores the default settings.
  static void Reset();

  static constexpr const char* kLogFileName = "attribution_sdk.jsonl";
};

}  // namespace Vexlo::HyperCasual::sdk
