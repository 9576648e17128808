/*
 * Checks the order and the targets of the events that the input module sends for fingers and mouse
 * buttons. Each test queues raw input, runs frames so that the event system processes it, and
 * compares the shared log written by the listeners on the UI objects and the receiver. Take and
 * TakeByPointer both empty the two logs, so each comparison covers just the frames since the last
 * one. Further tests cover when the module takes control, what it does when the window loses
 * focus, and how it handles the selected object.
 */
#include <gtest/gtest.h>

#include "TouchKitFixture.h"

using namespace touchkit;

class MultiPointerInputModuleTest : public TouchKitTest {
 protected:
  // A focus change is an ordinary queued input event whose down flag tells whether the window now
  // has the focus. It therefore takes effect in queue order with presses and moves.
  InputEvent Focus(bool focused) {
    InputEvent e;
    e.type = InputEvent::Type::Focus;
    e.down = focused;
    return e;
  }
};

struct ClickCase {
  const char* name;
  bool mouse;
  double gap;  // seconds between the two presses
  std::vector<int> counts;
};

TEST_F(MultiPointerInputModuleTest, TwoPressesCountUpOnlyWhenCloserThanThreeTenthsOfASecond) {
  const ClickCase cases[] = {
      {"finger, 0.2 s", false, 0.2, {1, 2}},
      {"finger, 0.4 s", false, 0.4, {1, 1}},
      {"mouse, 0.2 s", true, 0.2, {1, 2}},
      {"mouse, 0.4 s", true, 0.4, {1, 1}},
  };
  // One button serves all the cases, so its recorded counts are cleared before each one.
  GameObject& button = MakeImage(*canvas, "Button", {0, 0}, {300, 300});
  auto& events = Listen(button);
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    events.clickCounts.clear();
    Frames(5);  // well apart from the previous case
    // Press, release half way, press again `gap` after the first press (each frame lasts gap / 2).
    for (int i = 0; i < 2; ++i) {
      // With a gap of 0.2 the press and the release frame last 0.1 s each, so the second press
      // comes 0.2 s after the first and counts as 2. With 0.4 it comes too late and counts as 1
      // again.
      Input::Queue(c.mouse ? InputEvent::MousePress(Centre()) : InputEvent::Press(Centre()));
      Frames(1, c.gap / 2);
      Input::Queue(c.mouse ? InputEvent::MouseRelease() : InputEvent::Release(Centre()));
      Frames(1, c.gap / 2);
    }
    EXPECT_EQ(events.clickCounts, c.counts);
  }
}

TEST_F(MultiPointerInputModuleTest, PressesOfDifferentObjectsStartTheCountAgain) {
  GameObject& a = MakeImage(*canvas, "A", {-200, 0}, {150, 150});
  GameObject& b = MakeImage(*canvas, "B", {200, 0}, {150, 150});
  auto& aEvents = Listen(a);
  auto& bEvents = Listen(b);
  Tap(Centre({-200, 0}));
  Tap(Centre({200, 0}));
  // The second tap on B follows a tap on the same object, so it counts as 2. The first one
  // followed a tap on A and started again at 1, although it came just as soon.
  Tap(Centre({200, 0}));
  EXPECT_EQ(aEvents.clickCounts, (std::vector<int>{1}));
  EXPECT_EQ(bEvents.clickCounts, (std::vector<int>{1, 2}));
}

TEST_F(MultiPointerInputModuleTest, DragEndingOverAnotherObjectDropsThereWithoutAClick) {
  GameObject& item = MakeImage(*canvas, "Item", {-200, 0}, {150, 150});
  GameObject& slot = MakeImage(*canvas, "Slot", {200, 0}, {150, 150});
  auto& itemEvents = Listen<DragLog>(item);
  auto& slotEvents = Listen<DragLog>(slot);

  Input::Queue(InputEvent::Press(Centre({-200, 0})));
  Frames(1);
  // Five pixels are too few to start a drag, so the log holds the press and the notice of a
  // possible drag, but no begindrag.
  Input::Queue(InputEvent::Move(Centre({-195, 0})));  // within the drag threshold
  Frames(1);
  EXPECT_EQ(Take(), (Events{"Item:enter", "Item:down", "Item:initdrag"}));
  // Item ends at -125 and Slot begins at 125 from the centre, so this point lies on neither. The
  // hover change is sent before the drag events of the same frame.
  Input::Queue(InputEvent::Move(Centre({0, 0})));
  Frames(1);
  Input::Queue(InputEvent::Move(Centre({200, 0})));
  Frames(1);
  // The up goes to the object that was pressed, while the drop goes to the one under the finger.
  // Since the two differ, no click is sent to either. The drop must come before enddrag.
  Input::Queue(InputEvent::Release(Centre({200, 0})));
  Frames(1);
  // Between the two the finger is over nothing but the full-screen receiver.
  EXPECT_EQ(Take(), (Events{"Item:exit", "Receiver:enter", "Item:begindrag", "Item:drag", "Receiver:exit",
                            "Slot:enter", "Item:drag", "Item:up", "Slot:drop", "Item:enddrag", "Slot:exit"}));
  EXPECT_TRUE(itemEvents.clickCounts.empty());
  EXPECT_TRUE(slotEvents.clickCounts.empty());
  EXPECT_EQ(slotEvents.dropped.Get(), &item);
}

TEST_F(MultiPointerInputModuleTest, TwoFingersGetTheirOwnEventsInTheSameFrame) {
  GameObject& left = MakeImage(*canvas, "Left", {-300, 0}, {300, 300});
  GameObject& right = MakeImage(*canvas, "Right", {300, 0}, {300, 300});
  Listen<DragLog>(left);
  Listen<DragLog>(right);

  Input::Queue(InputEvent::Press(Centre({-300, 0}), 0));
  Input::Queue(InputEvent::Press(Centre({300, 0}), 1));
  Frames(1);
  // The log keeps the order of sending, so it also shows that finger 0 is dealt with completely
  // before finger 1.
  EXPECT_EQ(TakeByPointer(), (Events{"Left:enter#0", "Left:down#0", "Left:initdrag#0", "Right:enter#1",
                                     "Right:down#1", "Right:initdrag#1"}));

  // Fifty pixels are enough to begin a drag, yet they stay inside the object, which reaches 150
  // pixels from its centre. That is why the release below still gives a click.
  Input::Queue(InputEvent::Move(Centre({-300, 50}), 0));
  Input::Queue(InputEvent::Move(Centre({300, -50}), 1));
  Frames(1);
  EXPECT_EQ(TakeByPointer(), (Events{"Left:begindrag#0", "Left:drag#0", "Right:begindrag#1", "Right:drag#1"}));

  Input::Queue(InputEvent::Release(Centre({-300, 50}), 0));
  Input::Queue(InputEvent::Release(Centre({300, -50}), 1));
  Frames(1);
  // Each finger was let go over the object it dragged, which also takes clicks.
  EXPECT_EQ(TakeByPointer(), (Events{"Left:up#0", "Left:click#0", "Left:enddrag#0", "Left:exit#0", "Right:up#1",
                                     "Right:click#1", "Right:enddrag#1", "Right:exit#1"}));
}

TEST_F(MultiPointerInputModuleTest, LiftedFingerLeavesEveryObjectItEntered) {
  GameObject& panel = MakeImage(*canvas, "Panel", {0, 0}, {600, 600});
  // The button is a child of the panel. Enter and exit go to the child and then its parent, while
  // down, up and click stop at the button because it handles them.
  GameObject& button = MakeImage(panel, "Button", {0, 0}, {200, 200});
  Listen(panel);
  Listen(button);
  Tap(Centre());
  EXPECT_EQ(Take(), (Events{"Button:enter", "Panel:enter", "Button:down", "Button:up", "Button:click",
                            "Button:exit", "Panel:exit"}));
}

TEST_F(MultiPointerInputModuleTest, StillMouseDoesNotTakeOverFromAnotherModule) {
  // A module behind this one that always wants to run: this one wins only on
  // pointer activity.
  struct Other : BaseInputModule {
    int processed = 0;
    void Process() override { ++processed; }
  };
  // It is added to the same object after the tested module, which therefore comes first when both
  // want to run.
  auto& other = eventSystem->gameObject().AddComponent<Other>();
  Input::SetMousePresent(true);

  struct Case {
    const char* name;
    std::vector<InputEvent> activity;
    bool takesOver;
  };
  // The cases build on each other and must keep this order. The press counts as activity although
  // the mouse has not moved since the second case, while a mouse release alone does not. A finger
  // keeps the module in control through the frame in which it lifts.
  const Case cases[] = {
      {"nothing", {}, false},
      {"a move", {InputEvent::MouseMove({300, 300})}, true},
      {"a still frame after it", {}, false},
      {"a press where it is", {InputEvent::MousePress({300, 300})}, true},
      {"holding still", {}, false},
      {"a release where it is", {InputEvent::MouseRelease()}, false},
      {"a finger", {InputEvent::Press({700, 700}, 0)}, true},
      {"the finger held", {}, true},
      {"the finger lifted", {InputEvent::Release({700, 700}, 0)}, true},
      {"after the finger", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const InputEvent& e : c.activity) Input::Queue(e);
    Frames(1);
    EXPECT_EQ(eventSystem->currentInputModule(), c.takesOver ? static_cast<BaseInputModule*>(module) : &other);
  }
}

TEST_F(MultiPointerInputModuleTest, MouseButtonsScrollAndFocusedObject) {
  GameObject& list = MakeImage(*canvas, "List", {0, 0}, {600, 600});
  GameObject& row = MakeImage(list, "Row", {0, 0}, {500, 100});
  auto& listEvents = Listen<ScrollLog>(list);
  auto& rowEvents = Listen(row);

  Input::Queue(InputEvent::MouseMove(Centre()));
  Frames(1);
  EXPECT_EQ(module->GetCurrentFocusedObject(), &row);
  EXPECT_EQ(Take(), (Events{"Row:enter", "List:enter"}));

  // Button index 1 is the right button, and it gets down, up and click just as the left one does.
  Input::Queue(InputEvent::MousePress(Centre(), 1));
  Frames(1);
  Input::Queue(InputEvent::MouseRelease(1));
  Frames(1);
  EXPECT_EQ(Take(), (Events{"Row:down", "Row:up", "Row:click"}));
  ASSERT_EQ(rowEvents.clickButtons.size(), 1u);
  EXPECT_EQ(rowEvents.clickButtons[0], PointerEventData::InputButton::Right);

  // Row has no scroll handler, so the event climbs to its parent List.
  Input::Queue(InputEvent::ScrollEvent({0, -3}));
  Frames(1);
  EXPECT_EQ(Take(), (Events{"List:scroll"})) << "scroll goes up to the handler above the row";
  EXPECT_FLOAT_EQ(listEvents.lastScroll.y, -3.0f);

  // The list reaches 300 pixels from the centre, so 800 pixels up the pointer is over the receiver
  // alone.
  Input::Queue(InputEvent::MouseMove(Centre({0, 800})));
  Frames(1);
  EXPECT_EQ(module->GetCurrentFocusedObject(), &receiver->gameObject());
  EXPECT_EQ(module->inputPointerEvent->button, PointerEventData::InputButton::Right)
      << "the last press or release handled";
}

TEST_F(MultiPointerInputModuleTest, WithoutFocusNothingIsSentAndARunningDragIsLetGo) {
  GameObject& item = MakeImage(*canvas, "Item", {-200, 0}, {150, 150});
  GameObject& slot = MakeImage(*canvas, "Slot", {200, 0}, {150, 150});
  Listen<DragLog>(item);
  auto& slotEvents = Listen<DragLog>(slot);

  Input::Queue(InputEvent::MousePress(Centre({-200, 0})));
  Frames(1);
  Input::Queue(InputEvent::MouseMove(Centre({200, 0})));
  Frames(1);
  // Discards the press and drag events, so that the next comparison holds only what the loss of
  // focus causes.
  Take();
  Input::Queue(Focus(false));
  Frames(1);
  // Losing focus ends the drag as a release would, with a drop on the object under the mouse. The
  // real release that follows must not send these events again.
  EXPECT_EQ(Take(), (Events{"Item:up", "Slot:drop", "Item:enddrag"}));
  EXPECT_EQ(slotEvents.dropped.Get(), &item);
  EXPECT_EQ(module->inputPointerEvent, nullptr) << "the record is forgotten";

  Input::Queue(InputEvent::MouseRelease());
  Frames(1);
  Input::Queue(InputEvent::MousePress(Centre({200, 0})));
  Frames(1);
  Input::Queue(InputEvent::MouseRelease());
  Frames(1);
  EXPECT_TRUE(Take().empty()) << "clicks while another window has the focus reach nothing";

  Input::Queue(Focus(true));
  // The focus event is queued ahead of the press, so this press already counts although both fall
  // in the same frame.
  Input::Queue(InputEvent::MousePress(Centre({200, 0})));
  Frames(1);
  Input::Queue(InputEvent::MouseRelease());
  Frames(1);
  // One click in total also proves that the unfocused clicks were not kept and delivered later.
  EXPECT_EQ(slotEvents.clickCounts.size(), 1u);
}

TEST_F(MultiPointerInputModuleTest, ActivationSelectsTheFirstSelectedAndDeactivationClearsIt) {
  GameObject& first = MakeImage(*canvas, "First", {0, 0}, {100, 100});
  // This has to be set before the mouse move below, because the module becomes active in that
  // frame and selects the object then.
  eventSystem->firstSelectedGameObject = first;
  Input::Queue(InputEvent::MouseMove({900, 100}));
  Frames(1);
  EXPECT_EQ(eventSystem->currentInputModule(), module);
  EXPECT_EQ(eventSystem->currentSelectedGameObject(), &first);
  EXPECT_EQ(Take(), (Events{"Receiver:enter"}));

  module->SetEnabled(false);
  // Disabling alone is not enough: the event system gives the module up during a frame. With no
  // other module present, the current one becomes null.
  Frames(1);
  EXPECT_EQ(eventSystem->currentInputModule(), nullptr);
  EXPECT_EQ(eventSystem->currentSelectedGameObject(), nullptr);
  EXPECT_EQ(Take(), (Events{"Receiver:exit"})) << "the mouse leaves what it hovered";
}
