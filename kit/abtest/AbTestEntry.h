#pragma once
#include <string>
#include <utility>
#include <vector>

namespace Vexlo::HyperCasual {

/// One A/B test: its slot in the stored list, its name and the values an
/// install can be assigned (each equally likely).
class AbTestEntry {
 public:
  AbTestEntry(int index, std::string prefix, std::vector<std::string> values)
      : index(index), prefix(std::move(prefix)), values(std::move(values)) {}

  /// A test whose groups are "on" and "off".
  static AbTestEntry CreateBool(int index, std::string prefix) {
    return AbTestEntry(index, std::move(prefix), {"on", "off"});
  }

  int index;
  std::string prefix;
  std::vector<std::string> values;
};

}  // namespace Vexlo::HyperCasual
