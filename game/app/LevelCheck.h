#pragma once
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace game {

/// What a designer must know about one level of one table.
struct LevelFinding {
  std::string table;  // "LevelTables/32c"
  std::string entry;  // the table's entry ("Campaign/Level07"), or empty for the table itself
  std::string message;
};

struct LevelCheckResult {
  int tables = 0;
  int levels = 0;
  std::vector<LevelFinding> errors;
};

/// Loads each table (every one under LevelTables/ when `tables` is empty; a
/// name may be given with or without the folder) and builds each of its
/// levels in `scene`, one at a time: template errors with their file and
/// path, a level without a goal, an object placed outside the stage walls,
/// an entry that names no level. Each level is destroyed again.
LevelCheckResult CheckLevels(engine::Scene& scene, std::vector<std::string> tables);

/// The table's resource path for a name given on the command line.
std::string LevelTablePath(const std::string& name);

/// Prints the findings and a summary line; the process's exit code.
int ReportLevelCheck(const LevelCheckResult& result);

}  // namespace game
