#pragma once
#include <string>
#include <string_view>

#include "engine/core/Services.h"

namespace Vexlo::HyperCasual {

/// The device's languages the kit tells apart (its prompts are localised for these).
enum class SystemLanguage { English, Japanese, Chinese, ChineseSimplified, ChineseTraditional, Other };

/// What a phone reports about itself and a desktop build takes from its
/// settings: network reachability and the device language. Kept by the
/// running engine; the kit's installer sets it from the command line.
class DeviceStatus {
 public:
  /// Any kind of network connection (the phone's "reachability" is not none).
  static bool IsNetworkReachable() { return S().reachable; }
  static void SetNetworkReachable(bool reachable) { S().reachable = reachable; }

  static SystemLanguage Language() { return S().language; }
  static void SetLanguage(SystemLanguage language) { S().language = language; }

  /// Accepts language tags ("en", "ja", "zh", "zh-Hans", "zh-CN", "zh-Hant",
  /// "zh-TW", "ja_JP.UTF-8") and names ("Japanese", "ChineseSimplified").
  /// Returns false for text it does not know, leaving `out` unchanged.
  static bool ParseLanguage(std::string_view text, SystemLanguage& out);
  static std::string_view LanguageName(SystemLanguage language);

  /// Back to the defaults: online, English.
  static void Reset() { S() = State{}; }

 private:
  struct State {
    bool reachable = true;
    SystemLanguage language = SystemLanguage::English;
  };
  static State& S() { return engine::Services::Current().Get<State>(); }
};

}  // namespace Vexlo::HyperCasual
