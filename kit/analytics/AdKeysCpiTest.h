#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Reflection.h"
#include "kit/analytics/AdKeys.h"

namespace Vexlo::HyperCasual {

/// The deployment values behind the CPI test build's keys. They live in the
/// resource "Vexlo/HyperCasual/AdKeysCpiTest" rather than in code, so a
/// deployment changes them without a rebuild.
struct AdKeysCpiTestSettings {
  std::string AttributionAppToken;
  std::string InterstitialAdUnitId;
  std::string BannerAdUnitId;
  REFLECT(AttributionAppToken, InterstitialAdUnitId, BannerAdUnitId)
};

/// The CPI test build: interstitials and banners on, rewarded ads and all
/// attribution event tokens off.
class AdKeysCpiTest : public AdKeys {
 public:
  static constexpr const char* kSettingsResource = "Vexlo/HyperCasual/AdKeysCpiTest";

  AdKeysCpiTest();

  Key InterstitialAdUnitId() const override { return settings_.InterstitialAdUnitId; }
  Key RewardedAdUnitId() const override { return std::string(); }
  Key BannerAdUnitId() const override { return settings_.BannerAdUnitId; }
  Key AttributionAppToken() const override { return settings_.AttributionAppToken; }
  Key AttributionEngagementEventToken() const override { return std::string(); }
  Key AttributionLevelEndEventToken() const override { return std::string(); }
  Key AttributionLevelLoopEventToken() const override { return std::string(); }
  Key AttributionLevelStartEventToken() const override { return std::string(); }
  // The session-start token is left to the base: absent.

  /// Replaces the resource's values (a command-line option, a test); nullopt
  /// goes back to the resource.
  static void SetSettingsOverride(std::optional<AdKeysCpiTestSettings> settings);
  /// The override from a JSON file of the resource's form; false (and an error
  /// line, the resource staying in force) when it cannot be read.
  static bool LoadSettingsOverride(const std::filesystem::path& file);

 private:
  AdKeysCpiTestSettings settings_;
};

}  // namespace Vexlo::HyperCasual
