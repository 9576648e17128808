#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/abtest/AbTestEntry.h"

namespace Vexlo::HyperCasual {

/// Read access to the stored test groups: slot i holds "<prefix>_<value>" for
/// the test with index i, or empty text. The list is shared, not copied, so a
/// list handed out earlier sees groups drawn later into the same record.
class AbTestValueList {
 public:
  using Values = std::shared_ptr<const std::vector<std::string>>;

  /// A null `values` is an absent list: every getter falls back to its default.
  explicit AbTestValueList(Values values) : values_(std::move(values)) {}
  /// A list of its own (tools and tests).
  static AbTestValueList Of(std::vector<std::string> values) {
    return AbTestValueList(std::make_shared<const std::vector<std::string>>(std::move(values)));
  }

  /// The slot's text; absent for an absent list or an index outside it.
  std::optional<std::string> GetTestGroupRawValue(int index) const;
  /// True with the assigned value when slot `index` starts with `prefix` and "_".
  bool TryGetTestGroupStringValue(std::optional<std::string>& value, int index, const std::string& prefix) const;
  bool HasTestGroupValue(const AbTestEntry* entry) const;

  std::string GetTestGroupStringValue(int index, const std::string& prefix, const std::string& defaultValue) const;
  /// The assigned value, or the entry's first declared value (empty for an
  /// absent entry or one without values).
  std::string GetTestGroupStringValue(const AbTestEntry* entry) const;
  /// The assigned value, or `defaultValue` (also for an absent entry).
  std::string GetTestGroupStringValue(const AbTestEntry* entry, const std::string& defaultValue) const;

  bool GetTestGroupBoolValue(int index, const std::string& prefix, bool defaultValue) const;
  bool GetTestGroupBoolValue(const AbTestEntry* entry, bool defaultValue) const;
  bool GetTestGroupBoolValue(const AbTestEntry* entry) const;

  int GetTestGroupIntValue(int index, const std::string& prefix, int defaultValue) const;
  int GetTestGroupIntValue(const AbTestEntry* entry, int defaultValue) const;
  int GetTestGroupIntValue(const AbTestEntry* entry) const;

  float GetTestGroupFloatValue(int index, const std::string& prefix, float defaultValue) const;
  float GetTestGroupFloatValue(const AbTestEntry* entry, float defaultValue) const;
  float GetTestGroupFloatValue(const AbTestEntry* entry) const;

  /// "on" / "off" in any letter case; anything else (and empty) gives `defaultValue`.
  static bool ToBool(std::string_view value, bool defaultValue);
  /// A decimal integer (optional sign, surrounding blanks allowed) that fits an int.
  static int ToInt(std::string_view value, int defaultValue);
  /// A finite decimal number with "." as the separator, whatever the locale.
  static float ToFloat(std::string_view value, float defaultValue);

 private:
  std::optional<std::string> Assigned(const AbTestEntry* entry) const;
  Values values_;
};

}  // namespace Vexlo::HyperCasual
