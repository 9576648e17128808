/*
 * Fills one settings object from a JSON file and from command-line options. AddAdOptions ties the
 * options to the object's fields, and its file option calls LoadFile on the same object. LoadFile
 * parses into a copy and takes it over only on success, so a bad file changes nothing.
 */
#include "kit/sdk/AdSimulationSettings.h"

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace Vexlo::HyperCasual {

bool AdSimulationSettings::LoadFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    engine::Log::Error("AdSimulationSettings: cannot read \"" + path + "\"; keeping the current settings");
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // Parsing starts from the current values, and an exception halfway through spoils only this
  // copy.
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

// The file option's handler keeps a reference to `s`, so the settings object must still exist when
// the options are applied.
void AddAdOptions(engine::OptionList& options, AdSimulationSettings& s) {
  const char* group = "Ad simulation";
  // Declared first: options are applied in declaration order, so the file's
  // values are in place before any option given beside it overrides them.
  options
      .Text("--ad-settings",
            [&s](const std::string& path) { return s.LoadFile(path) ? std::string() : "cannot load " + path; },
            "JSON file of ad simulation settings")
      .Group(group);
  options.Value("--ad-init-seconds", s.initializeSeconds, "Seconds until the ad SDK is initialised")
      .Check(engine::OptionCheck::FiniteIn(0, 3600)).Group(group);
  options.Value("--ad-load-latency", s.loadLatencySeconds, "Seconds from a load request to its answer")
      .Check(engine::OptionCheck::FiniteIn(0, 3600)).Group(group);
  options.Value("--ad-fill-rate", s.fillRate, "Chance that an ad load is filled (0 to 1)")
      .Check(engine::OptionCheck::FiniteIn(0, 1)).Group(group);
  // One count covers all formats, banner retries included: with 2, a lone banner's first load and
  // first retry fail, and its third attempt goes on to the fill draw.
  options.Value("--ad-fail-loads", s.failLoads, "The first N ad loads fail")
      .Check(engine::OptionCheck::NonNegative()).Group(group);
  options.Value("--ad-fail-displays", s.failDisplays, "The first N ad shows fail to display")
      .Check(engine::OptionCheck::NonNegative()).Group(group);
  // The countdown still runs out and a rewarded ad still pays its reward; the close button and the
  // hidden event are what stay away.
  options.Flag("--ad-never-ends", s.neverEnds, "Full-screen ads never end nor report their end").Group(group);
  options.Value("--ad-seconds", s.adSeconds, "Countdown of a full-screen ad in seconds")
      .Check(engine::OptionCheck::FiniteIn(0, 3600)).Group(group);
  options.Value("--ad-revenue", s.revenue, "Revenue in USD per impression")
      .Check(engine::OptionCheck::FiniteIn(0, 1e6)).Group(group);
  // Clicks come at 1 second and then every half second, so a 3-second ad closed at once by the
  // simulated user has room for about five.
  options.Value("--ad-clicks", s.clicks, "Simulated clicks on each full-screen ad")
      .Check(engine::OptionCheck::NonNegative()).Group(group);
  options.Value("--ad-banner-clicks", s.bannerClicks, "Simulated clicks on each banner impression")
      .Check(engine::OptionCheck::NonNegative()).Group(group);
  options.Value("--ad-country", s.countryCode, "Country code the ad SDK reports").Group(group);
  // The same setting decides whether an open debugger screen is closed by itself.
  options.Value("--ad-auto-close", s.autoClose, "A simulated user closes finished ads: -1 headless only, 0 never, 1 always")
      .Check(engine::OptionCheck::IntegerIn(-1, 1)).Group(group);
}

}  // namespace Vexlo::HyperCasual
