#pragma once
#include "engine/core/Options.h"
#include "kit/analytics/AdKeysCpiTest.h"

namespace Vexlo::HyperCasual {

/// "--ad-keys FILE": the deployment's app token and ad unit ids, in place of
/// the ones in the app's resources.
inline void AddAdKeysOptions(engine::OptionList& options) {
  options
      .Text("--ad-keys",
            [](const std::string& file) {
              AdKeysCpiTest::LoadSettingsOverride(file);
              return std::string();
            },
            "JSON file with AttributionAppToken, InterstitialAdUnitId and BannerAdUnitId")
      .Check(engine::OptionCheck::ExistingFile());
}

}  // namespace Vexlo::HyperCasual
