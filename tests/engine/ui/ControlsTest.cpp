/*
 * Drives Toggle and Button through queued input, taps and directly sent events, then checks their
 * state, their callbacks and the tint on their graphics. The fixture supplies an event system and
 * a canvas to each test. Tints are read after a frame has run, since that is when a change of
 * state becomes visible.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"

using namespace uitest;

class ControlsTest : public UiTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, because the helpers after it build on what it prepares.
    UiTest::SetUp();
    MakeEventSystem();
    canvas = &MakeCanvas();
  }
  GameObject* canvas = nullptr;
};

// Follows one listener through each way of changing the value. Only a real change through SetIsOn
// or a tap is reported: setting true twice is silent, the tap reports false, and the last SetIsOn
// reports true.
TEST_F(ControlsTest, ToggleSetWithoutNotificationFiresNothing) {
  GameObject& go = MakeImage(*canvas, "Fps", {0, 0}, {100, 100});
  GameObject& check = MakeImage(go, "Check", {0, 0}, {50, 50});
  auto& toggle = go.AddComponent<Toggle>();
  toggle.graphic = Ref<Graphic>(check.GetComponent<Graphic>());
  // With no transition the check mark's alpha is exactly 0 or 1, not part of a fade.
  toggle.toggleTransition = Toggle::ToggleTransition::None;
  std::vector<bool> seen;
  toggle.onValueChanged.AddListener([&](bool on) { seen.push_back(on); });

  toggle.SetIsOnWithoutNotify(true);
  EXPECT_TRUE(toggle.isOn());
  EXPECT_TRUE(seen.empty());
  Frames(1);
  EXPECT_FLOAT_EQ(check.GetComponent<Graphic>()->tint().a, 1.0f) << "the check mark shows even so";

  toggle.SetIsOn(true);
  EXPECT_TRUE(seen.empty()) << "no change, no call";
  Tap(Centre());
  EXPECT_FALSE(toggle.isOn());
  EXPECT_EQ(seen, (std::vector<bool>{false}));
  EXPECT_FLOAT_EQ(check.GetComponent<Graphic>()->tint().a, 0.0f);
  toggle.SetIsOn(true);
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));

  // A toggle that is not interactable ignores the tap and stays on.
  toggle.interactable = false;
  Tap(Centre());
  EXPECT_TRUE(toggle.isOn());
}

TEST_F(ControlsTest, ButtonTintFollowsItsState) {
  GameObject& go = MakeImage(*canvas, "Buy", {0, 0}, {200, 100});
  auto& button = go.AddComponent<Button>();
  // Without a fade each state's colour is there in full after one frame, so exact comparison
  // works.
  button.colors.fadeDuration = 0;
  Image& image = *go.GetComponent<Image>();
  Frames(1);
  EXPECT_EQ(image.tint(), button.colors.normalColor);

  Input::Queue(InputEvent::Press(Centre()));
  Frames(1);
  EXPECT_EQ(image.tint(), button.colors.pressedColor);
  Input::Queue(InputEvent::Release());
  Frames(1);
  EXPECT_EQ(image.tint(), button.colors.selectedColor) << "a clicked button stays selected";

  button.interactable = false;
  Frames(1);
  EXPECT_EQ(image.tint(), button.colors.disabledColor);
  // The tint multiplies the drawn colour.
  image.color = {1, 0, 0, 1};
  Frames(1);
  ASSERT_FALSE(UiDrawList::quads().empty());
  const UiQuad& q = UiDrawList::quads().back();
  // Red times the disabled tint keeps the tint's red and alpha, while green is 0 whatever the tint
  // holds.
  EXPECT_NEAR(q.color.r, button.colors.disabledColor.r, 1e-5f);
  EXPECT_NEAR(q.color.g, 0.0f, 1e-5f);
  EXPECT_NEAR(q.color.a, button.colors.disabledColor.a, 1e-5f);
}

TEST_F(ControlsTest, ButtonTintFadesOverItsDuration) {
  GameObject& go = MakeImage(*canvas, "Buy", {0, 0}, {200, 100});
  auto& button = go.AddComponent<Button>();
  button.colors.fadeDuration = 0.1f;
  // Black, so that the falling red channel shows how far the fade has come.
  button.colors.pressedColor = {0, 0, 0, 1};
  Image& image = *go.GetComponent<Image>();
  Frames(1);
  Input::Queue(InputEvent::Press(Centre()));
  Frames(1);  // the fade starts in this frame's draw
  Frames(3);  // 0.05 s later
  EXPECT_GT(image.tint().r, 0.2f);
  EXPECT_LT(image.tint().r, 0.8f);
  // Nine frames after the start make 0.15 s, beyond the 0.1 s fade, so the colour must have
  // arrived exactly.
  Frames(6);
  EXPECT_EQ(image.tint(), button.colors.pressedColor);
}

TEST_F(ControlsTest, EventsCanBeSentProgrammatically) {
  GameObject& go = MakeImage(*canvas, "Buy", {0, 0}, {200, 100});
  GameObject& label = MakeImage(go, "Label", {0, 0}, {50, 50});
  auto& button = go.AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  PointerEventData data(EventSystem::current());
  // ExecuteHierarchy climbs from the label to the first ancestor that handles the event and
  // returns it. GetEventHandler makes the same search without calling anything, and Execute tries
  // only the given object, so it returns false for the label.
  EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(&label, data, ExecuteEvents::pointerClickHandler), &go);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ExecuteEvents::GetEventHandler<IPointerClickHandler>(&label), &go);
  EXPECT_FALSE(ExecuteEvents::Execute(&label, data, ExecuteEvents::pointerClickHandler));

  button.SetEnabled(false);
  EXPECT_EQ(ExecuteEvents::GetEventHandler<IPointerClickHandler>(&label), nullptr)
      << "a disabled component takes no events";

  // A pointer event sent with a plain record is an error, not a bad cast.
  button.SetEnabled(true);
  BaseEventData plain(EventSystem::current());
  ExecuteEvents::Execute(&go, plain, ExecuteEvents::pointerClickHandler);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(CountLines(LogLevel::Exception), 1);
}
