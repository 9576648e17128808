/*
 * Supplies the test build's keys from one of two sources: an override held in a function-local
 * static, or else the app's resource. The constructor copies the values, so an override has to be
 * in place before the object is created and does not reach existing ones. Malformed values are
 * reported but still used.
 */
#include "kit/analytics/AdKeysCpiTest.h"

#include <fstream>
#include <regex>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace Vexlo::HyperCasual {
namespace {

std::optional<AdKeysCpiTestSettings>& Override() {
  static std::optional<AdKeysCpiTestSettings> settings;
  return settings;
}

void CheckForm(const std::string& name, const std::string& value, const std::regex& form, const char* expected) {
  // The whole value must match, so an 11-character app token or an empty id draws a warning.
  if (!std::regex_match(value, form)) {
    engine::Log::Warning("AdKeysCpiTest: " + name + " \"" + value + "\" is not " + expected);
  }
}

}  // namespace

AdKeysCpiTest::AdKeysCpiTest() {
  if (Override()) {
    settings_ = *Override();
  } else if (auto loaded = engine::Resources::LoadData<AdKeysCpiTestSettings>(kSettingsResource)) {
    settings_ = *loaded;
  } else {
    engine::Log::Error(std::string("AdKeysCpiTest: the resource ") + kSettingsResource +
                       " is missing; ads and attribution are off");
    // The settings stay empty strings here, which AttributionWrapper::SendToken treats like an
    // absent key.
    return;
  }
  static const std::regex token("[a-z0-9]{12}");
  static const std::regex adUnit("[0-9a-f]{16}");
  CheckForm("AttributionAppToken", settings_.AttributionAppToken, token, "12 lower-case letters and digits");
  CheckForm("InterstitialAdUnitId", settings_.InterstitialAdUnitId, adUnit, "16 lower-case hexadecimal digits");
  CheckForm("BannerAdUnitId", settings_.BannerAdUnitId, adUnit, "16 lower-case hexadecimal digits");
}

void AdKeysCpiTest::SetSettingsOverride(std::optional<AdKeysCpiTestSettings> settings) {
  Override() = std::move(settings);
}

bool AdKeysCpiTest::LoadSettingsOverride(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // A file that failed to open is caught here; an empty one goes on to the parser.
  if (!in) {
    engine::Log::Error("AdKeysCpiTest: cannot read the ad keys file " + file.string());
    return false;
  }
  try {
    // If parsing throws, the assignment does not happen and any earlier override stays in force.
    Override() = engine::FromJson<AdKeysCpiTestSettings>(text.str());
    return true;
  } catch (const std::exception& e) {
    engine::Log::Error("AdKeysCpiTest: the ad keys file " + file.string() + " is not usable: " + e.what());
    return false;
  }
}

REGISTER_AD_KEYS(AdKeysCpiTest)

}  // namespace Vexlo::HyperCasual
