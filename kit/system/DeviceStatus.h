#pragma once
#include <string>
#include <string_view>

namespace Vexlo::HyperCasual {

/// The device's languages the kit tells apart (its prompts are localised for these).
enum class SystemLanguage { English, Japanese, Chinese, ChineseSimplified, ChineseTraditional, Other };

/// What a phone reports about itself and a desktop build takes from its
/// settings: network reachability and the device language. One state per
/// process; the kit's installer sets it from the command line.
class DeviceStatus {
 public:
  /// Any kind of network connection (the phone's "reachability" is not none).
  static bool IsNetworkReachable() { return reachable_; }
  static void SetNetworkReachable(bool reachable) { reachable_ = reachable; }

  static SystemLanguage Language() { return language_; }
  static void SetLanguage(SystemLanguage language) { language_ = language; }

  /// Accepts language tags ("en", "ja", "zh", "zh-Hans", "zh-CN", "zh-Hant",
  /// "zh-TW", "ja_JP.UTF-8") and names ("Japanese", "ChineseSimplified").
  /// Returns false for text it does not know, leaving `out` unchanged.
  static bool ParseLanguage(std::string_view text, SystemLanguage& out);
  static std::string_view LanguageName(SystemLanguage language);

  /// Back to the defaults: online, English.
  static void Reset() {
    reachable_ = true;
    language_ = SystemLanguage::English;
  }

 private:
  static inline bool reachable_ = true;
  static inline SystemLanguage language_ = SystemLanguage::English;
};

}  // namespace Vexlo::HyperCasual
