/*
 * Feeds argument lists to the game's option parser and checks which are accepted and what ends up
 * in the parsed GameCommandLine. The tests go through Parse, which refills the `run` member, so
 * expectations describe the latest call. A refusal shows up as a plain false, whatever its reason.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "game/app/GameCommandLine.h"
#include "support/EngineFixture.h"

namespace game {

namespace {

/// The game's whole command line: every layer's options as the game parses them.
class CommandLineTest : public testsupport::EngineTest {
 protected:
  bool Parse(std::vector<std::string> args) {
    // Starts from a fresh value, so options from an earlier Parse in the same test do not linger.
    run = GameCommandLine{};
    CLI::App app;
    run.AddTo(app);
    // The parser takes argv[0] as the program name, hence the first entry. The other pointers
    // borrow from `args`, which outlives the parse.
    std::vector<const char*> argv{"fartgame"};
    for (auto& a : args) argv.push_back(a.c_str());
    try {
      app.parse(static_cast<int>(argv.size()), argv.data());
      return true;
    } catch (const CLI::ParseError&) {
      return false;
    }
  }
  std::string WriteFile(const std::string& text) {
    auto path = (testsupport::ProcessTempDir() / ("ad-settings-" + std::to_string(::getpid()) + ".json")).string();
    // The temporary stream is destroyed at the end of this statement, so the text is on disk
    // before the parser opens the file.
    std::ofstream(path) << text;
    return path;
  }

  GameCommandLine run;
};

TEST_F(CommandLineTest, NumbersThatWouldFreezeOrNeverStopTheGameAreRejected) {
  // 1e-300 and 60 show that being finite and above zero is not enough for a frame time. Zero is
  // refused for the dpi but accepted as a number of frames.
  for (const char* bad : {"--frame-time=nan", "--frame-time=inf", "--frame-time=1e-300", "--frame-time=0",
                          "--frame-time=-0.016", "--frame-time=60", "--frames=-5", "--frames=-1", "--dpi=nan",
                          "--dpi=-inf", "--dpi=0", "--dpi=1e30"}) {
    EXPECT_FALSE(Parse({bad})) << bad;
  }
  for (const char* good : {"--frame-time=0.016", "--frame-time=1", "--frames=0", "--frames=400000", "--dpi=400",
                           "--dpi=72.5"}) {
    EXPECT_TRUE(Parse({good})) << good;
  }
}

TEST_F(CommandLineTest, KitOptionsSetTheDeviceAndTheSimulations) {
  ASSERT_TRUE(Parse({"--offline", "--language", "ja", "--ad-fill-rate", "0.5", "--review-launch-fails"}));
  EXPECT_TRUE(run.kit.offline);
  EXPECT_EQ(run.kit.language, "ja");
  EXPECT_FLOAT_EQ(run.kit.ads.fillRate, 0.5f);
  EXPECT_TRUE(run.kit.review.launchFails);
}

TEST_F(CommandLineTest, AnUnknownLanguageIsRefused) {
  EXPECT_FALSE(Parse({"--language", "klingon!"}));
  EXPECT_TRUE(Parse({"--language", "zh-Hant"}));
}

TEST_F(CommandLineTest, AdOptionsOverrideTheSettingsFileWhateverTheirOrder) {
  auto path = WriteFile(R"({"fillRate": 0.25, "countryCode": "CN", "neverEnds": true})");
  // The country option comes before the file and JP must still win over the file's CN. No option
  // sets fillRate or neverEnds here, so they come from the file.
  ASSERT_TRUE(Parse({"--ad-country", "JP", "--ad-settings", path}));
  EXPECT_FLOAT_EQ(run.kit.ads.fillRate, 0.25f);
  EXPECT_TRUE(run.kit.ads.neverEnds);
  EXPECT_EQ(run.kit.ads.countryCode, "JP");
}

TEST_F(CommandLineTest, AMalformedAdSettingsFileIsRefused) {
  // The JSON is well formed; a string where a number belongs is what gets it refused.
  EXPECT_FALSE(Parse({"--ad-settings", WriteFile(R"({"fillRate": "lots"})")}));
}

TEST_F(CommandLineTest, OutOfRangeAdValuesAreRefused) {
  EXPECT_FALSE(Parse({"--ad-fill-rate", "1.5"}));
  EXPECT_FALSE(Parse({"--ad-fail-loads", "-1"}));
  EXPECT_FALSE(Parse({"--ad-auto-close", "2"}));
  ASSERT_TRUE(Parse({"--ad-fail-loads", "3", "--ad-never-ends", "--ad-clicks", "2"}));
  EXPECT_EQ(run.kit.ads.failLoads, 3);
  EXPECT_TRUE(run.kit.ads.neverEnds);
  EXPECT_EQ(run.kit.ads.clicks, 2);
}

TEST_F(CommandLineTest, RenderOptionsSetScreenAndScreenshots) {
  ASSERT_TRUE(Parse({"--screen", "720x1280", "--dpi", "326", "--refresh-rate", "120", "--screenshot", "1:a.png",
                     "--screenshot", "30:shots/b.png", "--quality", "Low"}));
  const engine::RenderConfig& config = run.platform.render;
  EXPECT_EQ(config.screenWidth, 720);
  EXPECT_EQ(config.screenHeight, 1280);
  EXPECT_FLOAT_EQ(config.dpi, 326);
  EXPECT_EQ(config.refreshRate, 120);
  ASSERT_EQ(config.screenshots.size(), 2u);
  // Repeated --screenshot options add up in the order given, so index 1 is "30:shots/b.png", split
  // at the colon into frame and path.
  EXPECT_EQ(config.screenshots[1].frame, 30);
  EXPECT_EQ(config.screenshots[1].path, "shots/b.png");
  EXPECT_EQ(config.quality, "Low");

  // In turn: no height, a zero width, a third dimension, frame 0, no frame and an empty path.
  for (const char* bad : {"--screen=720", "--screen=0x100", "--screen=12x34x5", "--screenshot=0:a.png",
                          "--screenshot=a.png", "--screenshot=5:"}) {
    EXPECT_FALSE(Parse({bad})) << bad;
  }
}

TEST_F(CommandLineTest, ChoicesFlagsAndListsWithoutValues) {
  ASSERT_TRUE(Parse({"--audio", "LOOPBACK", "--no-vsync", "--check-levels"}));
  EXPECT_EQ(run.platform.audio.output, engine::AudioOutput::Loopback);
  EXPECT_FALSE(run.platform.render.vsync);
  // The audio output can also be given by number, where 3 is None, and --check-levels takes a list
  // here after standing alone above.
  ASSERT_TRUE(Parse({"--audio", "3", "--check-levels", "default", "showcase"}));
  EXPECT_EQ(run.platform.audio.output, engine::AudioOutput::None);
  EXPECT_EQ(run.game.checkTables, (std::vector<std::string>{"default", "showcase"}));
  EXPECT_FALSE(Parse({"--audio", "loud"}));
  EXPECT_FALSE(Parse({"--log-level", "loud"}));
}

}  // namespace

}  // namespace game
