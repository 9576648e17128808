/*
 * Feeds arbitrary bytes to the preferences store as its file, then checks that one string and one
 * integer are unchanged after saving and opening again.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Preferences.h"
#include "tests/fuzz/targets/FuzzTarget.h"

FUZZ_TARGET(preferences) {
  // The process id keeps fuzz processes running side by side out of each other's file.
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("fartgame-fuzz-preferences-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto file = folder / "preferences.json";
  // The unnamed stream closes at the end of this statement, so the bytes are written out before
  // Open reads them.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << input;
  engine::Preferences::Open(file);
  const std::string probe = engine::Preferences::GetString("Vexlo.HyperCasual.SystemService.SaveData");
  const long long level = engine::Preferences::GetInt("LevelCount");
  // What was read is written whole and reads back the same.
  FUZZ_CHECK(engine::Preferences::Save());
  engine::Preferences::Open(file);
  FUZZ_CHECK(engine::Preferences::GetString("Vexlo.HyperCasual.SystemService.SaveData") == probe);
  FUZZ_CHECK(engine::Preferences::GetInt("LevelCount") == level);
}
