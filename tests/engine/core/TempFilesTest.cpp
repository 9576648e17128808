/*
 * Checks that files written by tests go into a per-process temporary folder and that the folder is
 * gone once the process has ended. The second test runs the first one in a child process, since
 * the clean-up can only be seen from outside.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Preferences.h"
#include "support/HeadlessConfig.h"

namespace {

namespace fs = std::filesystem;

// Writes what fixtures write: an engine's data folder with a stored preference
// file, and a loose file beside it.
TEST(TemporaryFiles, AFixtureWritesIntoTheProcessFolder) {
  engine::EngineConfig config = testsupport::HeadlessConfig("temp-files");
  config.usePreferencesFile = true;
  {
    // Scoped so that the engine has ended before its files are looked for.
    engine::Engine engine(config);
    engine::Preferences::SetString("k", "v");
    engine::Preferences::Save();
  }
  std::ofstream(testsupport::ProcessTempDir() / "loose.txt") << "x";
  EXPECT_TRUE(fs::exists(config.dataDir / "preferences.json"));
  EXPECT_EQ(config.dataDir.parent_path(), testsupport::ProcessTempDir());
}

TEST(TemporaryFiles, ATestProcessLeavesNothingInTheTemporaryFolder) {
  const fs::path tmp = testsupport::ProcessTempDir() / "child-tmp";
  fs::create_directories(tmp);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string command = "TMPDIR=" + tmp.string() + " " + self +
                              " --gtest_filter=TemporaryFiles.AFixtureWritesIntoTheProcessFolder > /dev/null 2>&1";
  // A failed child would make the empty folder below prove nothing.
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(fs::is_empty(tmp)) << "left in " << tmp << ": " << fs::directory_iterator(tmp)->path();
}

}  // namespace
