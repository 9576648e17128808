#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "tests/fuzz/targets/FuzzTarget.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFuzz = fs::path(FARTGAME_SOURCE_ASSETS_DIR).parent_path() / "tests" / "fuzz";

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> FilesUnder(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return files;
  for (auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A finding of a fuzz run is fixed once and stays fixed: its input goes to
// regressions/<target>/, and this run (the ordinary build, so CI checks it
// every time) replays it with the seeds. A target that aborts fails the run.
TEST(FuzzReplay, EverySeedAndEveryPastFindingRunsCleanThroughItsTarget) {
  ASSERT_FALSE(fuzz::Targets().empty());
  for (auto& [name, target] : fuzz::Targets()) {
    SCOPED_TRACE(name);
    auto seeds = FilesUnder(kFuzz / "corpus" / name);
    EXPECT_FALSE(seeds.empty()) << "no seed corpus for " << name;
    for (auto& file : seeds) target(Read(file));
    for (auto& file : FilesUnder(kFuzz / "regressions" / name)) target(Read(file));
  }
}

TEST(FuzzReplay, EveryCorpusAndRegressionFolderNamesATarget) {
  for (const char* kind : {"corpus", "regressions"}) {
    std::error_code ec;
    if (!fs::is_directory(kFuzz / kind, ec)) continue;
    for (auto& entry : fs::directory_iterator(kFuzz / kind)) {
      EXPECT_TRUE(fuzz::Targets().count(entry.path().filename().string())) << entry.path();
    }
  }
}

}  // namespace
