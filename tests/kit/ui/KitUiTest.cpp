/*
 * Drives the vibration toggle and the finger hint by hand in a UI scene and checks what they show.
 * Each fixture runs UiTest::SetUp first, builds a canvas and wires the component's references
 * itself, leaving the start to the tests. Toggle tests send taps through the event system and read
 * the sprite's name; hint tests pass time steps to ManualUpdate and read the finger's position and
 * colour.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/UiFixture.h"
#include "kit/ui/Instruction.h"
#include "kit/ui/VibrationToggleButton.h"

namespace {
using namespace uitest;
using Vexlo::HyperCasual::Instruction;
using Vexlo::HyperCasual::VibrationToggleButton;

class VibrationToggle : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    MakeEventSystem();
    GameObject& canvas = MakeCanvas();
    GameObject& go = MakeImage(canvas, "VibrationButton", {0, 0}, {200, 200});
    button = &go.AddComponent<Button>();
    toggle = &go.AddComponent<VibrationToggleButton>();
    toggle->button = Ref<Button>(button);
    toggle->icon = Ref<Image>(go.GetComponent<Image>());
    // Icon() tells the two sprites apart by these names alone.
    on->name = "On";
    off->name = "Off";
    toggle->onSprite = on;
    toggle->offSprite = off;
  }
  std::string Icon() const { return toggle->icon->sprite ? toggle->icon->sprite->name : "(none)"; }

  std::shared_ptr<Sprite> on = std::make_shared<Sprite>(), off = std::make_shared<Sprite>();
  Button* button = nullptr;
  VibrationToggleButton* toggle = nullptr;
};

TEST_F(VibrationToggle, AClickFlipsTheShownStateUntilTheOwnerTakesIt) {
  toggle->ManualStart(true, true);
  EXPECT_TRUE(toggle->IsOn());
  EXPECT_EQ(Icon(), "On");
  EXPECT_FALSE(toggle->Clicked());

  Tap(Centre());
  EXPECT_TRUE(toggle->Clicked());
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_EQ(Icon(), "Off");

  toggle->ResetClicked();
  EXPECT_FALSE(toggle->Clicked());
  Tap(Centre());
  EXPECT_TRUE(toggle->IsOn());
  EXPECT_EQ(Icon(), "On");
}

TEST_F(VibrationToggle, StartingAgainShowsTheGivenStateAndAClickStillFlipsOnce) {
  toggle->ManualStart(true, true);
  // A second start must replace the first, not add to it. If the click were hooked up twice, one
  // tap would flip off to on and back to off, and IsOn() below would be false.
  toggle->ManualStart(true, false);
  EXPECT_EQ(Icon(), "Off");
  Tap(Centre());
  EXPECT_TRUE(toggle->IsOn());
}

TEST_F(VibrationToggle, WithoutVibrationTheButtonIsHiddenAndNeverReportsAClick) {
  toggle->ManualStart(false, true);
  EXPECT_FALSE(button->gameObject().activeSelf());
  Tap(Centre());
  // Calls the button directly as well, so the result does not rest on the tap missing a hidden
  // object.
  button->Press();
  EXPECT_FALSE(toggle->Clicked());
  EXPECT_EQ(Icon(), "(none)");
}

struct GlideCase {
  float time;   // seconds since shown, with a 2-second glide
  float along;  // share of the way from start to end
  float alpha;
};

class InstructionHint : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    GameObject& canvas = MakeCanvas();
    GameObject& root = scene().CreateGameObject("Hint", &canvas);
    root.AddComponent<RectTransform>();
    GameObject& finger = MakeImage(root, "Finger", {0, 0}, {100, 100});
    finger.GetComponent<Image>()->color = Color{0.2f, 0.4f, 0.6f, 1};
    hint = &canvas.AddComponent<Instruction>();
    hint->root = Ref<GameObject>(&root);
    hint->fingerImage = Ref<Image>(finger.GetComponent<Image>());
    hint->start = {100, -200};
    hint->end = {300, 200};
    hint->moveDuration = 2;
    // The hint sits on the canvas, not on this root, so its own object stays active while the root
    // is hidden.
    root.SetActive(false);
  }
  Vector2 Finger() const { return hint->fingerImage->rectTransform().anchoredPosition; }
  Instruction* hint = nullptr;
};

TEST_F(InstructionHint, TheFingerGlidesOutFadingAndStartsOver) {
  EXPECT_FALSE(hint->Visible());
  hint->Show();
  EXPECT_TRUE(hint->Visible());
  // The glide eases out: with u = time / 2, along is 1 - (1 - u)² and alpha is 1 - along. At 0.5 s
  // u is 0.25, giving 0.4375 and 0.5625. At 2 s the glide wraps to the start, so 3 s matches 1 s.
  const GlideCase cases[] = {{0, 0, 1}, {0.5f, 0.4375f, 0.5625f}, {1, 0.75f, 0.25f}, {1.5f, 0.9375f, 0.0625f},
                             {2, 0, 1}, {3, 0.75f, 0.25f}};
  float shown = 0;
  for (auto& c : cases) {
    // The table holds absolute times but ManualUpdate takes a step, hence the difference from the
    // previous row.
    hint->ManualUpdate(c.time - shown);
    shown = c.time;
    Vector2 want = hint->start + (hint->end - hint->start) * c.along;
    EXPECT_NEAR(Finger().x, want.x, 1e-3) << "at " << c.time;
    EXPECT_NEAR(Finger().y, want.y, 1e-3) << "at " << c.time;
    EXPECT_NEAR(hint->fingerImage->color.a, c.alpha, 1e-5) << "at " << c.time;
    EXPECT_FLOAT_EQ(hint->fingerImage->color.b, 0.6f) << "the colour is kept";
  }
}

TEST_F(InstructionHint, ShowStartsOverAndHiddenItStandsStill) {
  hint->Show();
  hint->ManualUpdate(1);
  hint->Hide();
  EXPECT_FALSE(hint->Visible());
  hint->ManualUpdate(0.5f);
  // The half second passed while hidden is not added, or this would be 1.5.
  EXPECT_FLOAT_EQ(hint->time, 1);
  hint->Show();
  EXPECT_FLOAT_EQ(hint->time, 0);
  EXPECT_EQ(Finger(), hint->start);
  EXPECT_FLOAT_EQ(hint->fingerImage->color.a, 1);
}

TEST_F(InstructionHint, AGlideOfNoLengthRestsAtTheStart) {
  // With a zero duration there is no share of the way to compute, so the finger must stay at the
  // start, fully opaque.
  hint->moveDuration = 0;
  hint->Show();
  hint->ManualUpdate(0.3f);
  EXPECT_EQ(Finger(), hint->start);
  EXPECT_FLOAT_EQ(hint->fingerImage->color.a, 1);
}

}  // namespace
