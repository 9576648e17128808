/*
 * Gathers level names from the resources into levelsName and resolves a typed name to an index in
 * that list.
 */
#include "game/framework/LevelTable.h"

#include <algorithm>
#include <charconv>

namespace game {

void LevelTable::GetLevelsName() {
  std::string folder = fileName.empty() ? "Levels" : "Levels/" + fileName;
  std::vector<std::string> names;
  for (const std::string& path : engine::Resources::ListAll(folder)) {
    // Without a slash, npos + 1 wraps to 0 and the whole path is kept.
    names.push_back(path.substr(path.find_last_of('/') + 1));
  }
  if (levelsName.empty()) {
    levelsName = names;
    return;
  }
  for (const std::string& name : names) {
    std::string entry = fileName.empty() ? name : fileName + "/" + name;
    if (std::find(levelsName.begin(), levelsName.end(), entry) == levelsName.end()) levelsName.push_back(entry);
  }
}

std::optional<int> LevelTable::FindPlace(const std::string& name) const {
  const int count = static_cast<int>(levelsName.size());
  for (int i = 0; i < count; ++i) {
    if (levelsName[static_cast<std::size_t>(i)] == name) return i;
  }
  for (int i = 0; i < count; ++i) {
    const std::string& entry = levelsName[static_cast<std::size_t>(i)];
    // The slash test accepts whole parts only: "3" does not match "Tutorial/Level3", but "Level3"
    // does, its slash being at 15 - 6 - 1 = 8.
    if (entry.size() > name.size() && entry.ends_with(name) && entry[entry.size() - name.size() - 1] == '/') return i;
  }
  std::size_t place = 0;
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), place);
  // Numbers are tried last, so a level actually named "2" wins over the second place. With five
  // levels "5" gives index 4, while "0", "6" and "2b" give nothing.
  if (error == std::errc() && end == name.data() + name.size() && place >= 1 && place <= levelsName.size()) {
    return static_cast<int>(place - 1);
  }
  return std::nullopt;
}

}  // namespace game
