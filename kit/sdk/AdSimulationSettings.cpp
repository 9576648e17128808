#include "kit/sdk/AdSimulationSettings.h"

#include <CLI/CLI.hpp>

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/OptionChecks.h"

namespace Vexlo::HyperCasual {

bool AdSimulationSettings::LoadFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    engine::Log::Error("AdSimulationSettings: cannot read \"" + path + "\"; keeping the current settings");
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  AdSimulationSettings read = *this;
  try {
    engine::FromJsonOverwrite(text.str(), read);
  } catch (const std::exception& e) {
    engine::Log::Error("AdSimulationSettings: \"" + path + "\": " + e.what() + "; keeping the current settings");
    return false;
  }
  *this = read;
  return true;
}

void AddAdOptions(CLI::App& app, AdSimulationSettings& s) {
  const char* group = "Ad simulation";
  // Declared first: CLI11 applies options in declaration order, so the file's
  // values are in place before any option given beside it overrides them.
  app.add_option_function<std::string>(
         "--ad-settings", [&s](const std::string& path) {
           if (!s.LoadFile(path)) throw CLI::ValidationError("--ad-settings", "cannot load " + path);
         },
         "JSON file of ad simulation settings")
      ->group(group);
  app.add_option("--ad-init-seconds", s.initializeSeconds, "Seconds until the ad SDK is initialised")
      ->check(engine::FiniteIn(0, 3600))->group(group);
  app.add_option("--ad-load-latency", s.loadLatencySeconds, "Seconds from a load request to its answer")
      ->check(engine::FiniteIn(0, 3600))->group(group);
  app.add_option("--ad-fill-rate", s.fillRate, "Chance that an ad load is filled (0 to 1)")
      ->check(engine::FiniteIn(0, 1))->group(group);
  app.add_option("--ad-fail-loads", s.failLoads, "The first N ad loads fail")->check(CLI::NonNegativeNumber)->group(group);
  app.add_option("--ad-fail-displays", s.failDisplays, "The first N ad shows fail to display")
      ->check(CLI::NonNegativeNumber)->group(group);
  app.add_flag("--ad-never-ends", s.neverEnds, "Full-screen ads never end nor report their end")->group(group);
  app.add_option("--ad-seconds", s.adSeconds, "Countdown of a full-screen ad in seconds")
      ->check(engine::FiniteIn(0, 3600))->group(group);
  app.add_option("--ad-revenue", s.revenue, "Revenue in USD per impression")
      ->check(engine::FiniteIn(0, 1e6))->group(group);
  app.add_option("--ad-clicks", s.clicks, "Simulated clicks on each full-screen ad")
      ->check(CLI::NonNegativeNumber)->group(group);
  app.add_option("--ad-banner-clicks", s.bannerClicks, "Simulated clicks on each banner impression")
      ->check(CLI::NonNegativeNumber)->group(group);
  app.add_option("--ad-country", s.countryCode, "Country code the ad SDK reports")->group(group);
  app.add_option("--ad-auto-close", s.autoClose, "A simulated user closes finished ads: -1 headless only, 0 never, 1 always")
      ->check(CLI::Range(-1, 1))->group(group);
}

}  // namespace Vexlo::HyperCasual
