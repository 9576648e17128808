/*
 * Launches the game through the GameTest fixture and checks what the launch leaves behind:
 * analytics events, stored records, render quality and the hold while offline. The event and
 * record tests let frames run first, then read the results back through SentEvents and
 * StoredRecord. Launch conditions are set in a Run, which has to be filled in before Start or
 * StartPlaying takes it. The quality tests form a pair on the same 400 dpi screen, one side with
 * the command-line option and the other without it.
 */
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Preferences.h"
#include "engine/platform/Screen.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Text.h"
#include "kit/cpi/CpiTestKit.h"
#include "kit/review/NoConnectionWindow.h"
#include "kit/system/DeviceStatus.h"
#include "support/GameFixture.h"

namespace game {

namespace gametest {
namespace {

/// The launch as the phone's analytics and the stored records see it, read
/// from the data folder the way an outside check reads it.
class GameStartTest : public GameTest {
 protected:
  /// Each analytics event the stand-in SDK received, as "name(first parameter)", in order.
  std::vector<std::string> SentEvents() const {
    std::vector<std::string> out;
    std::ifstream in(dataDir() / "analytics_sdk.jsonl");
    for (std::string line; std::getline(in, line);) {
      auto item = nlohmann::json::parse(line);
      // The log may hold lines that are not events, and these are passed over. An event without
      // parameters comes out as "name()".
      if (!item.contains("event")) continue;
      std::string first;
      if (item.contains("parameters") && !item["parameters"].empty()) first = item["parameters"][0]["name"];
      out.push_back(item["event"].get<std::string>() + "(" + first + ")");
    }
    return out;
  }
  static std::vector<std::string> Opening(std::vector<std::string> events, std::size_t count) {
    // Cuts but does not grow: resizing a shorter list would pad it with empty strings and hide how
    // many events really came.
    if (events.size() > count) events.resize(count);
    return events;
  }
  /// The stored record under `key`, parsed; null when there is none.
  static nlohmann::json StoredRecord(const std::string& key) {
    // json::parse throws on empty text, so an absent record becomes null here. Callers test
    // is_object() before they read fields from the result.
    std::string text = engine::Preferences::GetString(key, "");
    return text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
  }
  static constexpr const char* kKitKey = "Vexlo.HyperCasual.SystemService.SaveData";
  static constexpr const char* kCpiKey = "Vexlo.HyperCasual.CpiTestKit.SaveData";
};

TEST_F(GameStartTest, AFirstLaunchOpensTwiceInOrderAndStoresBothRecords) {
  Start();
  // The analytics SDK needs a few frames to be ready; queued events wait for it.
  Frames(120);
  // vx_first_open is expected twice; its first parameter, version and then install_time, is what
  // tells the two apart.
  EXPECT_EQ(Opening(SentEvents(), 4),
            (std::vector<std::string>{"vx_first_open(version)", "vx_session_start(version)",
                                      "vx_first_open(install_time)", "level_start(total_play_time)"}));
  EXPECT_FALSE(Logged("no CPI test kit"));

  nlohmann::json cpi = StoredRecord(kCpiKey);
  ASSERT_TRUE(cpi.is_object()) << "the CPI test kit's record was never written";
  EXPECT_EQ(cpi["levelIndex"], 0);
  nlohmann::json kit = StoredRecord(kKitKey);
  ASSERT_TRUE(kit.is_object());
  EXPECT_TRUE(kit["testGroupAssigned"].get<bool>());
}

TEST_F(GameStartTest, ASecondLaunchSendsNoFirstOpenOfEitherKind) {
  Start();
  Frames(120);
  // The log keeps growing across Restart, so this count is also the index where the second run
  // begins. With 10 events before and 13 after, secondRun holds the last 3.
  std::size_t firstRun = SentEvents().size();
  Restart();
  Frames(120);
  std::vector<std::string> events = SentEvents();
  // Must be fatal: with fewer events than firstRun, the range built below would start past the end
  // of the vector.
  ASSERT_GT(events.size(), firstRun);
  std::vector<std::string> secondRun(events.begin() + static_cast<long>(firstRun), events.end());
  EXPECT_EQ(Opening(secondRun, 2),
            (std::vector<std::string>{"vx_session_start(version)", "level_start(total_play_time)"}));
  // rfind from position 0 can match only at the start, which makes this a prefix test. It covers
  // the whole second run, not just the two events compared above.
  for (auto& e : secondRun) EXPECT_EQ(e.rfind("vx_first_open", 0), std::string::npos) << e;
  // The kit's play time went on from what the first run stored at its end.
  auto* cpi = scene().FindObjectOfType<Vexlo::HyperCasual::CpiTestKit>();
  ASSERT_TRUE(cpi && cpi->saveData);
  // Twice 120 frames at 60 a second is 2 + 2 = 4 seconds; a count begun afresh would be near 2.
  // The tolerance of 0.1 is six frames.
  EXPECT_NEAR(cpi->saveData->totalPlayTime, 4.0, 0.1);
}

// The option is both the command-line value and the test's name suffix, so it has to be unique
// among the cases and made of letters and digits. The two numbers are what the game should hold
// once the option is applied.
struct QualityCase {
  const char* option;
  int shadowMap;
  int screenWidth;
};
class QualityOption : public GameStartTest, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(QualityOption, AQualityGivenOnTheCommandLineHoldsForTheWholeRun) {
  const QualityCase& c = GetParam();
  Run run;
  run.quality = c.option;
  run.dpi = 400;  // resolution control would render at 676 x 1200 with 2048-pixel shadows
  Start(run);
  Frames(2);
  // For Low this gives "quality Low chosen on the command line (shadow map 1024"; the bracket
  // stays open because the rest of the message is not compared.
  const std::string line = std::string("quality ") + c.option + " chosen on the command line (shadow map " +
                           std::to_string(c.shadowMap);
  EXPECT_TRUE(Logged(line)) << line;
  // Past the level time after which resolution control would decide.
  Frames(600);
  // Neither case expects 2048 or 676, the values resolution control would set, so a late override
  // cannot pass unnoticed.
  EXPECT_EQ(engine::QualitySettings::current().shadowResolution, c.shadowMap);
  EXPECT_EQ(engine::QualitySettings::current().name, c.option);
  EXPECT_EQ(engine::Screen::width(), c.screenWidth);
  EXPECT_FALSE(Logged("SetReso: "));
}

INSTANTIATE_TEST_SUITE_P(Tiers, QualityOption,
                         ::testing::Values(QualityCase{"Low", 1024, 1080}, QualityCase{"High", 4096, 1080}),
                         [](const auto& info) { return std::string(info.param.option); });

TEST_F(GameStartTest, WithoutTheQualityOptionResolutionControlChooses) {
  Run run;
  run.dpi = 400;
  Start(run);
  Frames(2);
  EXPECT_TRUE(Logged("SetReso: 676x1200 "));
  EXPECT_FALSE(Logged("chosen on the command line"));
  EXPECT_EQ(engine::QualitySettings::current().shadowResolution, 2048);
  EXPECT_EQ(engine::Screen::width(), 676);
}

TEST_F(GameStartTest, AnOfflinePhoneIsHeldAtTheFirstLevelsEndUntilTheNetworkIsBack) {
  Run run;
  run.offline = true;
  StartPlaying(run);
  auto* window = gm().SystemService()->noConnectionWindow.Get();
  ASSERT_TRUE(window) << "the game never made the no-connection window";
  EXPECT_FLOAT_EQ(window->torrelanceSeconds, 3);
  EXPECT_FALSE(window->Visible());

  auto flags = HandDrivenFlags(1, 0);
  // Goals are not judged while the player is in Wait, so without this the finished goal would not
  // end the level.
  player().ForceChangeState(PlayerState::Idle);
  flags.first[0]->done = true;
  ASSERT_GT(RunUntil([&] { return window->Visible(); }, 600), 0) << "offline past the tolerance, no window";
  ASSERT_TRUE(window->text);
  EXPECT_EQ(window->text->text, "Can't load data\nCheck your connection");
  const std::string held = CurrentLevelName();
  Frames(300);
  EXPECT_TRUE(window->Visible());
  // On the screen: the window's pale frame over the middle of the level.
  auto* render = engine().GetSystem<engine::RenderSystem>();
  ASSERT_TRUE(render);
  render->RequestCapture();
  // The capture is asked for first and collected after a frame has been drawn. If no picture comes
  // back, the pixel checks are skipped.
  Frames(1);
  if (auto picture = render->TakeCapture()) {
    // Rows run bottom to top; fractions of the picture.
    auto pixel = [&](double x, double y, int channel) {
      const auto width = static_cast<std::size_t>(picture->width());
      const auto row = static_cast<std::size_t>(y * picture->height());
      const auto column = static_cast<std::size_t>(x * picture->width());
      // Four bytes a pixel, row after row. In a 1080 x 1920 picture, (0.2, 0.5) is row 960, column
      // 216, so channel 0 is at (960 * 1080 + 216) * 4 = 4148064. Fractions must stay below 1 to
      // remain inside the buffer.
      return picture->pixels()[(row * width + column) * 4 + static_cast<std::size_t>(channel)];
    };
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_GT(pixel(0.2, 0.5, channel), 220) << "the frame, left of the message; channel " << channel;
    }
    EXPECT_LT(pixel(0.5, 0.8, 2), 160) << "the pale sky above is dimmed";
  }
  EXPECT_EQ(CurrentLevelName(), held) << "the next level came while the phone was offline";

  // The returning network has to release the level by itself; no tap is sent to the window.
  Vexlo::HyperCasual::DeviceStatus::SetNetworkReachable(true);
  EXPECT_TRUE(UntilAnotherLevelPlays(300));
  EXPECT_FALSE(window->Visible());
}

}  // namespace
}  // namespace gametest

}  // namespace game
