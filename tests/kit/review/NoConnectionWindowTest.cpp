/*
 * Drives NoConnectionWindow frame by frame with the test clock, from the loss of the network to
 * the window closing again. DeviceStatus supplies reachability and language; the window's update
 * sums the time offline and animates, while TryShow and CoTryShow compare that sum with the
 * tolerance. CoTryShow runs as a routine on a helper object, and the tests check how long it holds
 * its caller. The last table needs no window and checks how language tags and names are parsed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "kit/review/NoConnectionWindow.h"
#include "kit/system/DeviceStatus.h"
#include "support/Clock.h"
#include "support/EngineFixture.h"

using namespace Vexlo::HyperCasual;

namespace {

// Empty on purpose: a routine needs a behaviour to run on, and this one adds nothing of its own.
class Runner : public engine::Behaviour {};

/// The window made from its template and updated every frame, as the system
/// service does.
class NoConnectionWindowTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    runner = &scene().CreateGameObject("Runner").AddComponent<Runner>();
    window = NoConnectionWindow::Instantiate(nullptr);
    ASSERT_TRUE(window);
    // Sets the 3 second tolerance that the outage lengths in the tests are measured against.
    window->ManualStart(3);
  }
  void TearDown() override {
    // DeviceStatus is shared by all tests, so without this reset the next one could start offline
    // or in another language.
    DeviceStatus::Reset();
    EngineTest::TearDown();
  }
  // The engine frame comes first, so the window is updated with the delta time of that same frame.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      window->ManualUpdate(testsupport::Clock::unscaledDeltaTime());
    }
  }
  // Converts seconds to frames at 60 per second. Adding 0.5 rounds to the nearest frame, since a
  // product such as 5.1 x 60 may land just under 306 and the cast would cut it to 305.
  void Seconds(double s) { Step(static_cast<int>(s * 60 + 0.5)); }

  Runner* runner = nullptr;
  NoConnectionWindow* window = nullptr;
};

TEST_F(NoConnectionWindowTest, TheTemplateWiresEveryPartAndStartsHidden) {
  EXPECT_TRUE(window->blackScreen);
  EXPECT_TRUE(window->icon);
  EXPECT_TRUE(window->frameTransform);
  EXPECT_TRUE(window->text);
  EXPECT_FALSE(window->Visible());
  EXPECT_FALSE(window->blackScreen->enabled());
  EXPECT_FLOAT_EQ(window->torrelanceSeconds, 3);
  EXPECT_EQ(CountLines(engine::LogLevel::Error), 0);
}

// The fraction is dropped, not rounded: 3.7 becomes 3.
TEST_F(NoConnectionWindowTest, ToleranceIsKeptInWholeSeconds) {
  window->ManualStart(3.7f);
  EXPECT_FLOAT_EQ(window->torrelanceSeconds, 3);
}

TEST_F(NoConnectionWindowTest, OfflineLongerThanTheToleranceShowsAndHoldsUntilOnlineAgain) {
  DeviceStatus::SetNetworkReachable(false);
  Seconds(5.1);
  EXPECT_NEAR(window->disconnection, 5, 0.1);  // summed at each check, about once a second
  // The routine runs up to its first wait inside StartRoutine, which is why the window is already
  // visible on the next line.
  auto handle = runner->StartRoutine(window->CoTryShow());
  EXPECT_TRUE(window->Visible());
  EXPECT_TRUE(window->blackScreen->enabled());
  EXPECT_EQ(window->animGoal, 1);
  EXPECT_TRUE(Logged("CheckConnection : 5"));
  EXPECT_TRUE(Logged(" <> 3"));
  EXPECT_EQ(window->text->text, "Can't load data\nCheck your connection");

  // Long past the tolerance, yet time alone must not end the routine; only the network coming back
  // may.
  Seconds(10);
  EXPECT_TRUE(handle.IsRunning()) << "the game is held while offline";
  EXPECT_NEAR(window->animCurrent, 1, 1e-3);

  DeviceStatus::SetNetworkReachable(true);
  int frames = 0;
  // The limit of 600 frames turns a routine that never ends into a failed check instead of a hang.
  while (handle.IsRunning() && frames < 600) {
    Step();
    ++frames;
  }
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_FALSE(window->Visible());
  EXPECT_FALSE(window->blackScreen->enabled());
  // About one check interval for the check to see the network, then the fade.
  EXPECT_LT(frames, 60 * 2);
  // The sum must return to 0, or the next short outage would count on top of this one.
  EXPECT_EQ(window->disconnection, 0);
}

TEST_F(NoConnectionWindowTest, OfflineShorterThanTheToleranceLetsTheCallerGoAtOnce) {
  DeviceStatus::SetNetworkReachable(false);
  Seconds(2.1);
  // About 2 seconds are summed, which is below 3, so the routine finishes within StartRoutine and
  // the caller loses no frame.
  auto handle = runner->StartRoutine(window->CoTryShow());
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_FALSE(window->Visible());
}

TEST_F(NoConnectionWindowTest, OnlineTheCheckLogsNothingAndShowsNothing) {
  Seconds(10);
  // With no outage the check must stay silent as well as hidden, so that regular calls do not fill
  // the log.
  EXPECT_FALSE(window->TryShow());
  EXPECT_FALSE(Logged("CheckConnection"));
}

TEST_F(NoConnectionWindowTest, ComingBackOnlineForgetsTheOutage) {
  DeviceStatus::SetNetworkReachable(false);
  Seconds(2.5);
  DeviceStatus::SetNetworkReachable(true);
  // Checks come about once a second, so 1.1 s online is enough for one of them to see the network
  // and clear the sum.
  Seconds(1.1);
  EXPECT_EQ(window->disconnection, 0);
  DeviceStatus::SetNetworkReachable(false);
  // Each outage stays under 3 seconds, but together they come to about 4, so a sum that survived
  // the online gap would show the window.
  Seconds(2.1);
  EXPECT_FALSE(window->TryShow()) << "two short outages do not add up";
}

TEST_F(NoConnectionWindowTest, TheAnimationDimsScalesAndPulses) {
  DeviceStatus::SetNetworkReachable(false);
  // 4.1 s rather than just over 3, because the sum grows only at the checks and needs one after
  // the tolerance has passed.
  Seconds(4.1);
  ASSERT_TRUE(window->TryShow());
  // Each frame covers 16 / 60, about 0.27, of the remaining way, so three frames reach roughly
  // 0.6: clearly moving but not finished.
  Step(3);
  const float a = window->animCurrent;
  EXPECT_GT(a, 0.1f);
  EXPECT_LT(a, 1.0f);
  Step(1);
  // Read after the step, because the colour and scales below were set from this frame's value and
  // not from the previous one.
  const float now = window->animCurrent;
  EXPECT_NEAR(window->blackScreen->color.a, now * 0.5f, 1e-5);
  EXPECT_NEAR(window->frameTransform->localScale().x, now * 0.75f, 1e-5);
  EXPECT_NEAR(window->frameTransform->localScale().y, now * 0.75f, 1e-5);
  EXPECT_FLOAT_EQ(window->frameTransform->localScale().z, 1);
  const float t = static_cast<float>(testsupport::Clock::unscaledTime());
  // Red swings between 0.5 and 1 with a period of 2 seconds, since the sine runs at pi radians per
  // second on unscaled time.
  EXPECT_NEAR(window->icon->color.r, 0.5f + (std::sin(3.14159265f * t) + 1) * 0.25f, 1e-4);
  EXPECT_FLOAT_EQ(window->icon->color.g, 0.25f);
}

TEST_F(NoConnectionWindowTest, ASlowFrameDoesNotOvershoot) {
  DeviceStatus::SetNetworkReachable(false);
  Seconds(4.1);
  ASSERT_TRUE(window->TryShow());
  window->ManualUpdate(0.3f);  // a frame of 0.3 s: 16 x 0.3 would be 4.8 times the way
  EXPECT_LE(window->animCurrent, 1.0f);
  // A second slow frame catches the swing back: without a cap, 0 would go to 4.8 and then to 4.8 -
  // 4.8 x 3.8 = -13.4.
  window->ManualUpdate(0.3f);
  EXPECT_GE(window->animCurrent, 0.0f);
  EXPECT_LE(window->animCurrent, 1.0f);
}

struct LanguageCase {
  const char* name;
  SystemLanguage language;
  const char* text;
};
class MessageTable : public NoConnectionWindowTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(MessageTable, TheMessageFollowsTheDeviceLanguage) {
  // The language changes after the window has started, so the message cannot be fixed at
  // ManualStart.
  DeviceStatus::SetLanguage(GetParam().language);
  DeviceStatus::SetNetworkReachable(false);
  Seconds(4.1);
  ASSERT_TRUE(window->TryShow());
  EXPECT_EQ(window->text->text, GetParam().text);
}

// Plain Chinese shares the simplified text, while traditional Chinese and languages without a
// translation of their own get the English one.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageTable,
    ::testing::Values(LanguageCase{"English", SystemLanguage::English, "Can't load data\nCheck your connection"},
                      LanguageCase{"Japanese", SystemLanguage::Japanese, "データを読み込めません\n接続を確認してください"},
                      LanguageCase{"Chinese", SystemLanguage::Chinese, "读取数据失败\n请检查您的网络连接状态"},
                      LanguageCase{"ChineseSimplified", SystemLanguage::ChineseSimplified,
                                   "读取数据失败\n请检查您的网络连接状态"},
                      LanguageCase{"ChineseTraditional", SystemLanguage::ChineseTraditional,
                                   "Can't load data\nCheck your connection"},
                      LanguageCase{"Other", SystemLanguage::Other, "Can't load data\nCheck your connection"}),
    [](const auto& info) { return info.param.name; });

struct ParseCase {
  const char* text;
  bool ok;
  // Compared only when ok is true; rows that fail carry a filler value.
  SystemLanguage language;
};
class LanguageParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LanguageParseTable, TagsAndNames) {
  SystemLanguage out = SystemLanguage::English;
  EXPECT_EQ(DeviceStatus::ParseLanguage(GetParam().text, out), GetParam().ok);
  if (GetParam().ok) {
    EXPECT_EQ(out, GetParam().language);
  }
}

// Script and region both decide the Chinese variant: Hans or CN is simplified, Hant or TW
// traditional, and a bare zh stays general. A well-formed tag for another language succeeds as
// Other, whereas empty text, digits and free text fail.
INSTANTIATE_TEST_SUITE_P(Cases, LanguageParseTable,
                         ::testing::Values(ParseCase{"en", true, SystemLanguage::English},
                                           ParseCase{"ja_JP.UTF-8", true, SystemLanguage::Japanese},
                                           ParseCase{"Japanese", true, SystemLanguage::Japanese},
                                           ParseCase{"zh", true, SystemLanguage::Chinese},
                                           ParseCase{"zh-Hans", true, SystemLanguage::ChineseSimplified},
                                           ParseCase{"zh_CN", true, SystemLanguage::ChineseSimplified},
                                           ParseCase{"zh-Hant-TW", true, SystemLanguage::ChineseTraditional},
                                           ParseCase{"zh-TW", true, SystemLanguage::ChineseTraditional},
                                           ParseCase{"fr-FR", true, SystemLanguage::Other},
                                           ParseCase{"", false, SystemLanguage::English},
                                           ParseCase{"12", false, SystemLanguage::English},
                                           ParseCase{"not a language", false, SystemLanguage::English}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores and may not
                           // be empty, so "zh-Hans" becomes "zh_Hans" and the empty row gets a
                           // name of its own.
                           std::string n;
                           // The cast matters because isalnum is undefined for negative char
                           // values.
                           for (char c : std::string(info.param.text)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n.empty() ? std::string("Empty") : n;
                         });

}  // namespace
