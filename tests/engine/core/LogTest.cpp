/*
 * Sends lines through the process-wide Log and compares the file it writes, and in one case the
 * terminal output, with the expected text. Repeated lines are held back as counts until a new
 * line, a flush or the closing of the file, so tests close the file before reading it. TearDown
 * puts the shared settings back for whatever runs next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("fartgame-log-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = (dir_ / "game.log").string();
    previous_ = Log::MinimumPrintedLevel();
  }
  void TearDown() override {
    // Closes the log before its directory is removed.
    Log::SetFile("");
    Log::SetFileRotation(4u << 20, 3);
    Log::SetMinimumPrintedLevel(previous_);
    fs::remove_all(dir_);
  }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
  std::string file_;
  LogLevel previous_{};
};

TEST_F(LogTest, LinesRepeatingInACycleAreFoldedIntoCountsBeforeTheNextNewLine) {
  Log::SetFile(file_);
  // The first round is written in full and the other 99 become counts. The three lines alternate,
  // so folding has to recognise a cycle and not just equal neighbours.
  for (int i = 0; i < 100; ++i) {
    Log::Warning("AddForce");
    Log::Warning("ResetAll");
    Log::Info("Cant show");
  }
  Log::Error("something new");
  Log::SetFile("");
  EXPECT_EQ(Read(file_),
            "[warning] AddForce\n[warning] ResetAll\n[info] Cant show\n"
            "[warning] … repeated 99 times: AddForce\n[warning] … repeated 99 times: ResetAll\n"
            "[info] … repeated 99 times: Cant show\n[error] something new\n");
}

TEST_F(LogTest, TheCountOfLinesStillRepeatingIsWrittenWhenTheFileCloses) {
  Log::SetFile(file_);
  for (int i = 0; i < 5; ++i) Log::Warning("per frame");
  Log::SetFile("");
  EXPECT_EQ(Read(file_), "[warning] per frame\n[warning] … repeated 4 times: per frame\n");
}

TEST_F(LogTest, ExceptionsWithDifferentStacksAreNotFoldedTogether) {
  Log::SetFile(file_);
  Log::Exception("boom", "  at A\n");
  Log::Exception("boom", "  at B\n");
  Log::SetFile("");
  EXPECT_EQ(Read(file_), "[exception] boom\n  at A\n[exception] boom\n  at B\n");
}

TEST_F(LogTest, TheTerminalShowsItsLevelAndUpWhileTheFileKeepsEveryLine) {
  Log::SetMinimumPrintedLevel(LogLevel::Warning);
  Log::SetFile(file_);
  testing::internal::CaptureStderr();
  Log::Info("detail");
  Log::Warning("heads up");
  Log::Warning("heads up");
  // Brings the pending count to the terminal while it is still being captured. The file shows that
  // count only once, so closing does not write it again.
  Log::Flush();
  std::string terminal = testing::internal::GetCapturedStderr();
  Log::SetFile("");
  EXPECT_EQ(terminal, "[warning] heads up\n[warning] … repeated 1 times: heads up\n");
  EXPECT_EQ(Read(file_), "[info] detail\n[warning] heads up\n[warning] … repeated 1 times: heads up\n");
}

TEST_F(LogTest, TheFileRotatesAtItsSizeKeepingTheLastFew) {
  Log::SetFileRotation(1000, 2);
  Log::SetFile(file_);
  // The lines take about 32 bytes each, some 12,700 in all, which is enough for a dozen files of
  // 1000. Only the current one and two older ones may remain.
  for (int i = 0; i < 400; ++i) Log::Info("distinct line number " + std::to_string(i));
  Log::SetFile("");
  EXPECT_TRUE(fs::exists(file_ + ".1"));
  EXPECT_TRUE(fs::exists(file_ + ".2"));
  EXPECT_FALSE(fs::exists(file_ + ".3"));
  // The slack of 100 bytes leaves room for a line that crosses the limit.
  for (const std::string& name : {file_, file_ + ".1", file_ + ".2"}) EXPECT_LT(fs::file_size(name), 1100u) << name;
  EXPECT_NE(Read(file_).find("distinct line number 399\n"), std::string::npos);
  EXPECT_NE(Read(file_ + ".1").find("distinct line number"), std::string::npos);
}

}  // namespace
