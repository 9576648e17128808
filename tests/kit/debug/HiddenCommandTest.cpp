/*
 * Checks a tap code that is entered on an invisible three by three keypad covering the screen. The
 * plain test feeds points straight to the cell lookup; the fixture tests send taps through the
 * event system, and the command turns them into digits in a rolling word as long as its password.
 * The callback set in MakeCommand counts matches, so each test compares that counter and the word
 * after a run of presses. The password has to be in place before the object is activated.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/UiFixture.h"
#include "kit/debug/HiddenCommand.h"

namespace {
using namespace uitest;
using Vexlo::HyperCasual::HiddenCommand;

struct CellCase {
  Vector2 point;
  char digit;
};

TEST(HiddenCommandKeypad, CellsCountFromTheBottomLeft) {
  // On a 1080 x 1920 screen a cell is 360 x 640 pixels.
  const CellCase cases[] = {
      {{0, 0}, '1'},        {{359, 639}, '1'},  {{360, 0}, '2'},     {{1079, 0}, '3'},   {{0, 640}, '4'},
      {{540, 960}, '5'},    {{0, 1919}, '7'},   {{1079, 1919}, '9'}, {{-1, 100}, 0},     {{100, -0.5f}, 0},
      {{1080, 100}, 0},     {{100, 1920}, 0},
  };
  // The points pair the last pixel of a cell with the first of the next: x 359 is still column
  // one, x 360 is column two. A point outside the screen gives the character 0, not the digit '0'.
  for (auto& c : cases) {
    EXPECT_EQ(HiddenCommand::CellDigit(c.point, 1080, 1920), c.digit) << c.point.x << ", " << c.point.y;
  }
}

class HiddenCommandTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    MakeEventSystem();
  }
  HiddenCommand& MakeCommand(const std::string& password) {
    auto& go = scene().CreateGameObject("HiddenCommand");
    go.SetActive(false);  // fields first, as a template sets them before Awake
    command = &go.AddComponent<HiddenCommand>();
    command->password = password;
    go.SetActive(true);
    command->SetOnMatch([this] { ++matches; });
    return *command;
  }
  /// The centre of keypad cell `digit`.
  static Vector2 Cell(char digit) {
    // Digits run left to right, then upwards: '6' gives i = 5, column 2 and row 1, so the centre
    // is {900, 960}.
    int i = digit - '1';
    return {180.0f + 360.0f * static_cast<float>(i % 3), 320.0f + 640.0f * static_cast<float>(i / 3)};
  }
  void TapDigits(const std::string& digits) {
    for (char d : digits) Tap(Cell(d));
  }

  HiddenCommand* command = nullptr;
  int matches = 0;
};

TEST_F(HiddenCommandTest, TheCodeTappedInOrderOpens) {
  MakeCommand("1397");
  TapDigits("139");
  EXPECT_EQ(matches, 0);
  TapDigits("7");
  EXPECT_EQ(matches, 1);
  EXPECT_EQ(command->word, "1397");
}

TEST_F(HiddenCommandTest, AWrongPressOnlyMovesTheWindow) {
  MakeCommand("1213");
  // A matcher that starts over at a wrong press would miss this one: the
  // code is found among the newest presses.
  TapDigits("12121");
  EXPECT_EQ(matches, 0);
  EXPECT_EQ(command->word, "2121");
  // The 3 pushes out the oldest press, so 2121 becomes 1213 and matches. The later 2, 1, 2, 1, 3
  // roll it through 2132, 1321, 3212 and 2121 back to 1213.
  TapDigits("3");
  EXPECT_EQ(matches, 1);
  TapDigits("21");
  EXPECT_EQ(command->word, "1321");
  TapDigits("213");
  EXPECT_EQ(matches, 2) << "the window keeps rolling after a match";
}

TEST_F(HiddenCommandTest, AHeldPressCountsOnce) {
  MakeCommand("11");
  Tap(Cell('1'), 30);
  // The word is padded with blanks on the left to the password's length, so a single press shows
  // as " 1".
  EXPECT_EQ(command->word, " 1");
  Tap(Cell('1'));
  EXPECT_EQ(matches, 1);
}

TEST_F(HiddenCommandTest, APressOffTheScreenLeavesTheWordAsItIs) {
  MakeCommand("55");
  TapDigits("5");
  EXPECT_FALSE(command->Press({-10, 900}));
  EXPECT_FALSE(command->Press({500, 2000}));
  EXPECT_EQ(command->word, " 5");
  TapDigits("5");
  EXPECT_EQ(matches, 1);
}

TEST_F(HiddenCommandTest, WithoutACodeNothingOpens) {
  MakeCommand("");
  EXPECT_EQ(command->password, "         ");
  // The word equals the blank password from the start, yet that is no match. Eighteen taps then
  // replace all nine blanks twice over without opening anything.
  EXPECT_EQ(command->word, "         ");
  TapDigits("123456789123456789");
  EXPECT_EQ(matches, 0);
}

TEST_F(HiddenCommandTest, ItBlocksNothingUnderneath) {
  GameObject& canvas = MakeCanvas();
  GameObject& full = MakeImage(canvas, "FullScreenButton", {0, 0}, {1080, 1920});
  auto& button = full.AddComponent<engine::Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  MakeCommand("77");
  TapDigits("77");
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(matches, 1);
  EXPECT_EQ(HitNames(Cell('7')), (std::vector<std::string>{"FullScreenButton"}));
}

TEST_F(HiddenCommandTest, AFailingCallbackIsLoggedAndTheCommandGoesOn) {
  MakeCommand("1");
  // This replaces the callback from MakeCommand. It counts before it throws, so two matches show
  // that the second press still reached it.
  command->SetOnMatch([this] {
    ++matches;
    throw std::runtime_error("menu broke");
  });
  TapDigits("11");
  EXPECT_EQ(matches, 2);
  EXPECT_EQ(CountLines(LogLevel::Exception), 2);
}

}  // namespace
