#include "game/framework/LevelTable.h"

#include <algorithm>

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
