/*
 * Checks how often the vibrator lets a pulse through, what it asks of the haptics plugin, and how
 * the user's stored switch gates it. Requests go from StoredVibration or straight from the test to
 * the Vibrator, and those let through end up in the list Haptics::Pulses() returns. Haptics is
 * static state shared by all tests, so it is reset before a vibrator is created and again
 * afterwards. Time moves when a test calls Advance, so requests without one fall on the same
 * instant.
 */
#include <gtest/gtest.h>

#include "engine/core/Preferences.h"
#include "kit/data/KitTestSupport.h"
#include "kit/sdk/Haptics.h"
#include "kit/vibration/StoredVibration.h"
#include "kit/vibration/Vibrator.h"

namespace {
using namespace Vexlo::HyperCasual;
using namespace std::chrono_literals;
using sdk::HapticPulse;
using sdk::Haptics;

/// A vibrator on a clock the test moves by hand.
class VibratorTest : public ::testing::Test {
 protected:
  ~VibratorTest() override { Haptics::Reset(); }
  void Advance(std::chrono::milliseconds step) { now += step; }
  std::vector<long long> Durations() const {
    std::vector<long long> out;
    for (auto& p : Haptics::Pulses()) out.push_back(p.milliseconds);
    return out;
  }

  // Members are built in declaration order, so this reset runs before the vibrator's constructor
  // reads the plugin settings. Moved below the vibrator, it would let an earlier test's settings
  // leak in.
  struct FreshHaptics {
    FreshHaptics() { Haptics::Reset(); }
  } freshHaptics;  // before the vibrator, which asks the plugin at creation
  Vibrator::Clock::time_point now = Vibrator::Clock::time_point(100s);
  kittest::LogCapture log;
  // The lambda reads the fixture's clock through this on each call, so Advance takes effect
  // without telling the vibrator.
  Vibrator vibrator{[this] { return now; }};
};

struct SpacingCase {
  const char* name;
  int gapMs;
  int requests;
  std::size_t pulses;
};
void PrintTo(const SpacingCase& c, std::ostream* os) { *os << (c.name ? c.name : "null"); }


class Spacing : public VibratorTest, public ::testing::WithParamInterface<SpacingCase> {};

// The interval is 125 ms and inclusive: a gap of 125 fires twice, 124 once. In the stream of ten,
// requests come at 0, 100, ... 900 ms and those at 0, 200, 400, 600 and 800 fire, which makes 5.
TEST_P(Spacing, AtMostOnePulsePerEighthOfASecond) {
  for (int i = 0; i < GetParam().requests; ++i) {
    if (i > 0) Advance(std::chrono::milliseconds(GetParam().gapMs));
    vibrator.VibrateWeak();
  }
  EXPECT_EQ(Haptics::Pulses().size(), GetParam().pulses);
}

INSTANTIATE_TEST_SUITE_P(Cases, Spacing,
                         ::testing::Values(SpacingCase{"TwoAtATenth", 100, 2, 1}, SpacingCase{"TwoAtAFifth", 200, 2, 2},
                                           SpacingCase{"ExactlyTheInterval", 125, 2, 2},
                                           SpacingCase{"JustUnder", 124, 2, 1},
                                           // A refused request does not move the last pulse: every other one fires.
                                           SpacingCase{"StreamEveryTenth", 100, 10, 5},
                                           SpacingCase{"SameInstant", 0, 5, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VibratorTest, ARefusedRequestLeavesTheLastFireTime) {
  vibrator.VibrateWeak();
  auto first = vibrator.lastFireTime();
  ASSERT_TRUE(first);
  Advance(100ms);
  vibrator.VibrateStrong();
  EXPECT_EQ(vibrator.lastFireTime(), first);
  Advance(100ms);
  // This is 200 ms after the first pulse but 100 ms after the refused request. It fires because
  // the gap is measured from the pulse.
  vibrator.VibrateStrong();
  EXPECT_EQ(vibrator.lastFireTime(), now);
}

TEST_F(VibratorTest, TheLimitIsSharedByEveryKindOfPulse) {
  vibrator.VibrateWeak();
  vibrator.VibrateStrong();
  vibrator.VibrateDefault();
  vibrator.VibrateEngineApi();
  EXPECT_EQ(Haptics::Pulses().size(), 1u);
}

TEST_F(VibratorTest, EachKindAsksThePluginForItsPulse) {
  // Differs from the 125 ms that the stored-switch test sees by default, which shows that the
  // field is read when the pulse is requested. The 200 ms steps between calls keep the spacing
  // limit out of the way.
  vibrator.AndroidStrongDuration = 200;
  vibrator.VibrateWeak();
  Advance(200ms);
  vibrator.VibrateStrong();
  Advance(200ms);
  vibrator.VibrateDefault();
  Advance(200ms);
  vibrator.VibrateEngineApi();
  ASSERT_EQ(Haptics::Pulses().size(), 4u);
  EXPECT_EQ(Haptics::Pulses()[0].milliseconds, 16);
  EXPECT_EQ(Haptics::Pulses()[1].milliseconds, 200);
  EXPECT_EQ(Haptics::Pulses()[2].kind, HapticPulse::Kind::DefaultPattern);
  EXPECT_EQ(Haptics::Pulses()[3].kind, HapticPulse::Kind::Handheld);
}

TEST_F(VibratorTest, TheEngineVibrationNeedsDeviceSupport) {
  Haptics::settings().supportsVibration = false;
  vibrator.VibrateEngineApi();
  EXPECT_TRUE(Haptics::Pulses().empty());
}

TEST_F(VibratorTest, PluginErrorsAreLoggedAndReportedButNotThrown) {
  Haptics::settings().failure = "vibrator busy";
  std::vector<std::string> reported;
  vibrator.SetOnError([&](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      reported.push_back(e.what());
    }
  });
  EXPECT_NO_THROW(vibrator.VibrateWeak());
  // Moves past the interval so that the second call reaches the failing plugin instead of being
  // refused.
  Advance(200ms);
  EXPECT_NO_THROW(vibrator.VibrateStrong());
  EXPECT_EQ(reported, (std::vector<std::string>{"vibrator busy", "vibrator busy"}));
  EXPECT_EQ(log.CountAt(engine::LogLevel::Exception), 2);
  EXPECT_TRUE(Haptics::Pulses().empty());
}

TEST_F(VibratorTest, AFailingErrorHandlerGoesNoFurtherEither) {
  Haptics::settings().failure = "broken";
  vibrator.SetOnError([](std::exception_ptr) { throw std::runtime_error("handler failed"); });
  EXPECT_NO_THROW(vibrator.VibrateWeak());
  // One request logs two exceptions: the plugin's error and the one thrown by the handler.
  EXPECT_EQ(log.CountAt(engine::LogLevel::Exception), 2);
}

TEST(VibratorDevice, EnabledIsThePluginsAnswerAtCreation) {
  Haptics::Reset();
  Haptics::settings().hasVibrator = false;
  // Each vibrator keeps the answer it got when built, so changing the setting between the two
  // leaves the first disabled.
  Vibrator without;
  Haptics::settings().hasVibrator = true;
  Vibrator with;
  EXPECT_FALSE(without.Enabled());
  EXPECT_TRUE(with.Enabled());
  // A device without a vibrator still takes the calls; the plugin decides.
  without.VibrateWeak();
  EXPECT_EQ(Haptics::Pulses().size(), 1u);
  Haptics::Reset();
}

// --- the user's stored switch

class StoredSwitch : public VibratorTest {
 protected:
  // Loading creates the record that holds the switch. Without it vibration counts as off, as the
  // last test shows with a storage that was never loaded.
  StoredSwitch() { storage.LoadSaveData(nullptr); }
  kittest::KitEngine kit{false};
  SystemServiceStorage storage;
  StoredVibration stored{storage, vibrator};
};

TEST_F(StoredSwitch, OffMeansNoPulseWhateverTheDevice) {
  stored.SetEnableVibration(false);
  EXPECT_FALSE(stored.VibrationEnabled());
  EXPECT_TRUE(stored.HasVibrator());
  stored.VibrateWeak();
  // A full second rules out the spacing limit as the reason for the missing pulse.
  Advance(1s);
  stored.VibrateStrong();
  EXPECT_TRUE(Haptics::Pulses().empty());

  stored.SetEnableVibration(true);
  // The clock has not moved since the blocked request, yet this one fires: requests stopped by the
  // switch do not use up the interval.
  stored.VibrateStrong();
  EXPECT_EQ(Durations(), (std::vector<long long>{125}));
}

TEST_F(StoredSwitch, TheSwitchIsSavedAtOnce) {
  stored.SetEnableVibration(false);
  // Parses the preferences entry itself, not the storage object, so a change kept in memory alone
  // would fail here.
  auto onDisk = engine::FromJson<SystemServiceSaveData>(
      engine::Preferences::GetString(SystemServiceStorage::kSaveDataKey));
  EXPECT_FALSE(onDisk.vibrationEnabled);
}

TEST_F(StoredSwitch, BeforeTheRecordExistsVibrationIsOff) {
  SystemServiceStorage empty;
  StoredVibration early(empty, vibrator);
  EXPECT_FALSE(early.VibrationEnabled());
  // With no record to write to, turning the switch on has no effect and the request below gives no
  // pulse.
  early.SetEnableVibration(true);
  early.VibrateWeak();
  EXPECT_TRUE(Haptics::Pulses().empty());
}

}  // namespace
