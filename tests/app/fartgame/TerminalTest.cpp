/*
 * Runs the built game as a child process and checks what its logging leaves on the terminal and in
 * the log file. Play starts it through the shell, waits for it, reads both texts and deletes the
 * folder. The tests then look for the info tag and the mark of folded repeats, with line counts as
 * upper bounds.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace game {

namespace fs = std::filesystem;

namespace {

struct Played {
  std::string terminal;
  std::string logFile;
};

/// Ten seconds of autoplay, as a person starts the game from a terminal.
Played Play(const std::string& options) {
  fs::path dir = fs::temp_directory_path() / ("fartgame-terminal-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Standard error is captured as the terminal text, while standard output is thrown away.
  std::string command = std::string(FARTGAME_TEST_BINARY_DIR) + "/bin/fartgame --headless --frames 600 --autoplay " +
                        "--data-dir " + (dir / "data").string() + " " + options + " 2> " + (dir / "terminal").string() +
                        " > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  auto read = [](const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  // Both files must be read before the folder is removed below.
  Played run{read(dir / "terminal"), read(dir / "data" / "fartgame.log")};
  fs::remove_all(dir);
  return run;
}

int Lines(const std::string& text) {
  int n = 0;
  // Counts newline characters, so a last line without one is not included.
  for (char c : text) n += c == '\n';
  return n;
}

TEST(Terminal, ShowsWarningsAndWorseWhileTheFileKeepsEveryLevelFolded) {
  Played run = Play("");
  EXPECT_EQ(run.terminal.find("[info]"), std::string::npos);
  EXPECT_LT(Lines(run.terminal), 60) << run.terminal;
  EXPECT_NE(run.logFile.find("[info]"), std::string::npos);
  EXPECT_NE(run.logFile.find("… repeated "), std::string::npos);
  EXPECT_LT(Lines(run.logFile), 200);
}

TEST(Terminal, TheLogLevelOptionStillShowsEverythingWithRepeatsFolded) {
  Played run = Play("--log-level info");
  EXPECT_NE(run.terminal.find("[info]"), std::string::npos);
  EXPECT_NE(run.terminal.find("… repeated "), std::string::npos) << run.terminal;
  EXPECT_LT(Lines(run.terminal), 200) << run.terminal;
}

}  // namespace

}  // namespace game
