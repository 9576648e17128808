#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Resources.h"
#include "support/HeadlessConfig.h"

namespace fs = std::filesystem;

// An assets folder mirrored with links (as tools and tests overlay a few files
// on the shipped ones) lists every file by its own name under the root, not by
// where its link points.
TEST(ResourcesTest, LinkedFilesAreListedUnderTheRoot) {
  fs::path base = testsupport::ProcessTempDir() / ("fartgame-resources-" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::create_directories(base / "elsewhere");
  fs::create_directories(base / "root/Clips");
  std::ofstream(base / "elsewhere/Walk.json") << "{}";
  std::ofstream(base / "root/Clips/Run.json") << "{}";
  fs::create_symlink(base / "elsewhere/Walk.json", base / "root/Clips/Walk.json");
  fs::path previous = engine::Resources::Root();
  engine::Resources::SetRoot(base / "root");
  auto listed = engine::Resources::ListAll("Clips");
  bool loads = engine::Resources::LoadJson(listed.empty() ? "" : listed.back()).has_value();
  engine::Resources::SetRoot(previous);
  fs::remove_all(base);
  EXPECT_EQ(listed, (std::vector<std::string>{"Clips/Run", "Clips/Walk"}));
  EXPECT_TRUE(loads);
}
