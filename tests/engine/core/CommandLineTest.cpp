/*
 * Feeds single options to a parser that carries both the engine's and the platform's options, and
 * checks which numbers it takes. Accepts builds a new parser and new configs on each call, so
 * nothing carries over between arguments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/CommandLine.h"
#include "engine/runtime/PlatformInstall.h"

using namespace engine;

namespace {

/// Parses one option with every option a game app offers; true when accepted.
bool Accepts(const std::string& argument) {
  CLI::App app;
  EngineConfig config;
  std::string logLevel;
  AddEngineOptions(app, config, logLevel);
  PlatformConfig platform;
  AddPlatformOptions(app, platform);
  // The first entry stands for the program name, which the parser does not read as an option.
  std::vector<const char*> argv = {"game", argument.c_str()};
  try {
    app.parse(static_cast<int>(argv.size()), const_cast<char**>(argv.data()));
    return true;
  } catch (const CLI::ParseError&) {
    return false;
  }
}

TEST(CommandLineTest, NumbersThatWouldFreezeOrNeverStopTheGameAreRejected) {
  // Zero is refused as a frame time but accepted as a frame count, and the longest frame time
  // allowed lies somewhere from 1 up to below 60.
  for (const char* bad : {"--frame-time=nan", "--frame-time=inf", "--frame-time=1e-300", "--frame-time=0",
                          "--frame-time=-0.016", "--frame-time=60", "--frames=-5", "--frames=-1", "--dpi=nan",
                          "--dpi=-inf", "--dpi=0", "--dpi=1e30"}) {
    EXPECT_FALSE(Accepts(bad)) << bad;
  }
  for (const char* good : {"--frame-time=0.016", "--frame-time=1", "--frames=0", "--frames=400000", "--dpi=400",
                           "--dpi=72.5"}) {
    EXPECT_TRUE(Accepts(good)) << good;
  }
}

}  // namespace
