/*
 * Checks that an input module holds events back while the application lacks focus, both beside an
 * event system and without one.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"

using namespace uitest;

namespace {
// Process does nothing, so the module handles no input and just its answer about focus is under
// test.
class QuietModule : public BaseInputModule {
 public:
  void Process() override {}
};
}  // namespace

class InputModuleFocusTest : public UiTest {};

TEST_F(InputModuleFocusTest, DesktopModulesHoldEventsBackOnlyWhileTheAppLacksFocus) {
  ASSERT_TRUE(BaseInputModule::IsDesktopPlatform()) << "this build runs on a desktop";
  GameObject& go = scene().CreateGameObject("EventSystem");
  go.AddComponent<EventSystem>();
  auto& module = go.AddComponent<QuietModule>();
  EXPECT_FALSE(module.ShouldIgnoreEventsOnNoFocus());

  // For a focus event, down false means focus was lost and down true that it came back.
  InputEvent lost;
  lost.type = InputEvent::Type::Focus;
  lost.down = false;
  Input::Queue(lost);
  Frames(1);
  EXPECT_TRUE(module.ShouldIgnoreEventsOnNoFocus());

  InputEvent regained = lost;
  regained.down = true;
  Input::Queue(regained);
  Frames(1);
  EXPECT_FALSE(module.ShouldIgnoreEventsOnNoFocus());

  // A module without an event system asks the input state itself.
  auto& loose = scene().CreateGameObject("Loose").AddComponent<QuietModule>();
  Input::Queue(lost);
  Frames(1);
  EXPECT_TRUE(loose.ShouldIgnoreEventsOnNoFocus());
}
