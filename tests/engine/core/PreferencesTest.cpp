/*
 * Exercises the process-wide preference store against real files: values after a reopen, damaged
 * content, a writer killed while saving and leftover temporary files. Opening the same path again
 * is how tests see what actually reached the disk. Two tests fork: one needs a child to kill in
 * the middle of its writes, the other needs process ids known to be dead and alive.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Preferences.h"
#include "engine/core/Reflection.h"
#include "support/HeadlessConfig.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// The directory is shared by all tests of one process, so each test uses its own file name.
fs::path TempFile(const std::string& name) {
  fs::path dir = testsupport::ProcessTempDir() / ("fartgame-prefs-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / name;
}
}  // namespace

TEST(PreferencesTest, ValuesKeysAndDefaultsSurviveAReopen) {
  fs::path file = TempFile("roundtrip.json");
  fs::remove(file);
  Preferences::Open(file);
  EXPECT_EQ(Preferences::GetInt("missing", 7), 7);
  EXPECT_EQ(Preferences::GetString("missing", "x"), "x");
  Preferences::SetInt("LevelCount", 12);
  Preferences::SetFloat("volume", 0.25);
  Preferences::SetString("Vexlo.HyperCasual.SystemService.SaveData", "{\"a\":\"日本語\"}");
  Preferences::SetString("gone", "soon");
  // The deletion happens before Save, so the reopened store must not know the key.
  Preferences::DeleteKey("gone");
  ASSERT_TRUE(Preferences::Save());
  Preferences::Open(file);
  EXPECT_EQ(Preferences::GetInt("LevelCount"), 12);
  EXPECT_DOUBLE_EQ(Preferences::GetFloat("volume"), 0.25);
  EXPECT_EQ(Preferences::GetString("Vexlo.HyperCasual.SystemService.SaveData"), "{\"a\":\"日本語\"}");
  EXPECT_FALSE(Preferences::HasKey("gone"));
  // A key read as the wrong kind gives the default, not a converted value.
  EXPECT_EQ(Preferences::GetInt("volume", -1), -1);
}

TEST(PreferencesTest, BrokenFileIsKeptAsideAndTheStoreStartsEmpty) {
  fs::path file = TempFile("broken.json");
  {
    std::ofstream out(file);
    // The text breaks off inside the entry, so it does not parse as JSON at all.
    out << "{\"LevelCount\": {\"t\": \"i\", \"v\": 3";
  }
  Preferences::Open(file);
  EXPECT_FALSE(Preferences::HasKey("LevelCount"));
  fs::path aside = file;
  // += appends to the file name itself and gives broken.json.broken; /= would name a file inside a
  // directory.
  aside += ".broken";
  EXPECT_TRUE(fs::exists(aside));
}

TEST(PreferencesTest, AProcessKilledMidFlushLeavesAWholeStore) {
  fs::path file = TempFile("killed.json");
  fs::remove(file);
  // A big store makes each flush long enough to be interrupted.
  std::string big(200000, 'x');
  Preferences::Open(file);
  Preferences::SetInt("generation", 0);
  Preferences::SetString("payload", big);
  ASSERT_TRUE(Preferences::Save());

  for (int round = 0; round < 40; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child writes in an endless loop and leaves it only when the parent kills it, so it
      // never runs on into the rest of the test.
      for (long long g = 1;; ++g) {
        Preferences::SetInt("generation", g);
        // Length and letter both follow from g, which ties the payload to its generation. For g =
        // 27 it is 206000 times the letter b.
        Preferences::SetString("payload", std::string(200000 + (g % 7) * 1000, static_cast<char>('a' + g % 26)));
        Preferences::Save();
      }
    }
    ::usleep(static_cast<useconds_t>(2000 + (round * 1731) % 15000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);

    Preferences::Open(file);
    ASSERT_TRUE(Preferences::HasKey("generation")) << "round " << round;
    ASSERT_TRUE(Preferences::HasKey("payload")) << "round " << round;
    long long g = Preferences::GetInt("generation");
    std::string payload = Preferences::GetString("payload");
    // Generation 0 is the store saved before the first fork, found when no child has yet completed
    // a save.
    char expected = g == 0 ? 'x' : static_cast<char>('a' + g % 26);
    ASSERT_FALSE(payload.empty());
    // A letter other than the expected one would mean that the generation and the payload, or two
    // parts of the payload, come from different saves.
    ASSERT_EQ(payload.find_first_not_of(expected), std::string::npos) << "torn store in round " << round;
  }
}

TEST(PreferencesTest, AWrongEntryIsLeftOutAndEveryOtherEntryIsKept) {
  fs::path file = TempFile("one-wrong.json");
  fs::path aside = file;
  aside += ".broken";
  // Removed first, so that the check at the end can only be met by this Open.
  fs::remove(aside);
  {
    std::ofstream out(file);
    // Three entries are bad in different ways: a type that is not text, a value that does not
    // match its type, and a plain number where an object belongs. The three good ones cover each
    // kind of value.
    out << R"({"LevelCount": {"t": "i", "v": 3}, "bad type": {"t": 5, "v": 1}, "bad value": {"t": "i", "v": "x"},)"
        << R"( "not an entry": 7, "progress": {"t": "s", "v": "{\"money\":40}"}, "volume": {"t": "f", "v": 0.5}})";
  }
  Preferences::Open(file);
  EXPECT_EQ(Preferences::GetInt("LevelCount"), 3);
  EXPECT_EQ(Preferences::GetString("progress"), "{\"money\":40}");
  EXPECT_DOUBLE_EQ(Preferences::GetFloat("volume"), 0.5);
  EXPECT_FALSE(Preferences::HasKey("bad type"));
  EXPECT_FALSE(Preferences::HasKey("bad value"));
  EXPECT_FALSE(Preferences::HasKey("not an entry"));
  EXPECT_TRUE(fs::exists(aside)) << "the file as it was is kept for recovery";
}

TEST(PreferencesTest, AFileThatIsNotAnObjectIsKeptAsideAndTheStoreStartsEmpty) {
  fs::path file = TempFile("array.json");
  fs::path aside = file;
  aside += ".broken";
  fs::remove(aside);
  {
    std::ofstream out(file);
    out << R"([{"t": "i", "v": 3}])";
  }
  Preferences::Open(file);
  // The array's element must not turn up as an entry under its index.
  EXPECT_FALSE(Preferences::HasKey("0"));
  EXPECT_TRUE(fs::exists(aside));
}

TEST(PreferencesTest, TemporariesOfDeadWritersAreRemovedAtOpenAndALiveOnesAreKept) {
  fs::path file = TempFile("stale.json");
  // The child exits at once and is waited for, so its process id no longer belongs to a process
  // when the store is opened.
  pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  // This child sleeps until it is killed after Open, which keeps its process id alive for the
  // check.
  pid_t alive = fork();
  ASSERT_GE(alive, 0);
  if (alive == 0) {
    ::pause();
    ::_exit(0);
  }
  auto temp = [&](const std::string& suffix) {
    fs::path t = file;
    t += ".tmp" + suffix;
    std::ofstream(t) << "partial";
    return t;
  };
  fs::path ofDead = temp(std::to_string(dead));
  fs::path ofAlive = temp(std::to_string(alive));
  // The suffix is no process id, so no running writer can own the file and it is removed as well.
  fs::path unnamed = temp("junk");
  // Shares the store's name as a prefix but lacks the .tmp part, so it has to be left alone.
  fs::path other = TempFile("stale.json.other");
  std::ofstream(other) << "not ours";
  Preferences::Open(file);
  ::kill(alive, SIGKILL);
  ::waitpid(alive, nullptr, 0);
  EXPECT_FALSE(fs::exists(ofDead));
  EXPECT_FALSE(fs::exists(unnamed));
  EXPECT_TRUE(fs::exists(ofAlive)) << "a running writer may still rename its file";
  EXPECT_TRUE(fs::exists(other));
  // Open left this one in place, so the test removes it itself.
  fs::remove(ofAlive);
}
