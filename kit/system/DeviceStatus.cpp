/*
 * Maps language text to a SystemLanguage and a SystemLanguage back to its name. ParseLanguage
 * normalises the text with Lower, then goes from the most specific test to the least: the exact
 * table, the Chinese script prefixes, the primary subtag, and last a test of shape alone that
 * yields Other. The output is written only on a match.
 */
#include "kit/system/DeviceStatus.h"

#include <algorithm>
#include <cctype>

namespace Vexlo::HyperCasual {

namespace {
// Does more than change case: "ja_JP.UTF-8" comes out as "ja-jp".
std::string Lower(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter matters, since std::tolower is undefined for negative char values.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Locale strings carry an encoding and modifiers ("ja_JP.UTF-8@x"); only the tag matters.
  if (auto cut = out.find_first_of(".@"); cut != std::string::npos) out.resize(cut);
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}
}  // namespace

bool DeviceStatus::ParseLanguage(std::string_view text, SystemLanguage& out) {
  const std::string t = Lower(text);
  // Text that begins with "." or "@" is also empty by now, as Lower cuts there.
  if (t.empty()) return false;
  struct Entry {
    const char* key;
    SystemLanguage language;
  };
  // Keys must be in the form Lower produces, lower case with hyphens, or they never match. The
  // names from LanguageName are all covered, so they parse back to the same value.
  static const Entry exact[] = {
      {"english", SystemLanguage::English},
      {"japanese", SystemLanguage::Japanese},
      {"chinese", SystemLanguage::Chinese},
      {"chinesesimplified", SystemLanguage::ChineseSimplified},
      {"chinesetraditional", SystemLanguage::ChineseTraditional},
      {"other", SystemLanguage::Other},
      {"zh-hans", SystemLanguage::ChineseSimplified},
      {"zh-cn", SystemLanguage::ChineseSimplified},
      {"zh-sg", SystemLanguage::ChineseSimplified},
      {"zh-hant", SystemLanguage::ChineseTraditional},
      {"zh-tw", SystemLanguage::ChineseTraditional},
      {"zh-hk", SystemLanguage::ChineseTraditional},
      {"zh-mo", SystemLanguage::ChineseTraditional},
      {"zh", SystemLanguage::Chinese},
      {"ja", SystemLanguage::Japanese},
      {"en", SystemLanguage::English},
      {"c", SystemLanguage::English},
      {"posix", SystemLanguage::English},
  };
  for (const Entry& e : exact) {
    if (t == e.key) {
      out = e.language;
      return true;
    }
  }
  // A tag with a region the table does not list ("en-GB", "ja-JP", "zh-Hans-CN").
  if (t.rfind("zh-hans", 0) == 0) return out = SystemLanguage::ChineseSimplified, true;
  if (t.rfind("zh-hant", 0) == 0) return out = SystemLanguage::ChineseTraditional, true;
  // The script prefixes have to be tested before this, as "zh-hant-tw" is cut to "zh" here and
  // would give plain Chinese. Text without a hyphen is kept whole.
  auto primary = t.substr(0, t.find('-'));
  if (primary == "en") return out = SystemLanguage::English, true;
  if (primary == "ja") return out = SystemLanguage::Japanese, true;
  if (primary == "zh") return out = SystemLanguage::Chinese, true;
  // Any other well-formed two- or three-letter tag is a language the kit has no text for.
  if ((primary.size() == 2 || primary.size() == 3) &&
      std::all_of(primary.begin(), primary.end(), [](unsigned char c) { return std::isalpha(c); })) {
    // "fr-FR" ends up here through "fr", while "klingon" is too long and is refused.
    out = SystemLanguage::Other;
    return true;
  }
  return false;
}

std::string_view DeviceStatus::LanguageName(SystemLanguage language) {
  switch (language) {
    case SystemLanguage::English: return "English";
    case SystemLanguage::Japanese: return "Japanese";
    case SystemLanguage::Chinese: return "Chinese";
    case SystemLanguage::ChineseSimplified: return "ChineseSimplified";
    case SystemLanguage::ChineseTraditional: return "ChineseTraditional";
    case SystemLanguage::Other: return "Other";
  }
  // Reached only by a value outside the enumerators, each of which has its case above.
  return "Other";
}

}  // namespace Vexlo::HyperCasual
