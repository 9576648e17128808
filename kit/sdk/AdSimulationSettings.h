#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Options.h"
#include "engine/core/Reflection.h"

namespace Vexlo::HyperCasual {

/// How the simulated ad network behaves. Read from a JSON settings file
/// (--ad-settings) and the command line, which overrides the file.
struct AdSimulationSettings {
  /// Seconds until the SDK reports itself initialised.
  float initializeSeconds = 0.5f;
  /// Seconds between a load request and its answer.
  float loadLatencySeconds = 1.0f;
  /// Chance that a load is filled, 0 to 1.
  float fillRate = 1.0f;
  /// The first this many load requests fail whatever the fill rate.
  int failLoads = 0;
  /// The first this many show requests fail to display.
  int failDisplays = 0;
  /// Full-screen ads never report their end: no close button, no hidden callback.
  bool neverEnds = false;
  /// Length of a full-screen ad's countdown, after which it can be closed.
  float adSeconds = 3.0f;
  /// Revenue in USD reported for each impression (0 reports a zero-revenue impression).
  double revenue = 0.01;
  /// Simulated clicks on each shown full-screen ad.
  int clicks = 0;
  /// Simulated clicks on each banner impression.
  int bannerClicks = 0;
  /// Seconds between banner impressions while it is shown.
  float bannerRefreshSeconds = 30.0f;
  /// The configuration's country code, as the SDK reports it.
  std::string countryCode = "US";
  std::string networkName = "SimulatedNetwork";
  /// Whether a simulated user closes an ad once its countdown ends:
  /// -1 in headless runs only, 0 never, 1 always.
  int autoClose = -1;
  /// Fill draws; 0 takes the engine's seed.
  std::uint64_t seed = 0;

  REFLECT(initializeSeconds, loadLatencySeconds, fillRate, failLoads, failDisplays, neverEnds, adSeconds, revenue,
          clicks, bannerClicks, bannerRefreshSeconds, countryCode, networkName, autoClose, seed)

  /// Reads a settings file over these values; false (and a log line naming
  /// the file) when it cannot be read or is malformed, leaving them as they were.
  bool LoadFile(const std::string& path);
};

/// The ad simulation's command-line options.
void AddAdOptions(engine::OptionList& options, AdSimulationSettings& settings);

}  // namespace Vexlo::HyperCasual
