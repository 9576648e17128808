/*
 * Plays the game through its HUD with simulated presses and checks what a player sees and hears:
 * restart, settings, level number, guide, result, sounds and coins. Tap turns an element into a
 * press and a release at its centre, and the helpers read the outcome back from the UI, the stored
 * kit record or the sound manager's channels. Tests that end a level use hand-driven flags and put
 * the player in Idle where a goal has to be judged. Time is counted in frames, 60 to the second,
 * so a limit such as 90 means a second and a half.
 */
#include <nlohmann/json.hpp>

#include <set>

#include "engine/platform/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/framework/SettingsPanel.h"
#include "game/player/PlayerControlUI.h"
#include "kit/sound/SoundManager.h"
#include "kit/ui/VibrationToggleButton.h"
#include "support/GameFixture.h"

namespace game {

namespace gametest {
namespace {

/// The game scene's HUD as a player meets it: header, restart, settings, the
/// result's sounds and coins.
class HudTest : public GameTest {
 protected:
  // Press and release need a frame each: with both in the same frame the game would not get to
  // process the press by itself.
  void Tap(engine::Component& element) {
    Press(ScreenCentre(element));
    Frames(1);
    Release();
    Frames(1);
  }
  // Counts parents too, so an element inside a closed panel is not visible even if its own object
  // is active.
  static bool Visible(const engine::Component& c) { return c.gameObject().activeInHierarchy(); }
  static SettingsPanel& Settings() { return *ui().settingsPanel; }
  // Compared as std::string because == on two const char* compares addresses. Names other than
  // "sound" give the vibration switch.
  static Vexlo::HyperCasual::VibrationToggleButton& Switch(const char* name) {
    return name == std::string("sound") ? *Settings().soundSwitch : *Settings().vibrationSwitch;
  }
  static nlohmann::json KitRecord() {
    // A missing record reads as an empty object, and a missing field then as null, which equals
    // neither true nor false. Checks on a switch therefore fail when nothing was stored.
    return nlohmann::json::parse(engine::Preferences::GetString("Vexlo.HyperCasual.SystemService.SaveData", "{}"));
  }
  static Vexlo::SoundManager& Sound() { return *gm().SoundManager(); }
  /// Strengthen mode's table, played from its first tap (away from the shop).
  void StartPlayingWithShop() {
    Run run;
    run.levelTable = "32c";
    Start(run);
    ASSERT_GT(RunUntil([] { return LevelStarted() && gm().gameState() == State::Pause; }), 0);
    // Heights count from the bottom of the screen, so 0.8 is in the upper part, clear of the shop.
    Press({engine::Screen::width() * 0.5f, engine::Screen::height() * 0.8f});
    Frames(1);
    Release();
    ASSERT_GT(RunUntilState(State::Playing, 10), 0);
  }
  /// The clips the sound manager is playing or about to play.
  static std::set<std::string> Sounding() {
    // A set, so a clip playing on two channels is listed once. Busy channels without a clip name
    // are left out.
    std::set<std::string> names;
    for (auto& channel : Sound().seChannels()) {
      if (channel->Busy() && channel->ClipName()) names.insert(*channel->ClipName());
    }
    return names;
  }
  /// Blocks until every clip the sound manager has asked for is decoded (or failed).
  static void WaitForClipLoads() {
    // Waits in real time and runs no frames, so the channels do not move on until the test runs
    // frames afterwards.
    for (auto& [name, clip] : Sound().clipManager()->clips) clip->loadRequest.Wait();
  }
  /// Runs until `clip` sounds; the frames it took, or -1 past `limit`.
  int UntilSounding(const std::string& clip, int limit) {
    return RunUntil([&] { return Sounding().count(clip) > 0; }, limit);
  }
};

TEST_F(HudTest, TheRestartButtonRestartsTheLevelOnATapThatDoesNotFart) {
  StartPlaying();
  engine::Button* restart = levels().resetButton.Get();
  ASSERT_NE(restart, nullptr) << "the scene wires the HUD's restart button to the level manager";
  ASSERT_TRUE(Visible(*restart));
  long long levelStart = FrameCount();
  Press(ScreenCentre(*restart));
  bool farted = false;
  for (int i = 0; i < 3; ++i) {
    Frames(1);
    // Gathered over three held frames, since the press could be taken for play in a later frame
    // than the first.
    farted |= input().inputType() == InputType::MouseDown || input().inputType() == InputType::MouseHold;
  }
  Release();
  EXPECT_FALSE(farted) << "the press belongs to the button";
  ASSERT_TRUE(UntilAnotherLevelPlays(60));
  EXPECT_EQ(levels().pureLevelIndex(), 0);
  EXPECT_EQ(CountLogged("LevelFail: t="), 0) << "a restart is not a failure";
  EXPECT_GT(FrameCount(), levelStart);

  // There is nothing to restart while a result runs out.
  auto flags = HandDrivenFlags(1, 1);
  flags.second[0]->failed = true;
  Frames(2);
  EXPECT_FALSE(Visible(*restart));
}

// The name selects the switch through Switch() and also names the test; storedField is the key of
// the same setting in the kit's record.
struct SwitchCase {
  const char* name;
  const char* storedField;
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class SettingsSwitchTest : public HudTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SettingsSwitchTest, AFlippedSwitchIsStoredAtOnceAndShownSoAfterARestart) {
  const SwitchCase& c = GetParam();
  StartPlaying();
  ASSERT_FALSE(Settings().isOpen());
  Tap(*Settings().openButton);
  ASSERT_TRUE(Settings().isOpen());
  ASSERT_TRUE(Switch(c.name).IsOn()) << "a new install has both on";
  Tap(*Switch(c.name).button);
  EXPECT_FALSE(Switch(c.name).IsOn());
  // Read right after the tap, with the panel still open, so storing cannot depend on closing the
  // panel or on leaving the game.
  EXPECT_EQ(KitRecord()[c.storedField], false);
  Tap(*Settings().closeButton);
  EXPECT_FALSE(Settings().isOpen());

  Restart();
  ASSERT_GT(RunUntil([] { return LevelStarted(); }), 0);
  EXPECT_FALSE(Switch(c.name).IsOn());
  EXPECT_EQ(KitRecord()[c.storedField], false);
  const char* other = c.name == std::string("sound") ? "vibration" : "sound";
  EXPECT_TRUE(Switch(other).IsOn()) << "one switch does not move the other";

  // Flipped back after the restart, to show that a stored "off" can be undone and that the new
  // value is stored as well.
  Tap(*Settings().openButton);
  Tap(*Switch(c.name).button);
  EXPECT_TRUE(Switch(c.name).IsOn());
  EXPECT_EQ(KitRecord()[c.storedField], true);
}

INSTANTIATE_TEST_SUITE_P(Switches, SettingsSwitchTest,
                         ::testing::Values(SwitchCase{"sound", "soundEnabled"},
                                           SwitchCase{"vibration", "vibrationEnabled"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudTest, SoundOffSilencesTheGameUntilItIsSwitchedOnAgain) {
  StartPlaying();
  // Kept to compare with at the end: switching on again, even after a restart, has to bring back
  // exactly this volume.
  float on = Sound().MasterVolume();
  Tap(*Settings().openButton);
  Tap(*Settings().soundSwitch->button);
  EXPECT_LE(Sound().MasterVolume(), Sound().SilenceThresholdDb());
  // The clicks of the taps before it may still be loading, on a busy machine for
  // many frames, and then play out at the silenced volume; what must not come
  // is a sound asked for once the switch is off.
  WaitForClipLoads();
  // The channels must be empty before the close button is tapped; otherwise an old click could not
  // be told from a new one.
  ASSERT_GT(RunUntil([] { return Sounding().empty(); }, 300), 0);
  Tap(*Settings().closeButton);
  Frames(5);
  EXPECT_TRUE(Sounding().empty()) << "not even the click of the close button";

  Restart();
  ASSERT_GT(RunUntil([] { return LevelStarted(); }), 0);
  EXPECT_LE(Sound().MasterVolume(), Sound().SilenceThresholdDb()) << "silent from the start of the next launch";
  Tap(*Settings().openButton);
  Tap(*Settings().soundSwitch->button);
  EXPECT_EQ(Sound().MasterVolume(), on);
}

TEST_F(HudTest, TheSwitchesPanelKeepsTheGameFromStartingUnderIt) {
  Run run;
  run.levelTable = "32c";  // strengthen mode: play starts on a tap
  Start(run);
  ASSERT_GT(RunUntil([] { return LevelStarted() && gm().gameState() == State::Pause; }), 0);
  Tap(*Settings().openButton);
  Tap(*Settings().soundSwitch->button);
  // The press lands outside the panel's controls. The taps on the open button and the switch
  // before it must not start play either.
  Press({engine::Screen::width() * 0.5f, engine::Screen::height() * 0.15f});  // on the dimmed field below the panel
  Frames(2);
  Release();
  Frames(2);
  EXPECT_EQ(gm().gameState(), State::Pause);
}

TEST_F(HudTest, EveryButtonIsAtLeastNineMillimetresAcross) {
  StartPlaying();
  Tap(*Settings().openButton);  // the panel's buttons laid out too
  // Pixels per millimetre on the panel, scaled to the width the game renders. At 400 dpi, 676 of
  // 1080 pixels rendered gives 400 / 25.4 * 676 / 1080, about 9.86, so 9 mm is about 89 pixels.
  double pixelsPerMm = engine::Screen::dpi() / 25.4 * engine::Screen::width() / engine::Screen::nativeWidth();
  int checked = 0;
  for (engine::Button* button : ui().GetComponentsInChildren<engine::Button>(true)) {
    auto* rect = button->GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    engine::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    // Corners 0 and 2 are diagonal opposites, so their difference gives both width and height.
    double width = (corners[2].x - corners[0].x) / pixelsPerMm, height = (corners[2].y - corners[0].y) / pixelsPerMm;
    EXPECT_GE(std::min(width, height), 9.0) << button->gameObject().name() << ": " << width << " x " << height << " mm";
    ++checked;
  }
  // Guards the loop itself: with no buttons found, it would pass without having measured one.
  EXPECT_GE(checked, 7) << "upgrades, restart, settings, its switches and its close button";
}

TEST_F(HudTest, TheHeaderShowsTheLevelReachedCountedFromOne) {
  StartPlaying();
  EXPECT_EQ(ui().levelText->text, "LEVEL 1");
  // The level index counts from zero and the header from one, so index 1 has to read "LEVEL 2".
  levels().SetLoadLevelFlag(1, 0, false);
  ASSERT_TRUE(UntilAnotherLevelPlays(120));
  EXPECT_EQ(ui().levelText->text, "LEVEL 2");
}

// Every frame drawn between two levels shows one level with its own number,
// and the next level never comes up under the last one's result.
TEST_F(HudTest, EachFrameOfTheLevelChangeShowsOneLevelWithItsOwnNumber) {
  StartPlaying();
  // The id is kept instead of a pointer, because the first level's object is replaced during the
  // change and its address could be used again.
  const engine::ObjectId first = levels().currentLevel()->gameObject().GetInstanceID();
  auto flags = HandDrivenFlags(1, 0);
  player().ForceChangeState(PlayerState::Idle);
  flags.first[0]->done = true;
  int frames = 0;
  bool cleared = false;
  // The checks sit in the predicate so that they run with each frame, not just at the end. They
  // are EXPECTs because an ASSERT cannot stand in a lambda that returns bool.
  ASSERT_GT(RunUntil([&] {
              ++frames;
              // False while no level exists as well, so in a gap between the two levels the header
              // must still read "LEVEL 1".
              const bool next = levels().currentLevel() && levels().currentLevel()->gameObject().GetInstanceID() != first;
              EXPECT_EQ(ui().levelText->text, next ? "LEVEL 2" : "LEVEL 1") << "frame " << frames;
              if (next) {
                EXPECT_FALSE(Visible(*ui().clearImage)) << "frame " << frames;
              }
              cleared |= Visible(*ui().clearImage);
              return next && gm().gameState() == State::Playing;
            },
                     400),
            0);
  // Without this the test would also pass if the result image had not appeared at all.
  EXPECT_TRUE(cleared) << "the result was never shown";
}

TEST_F(HudTest, TheGuideLeavesWithTheLevelsEnd) {
  for (bool clear : {true, false}) {
    SCOPED_TRACE(clear ? "clear" : "failure");
    StartPlaying();
    // Looks the guide up again at each call, so the same lambda serves before and after the
    // level's end.
    auto guide = [] { return ui().playerControlUI->fingersParentTransform->gameObject().activeInHierarchy(); };
    ASSERT_GT(RunUntil(guide, 600), 0) << "the guide never showed";
    auto flags = HandDrivenFlags(1, 1);
    player().ForceChangeState(PlayerState::Idle);
    (clear ? flags.first[0]->done : flags.second[0]->failed) = true;
    ASSERT_GT(RunUntilState(clear ? State::Complete : State::GameOver, 5), 0);
    Frames(1);
    EXPECT_FALSE(guide());
    // 90 frames is half of the 180-frame result delay, so the result is still up when the guide is
    // checked again.
    Frames(90);
    EXPECT_FALSE(guide()) << "back during the result";
    // Ends this run so that the next pass of the loop starts from a new launch.
    Stop();
  }
}

TEST_F(HudTest, TheClearPopsAndPlaysItsJingleTheFailurePlaysItsOwn) {
  StartPlaying();
  auto flags = HandDrivenFlags(1, 0);
  player().ForceChangeState(PlayerState::Idle);
  flags.first[0]->done = true;
  EXPECT_GT(UntilSounding("confetti", 3), 0);
  // The jingle comes with the result's image, within its first second and a half.
  EXPECT_GT(UntilSounding("jingle", 90), 0);
  // Leaves room for the 180-frame result delay and the load of the next level.
  ASSERT_TRUE(UntilAnotherLevelPlays(400));
  Frames(2);
  EXPECT_EQ(Sounding().count("jingle"), 0u) << "nothing of the result spills into the next level";

  auto failure = HandDrivenFlags(0, 1);
  failure.second[0]->failed = true;
  EXPECT_GT(UntilSounding("fail", 90), 0);
  // The failure must bring its own sound without the clear's jingle beside it.
  EXPECT_EQ(Sounding().count("jingle"), 0u);
}

TEST_F(HudTest, APickUpFliesACoinToTheMoneyWhichClinksWhenItArrives) {
  StartPlayingWithShop();
  int before = gm().SaveData().money;
  ui().AddMoney(30);
  // The money is added when AddMoney is called; the coin's flight is display. The number must be
  // right while the coin is still on its way.
  EXPECT_EQ(ui().moneyText->text, std::to_string(before + 30) + " $") << "the count itself does not wait";
  EXPECT_EQ(ui().flyingCoinCount(), 1);
  EXPECT_EQ(Sounding().count("coin"), 0u);
  EXPECT_GT(UntilSounding("coin", 60), 0);
  // Checked in the frame where the clink was first heard: the sound and the coin's arrival belong
  // together.
  EXPECT_EQ(ui().flyingCoinCount(), 0);
  EXPECT_EQ(ui().levelEarnedMoney(), 30);

  // The clear pays the level's coins out again as its reward, with the amount.
  auto flags = HandDrivenFlags(1, 0);
  player().ForceChangeState(PlayerState::Idle);
  flags.first[0]->done = true;
  // 150 frames is less than the 180-frame result delay, so the reward has to fly while the result
  // is still showing.
  ASSERT_GT(RunUntil([] { return ui().flyingCoinCount() > 0; }, 150), 0);
  EXPECT_TRUE(Visible(*ui().rewardText));
  EXPECT_EQ(ui().rewardText->text, "+30 $");
  // The pick-up was counted when it happened. If the reward were added again, this would be 60
  // above the starting amount, not 30.
  EXPECT_EQ(gm().SaveData().money, before + 30) << "the reward shows money already counted";
}

}  // namespace
}  // namespace gametest

}  // namespace game
