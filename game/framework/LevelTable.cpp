#include "game/framework/LevelTable.h"

#include <algorithm>
#include <charconv>

namespace game {

void LevelTable::GetLevelsName() {
  std::string folder = fileName.empty() ? "Levels" : "Levels/" + fileName;
  std::vector<std::string> names;
  for (const std::string& path : engine::Resources::ListAll(folder)) {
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

std::string LevelTable::FindEntry(const std::string& name) const {
  for (const std::string& entry : levelsName) {
    if (entry == name) return entry;
  }
  for (const std::string& entry : levelsName) {
    if (entry.size() > name.size() && entry.ends_with(name) && entry[entry.size() - name.size() - 1] == '/') return entry;
  }
  std::size_t place = 0;
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), place);
  if (error == std::errc() && end == name.data() + name.size() && place >= 1 && place <= levelsName.size()) {
    return levelsName[place - 1];
  }
  return "";
}

}  // namespace game
