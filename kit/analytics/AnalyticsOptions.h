#pragma once
#include <CLI/CLI.hpp>

#include "kit/analytics/AdKeysCpiTest.h"

namespace Vexlo::HyperCasual {

/// "--ad-keys FILE": the deployment's app token and ad unit ids, in place of
/// the ones in the app's resources.
inline void AddAdKeysOptions(CLI::App& app) {
  app.add_option_function<std::string>(
         "--ad-keys", [](const std::string& file) { AdKeysCpiTest::LoadSettingsOverride(file); },
         "JSON file with AttributionAppToken, InterstitialAdUnitId and BannerAdUnitId")
      ->check(CLI::ExistingFile);
}

}  // namespace Vexlo::HyperCasual
