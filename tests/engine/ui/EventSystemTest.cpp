/*
 * Queues touches and mouse input, runs frames and checks which handlers the event system calls, in
 * which order, for clicks, hover, drags, several fingers and objects that vanish or appear midway.
 * Recorder components on different objects append "Name:event" strings to one log held by the
 * fixture, so a single list shows the order across objects. Tests drain that log between steps,
 * which ties a group of events to the frames that produced it. Positions are offsets from the
 * screen centre, turned into pixels by Centre.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Button.h"

using namespace uitest;

class EventSystemTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    MakeEventSystem();
    canvas = &MakeCanvas();
  }
  // Adds a recorder to the object and points it at the fixture's log. The template argument
  // selects a recorder that takes more events, such as the drag one; the log pointer has to be set
  // before any input is handled.
  template <class R = EventRecorder>
  R& Recorded(GameObject& go) {
    auto& r = go.AddComponent<R>();
    r.log = &log;
    return r;
  }
  std::vector<std::string> Take() {
    // Copying and then clearing means the next expectation sees just the events logged since this
    // call.
    auto out = log;
    log.clear();
    return out;
  }
  GameObject* canvas = nullptr;
  std::vector<std::string> log;
};

using Events = std::vector<std::string>;

TEST_F(EventSystemTest, ButtonClickArrivesThroughTheEventSystem) {
  GameObject& go = MakeImage(*canvas, "Buy", {0, 0}, {200, 100});
  auto& button = go.AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });

  Tap(Centre(), 3);
  EXPECT_EQ(clicks, 1);

  // A press on the button released elsewhere is not a click.
  Input::Queue(InputEvent::Press(Centre()));
  Frames(1);
  // The image reaches 100 pixels sideways and 50 up and down from the centre, so 400, 400 is well
  // off it when the release comes.
  Input::Queue(InputEvent::Move(Centre({400, 400})));
  Frames(1);
  Input::Queue(InputEvent::Release());
  Frames(1);
  EXPECT_EQ(clicks, 1);

  button.interactable = false;
  Tap(Centre());
  EXPECT_EQ(clicks, 1) << "a button that is not interactable does not click";
  // Restored before the group is added, so that the group alone can be what stops the next click.
  button.interactable = true;
  go.AddComponent<CanvasGroup>().interactable = false;
  Tap(Centre());
  EXPECT_EQ(clicks, 1) << "nor does one under a group that forbids interaction";
}

TEST_F(EventSystemTest, ThrowingListenerIsLoggedAndTheNextStillRuns) {
  GameObject& go = MakeImage(*canvas, "Buy", {0, 0}, {200, 100});
  auto& button = go.AddComponent<Button>();
  bool second = false;
  // The throwing listener is registered first; the flag below is set only if the invocation
  // carries on past the exception.
  button.onClick.AddListener([] { throw std::runtime_error("listener failed"); });
  button.onClick.AddListener([&] { second = true; });
  MouseClick(Centre());
  EXPECT_TRUE(second);
  EXPECT_TRUE(Logged("listener failed"));
  EXPECT_EQ(CountLines(LogLevel::Exception), 1);
}

TEST_F(EventSystemTest, PressAndReleaseOrderOnTheHandlerUpTheHierarchy) {
  GameObject& parent = MakeImage(*canvas, "Parent", {0, 0}, {400, 400});
  // Centred in the parent, the child covers the tapped point and is the front hit, so the parent
  // gets its events by bubbling and not by being hit itself.
  GameObject& child = MakeImage(parent, "Child", {0, 0}, {100, 100});
  Recorded(parent);
  (void)child;  // no handlers: events go up to the parent

  Tap(Centre(), 1);
  EXPECT_EQ(Take(), (Events{"Parent:enter", "Parent:down", "Parent:up", "Parent:click", "Parent:exit"}));
}

TEST_F(EventSystemTest, MouseHoverEntersAndExitsDownToTheCommonAncestor) {
  GameObject& parent = MakeImage(*canvas, "Parent", {0, 0}, {600, 600});
  // Left covers x from -250 to -50 and Right from 50 to 250, both inside Parent's -300 to 300. The
  // pointer can thus change child without leaving the parent.
  GameObject& left = MakeImage(parent, "Left", {-150, 0}, {200, 200});
  GameObject& right = MakeImage(parent, "Right", {150, 0}, {200, 200});
  Recorded(parent);
  Recorded(left);
  Recorded(right);

  Input::Queue(InputEvent::MouseMove(Centre({-150, 0})));
  Frames(1);
  // Enter events run from the hit object upwards, so the child comes before its parent.
  EXPECT_EQ(Take(), (Events{"Left:enter", "Parent:enter"}));
  Input::Queue(InputEvent::MouseMove(Centre({150, 0})));
  Frames(1);
  EXPECT_EQ(Take(), (Events{"Left:exit", "Right:enter"})) << "the parent stays entered";
  // Outside the parent's 300 pixel half size but still on the screen, so both levels are left,
  // child first.
  Input::Queue(InputEvent::MouseMove(Centre({500, 500})));
  Frames(1);
  EXPECT_EQ(Take(), (Events{"Right:exit", "Parent:exit"}));
}

TEST_F(EventSystemTest, DragThenDropOnAnotherObjectDeliversDropAndNoClick) {
  GameObject& item = MakeImage(*canvas, "Item", {-200, 0}, {150, 150});
  GameObject& slot = MakeImage(*canvas, "Slot", {200, 0}, {150, 150});
  auto& itemEvents = Recorded<DragRecorder>(item);
  auto& slotEvents = Recorded<DragRecorder>(slot);

  Input::Queue(InputEvent::Press(Centre({-200, 0})));
  Frames(1);
  Input::Queue(InputEvent::Move(Centre({-195, 0})));  // under the 10 pixel threshold
  Frames(1);
  EXPECT_EQ(Take(), (Events{"Item:enter", "Item:down", "Item:initdrag"}));
  // 200 pixels from the press, past the threshold, and in the gap between Item (up to -125) and
  // Slot (from 125): the drag starts over nothing.
  Input::Queue(InputEvent::Move(Centre({0, 0})));
  Frames(1);
  Input::Queue(InputEvent::Move(Centre({200, 0})));
  Frames(1);
  Input::Queue(InputEvent::Release());
  Frames(1);
  // Three frames in one list. The first move gives exit, begindrag and drag; the second enters
  // Slot before the drag event; the release gives up, drop, enddrag and then the exit from Slot.
  // Drop comes before enddrag, so the target can act while the drag is still open.
  EXPECT_EQ(Take(), (Events{"Item:exit", "Item:begindrag", "Item:drag", "Slot:enter", "Item:drag", "Item:up",
                            "Slot:drop", "Item:enddrag", "Slot:exit"}));
  EXPECT_TRUE(itemEvents.clickCounts.empty());
  EXPECT_TRUE(slotEvents.clickCounts.empty());
  // The drop handler learns what was dragged from the event data, not from the object under the
  // pointer.
  EXPECT_EQ(slotEvents.dropSource.Get(), &item);
}

TEST_F(EventSystemTest, SmallMovementIsStillAClick) {
  GameObject& item = MakeImage(*canvas, "Item", {0, 0}, {150, 150});
  auto& events = Recorded<DragRecorder>(item);
  Input::Queue(InputEvent::Press(Centre()));
  Frames(1);
  Input::Queue(InputEvent::Move(Centre({6, 6})));  // 8.5 pixels: below the threshold
  Frames(1);
  Input::Queue(InputEvent::Release());
  Frames(1);
  EXPECT_EQ(events.clickCounts, (std::vector<int>{1}));
  for (auto& e : Take()) EXPECT_EQ(e.find("drag:"), std::string::npos) << e;
}

TEST_F(EventSystemTest, ClicksCloseTogetherCountUp) {
  struct Case {
    bool touch;
    int framesBetween;  // at 60 frames per second
    std::vector<int> counts;
  } cases[] = {
      {true, 12, {1, 2}},      // 0.2 s apart
      {true, 24, {1, 1}},      // 0.4 s apart
      {false, 12, {1, 2}},
      {false, 24, {1, 1}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.touch ? "touch " : "mouse ") + std::to_string(c.framesBetween));
    GameObject& go = MakeImage(*canvas, "Target", {0, 0}, {150, 150});
    auto& rec = Recorded(go);
    for (int i = 0; i < 2; ++i) {
      if (c.touch) {
        Input::Queue(InputEvent::Press(Centre()));
        Frames(1);
        Input::Queue(InputEvent::Release());
      } else {
        Input::Queue(InputEvent::MousePress(Centre()));
        Frames(1);
        Input::Queue(InputEvent::MouseRelease());
      }
      // With the frame after the press this makes framesBetween frames from one press to the next:
      // 12 frames are 12 / 60 = 0.2 s.
      Frames(c.framesBetween - 1);
    }
    EXPECT_EQ(rec.clickCounts, c.counts);
    // The recorder lives on this object, so its counts are compared before it goes. A fresh target
    // then takes the next case.
    scene().DestroyImmediate(go);
    // 40 frames are about 0.67 s, longer than the 0.4 s that already separates clicks, so the last
    // click of one case cannot count towards the next.
    Frames(40);
  }
}

TEST_F(EventSystemTest, TwoFingersGetTheirOwnEventsInTheSameFrame) {
  GameObject& left = MakeImage(*canvas, "Left", {-300, 0}, {200, 200});
  GameObject& right = MakeImage(*canvas, "Right", {300, 0}, {200, 200});
  auto& l = Recorded<DragRecorder>(left);
  auto& r = Recorded<DragRecorder>(right);
  Input::Queue(InputEvent::Press(Centre({-300, 0}), 0));
  Input::Queue(InputEvent::Press(Centre({300, 0}), 1));
  Frames(1);
  // 50 pixels up passes the drag threshold yet stays inside the square, which reaches 100 from its
  // middle, so the release still lands on the dragged object.
  Input::Queue(InputEvent::Move(Centre({-300, 50}), 0));
  Input::Queue(InputEvent::Move(Centre({300, 50}), 1));
  Frames(1);
  Input::Queue(InputEvent::Release(0));
  Input::Queue(InputEvent::Release(1));
  Frames(1);
  // Within a frame the first finger's events are finished before the second finger's begin, in the
  // order in which the input was queued.
  EXPECT_EQ(Take(), (Events{"Left:enter", "Left:down", "Left:initdrag", "Right:enter", "Right:down", "Right:initdrag",
                            "Left:begindrag", "Left:drag", "Right:begindrag", "Right:drag", "Left:up", "Left:click",
                            "Left:enddrag", "Left:exit", "Right:up", "Right:click", "Right:enddrag", "Right:exit"}));
  // Released over the object it dragged: the click still comes (its handler
  // can tell from eventData.dragging), as it does for a mouse.
  EXPECT_EQ(l.clickCounts, (std::vector<int>{1}));
  EXPECT_EQ(r.clickCounts, (std::vector<int>{1}));
}

TEST_F(EventSystemTest, PointerOverUiIsReported) {
  MakeImage(*canvas, "Panel", {0, 0}, {200, 200});
  Input::Queue(InputEvent::MouseMove(Centre()));
  Frames(1);
  EXPECT_TRUE(EventSystem::current()->IsPointerOverGameObject());
  Input::Queue(InputEvent::MouseMove(Centre({400, 0})));
  Frames(1);
  EXPECT_FALSE(EventSystem::current()->IsPointerOverGameObject());
}

TEST_F(EventSystemTest, HandlerThatDestroysItsObjectMidPressLeavesNoDanglingRecord) {
  class SelfDestruct : public Behaviour, public IPointerDownHandler {
   public:
    // The object goes while its own press is being delivered, so the rest of the press and the
    // later release must cope with a target that no longer exists.
    void OnPointerDown(PointerEventData&) override { scene().DestroyImmediate(gameObject()); }
  };
  GameObject& go = MakeImage(*canvas, "Doomed", {0, 0}, {200, 200});
  go.AddComponent<SelfDestruct>();
  Tap(Centre());
  Tap(Centre());
  EXPECT_EQ(CountLines(LogLevel::Exception), 0);
}

// The first finger's click shows (or moves) a button; the second finger,
// pressing in the same frame after it, must find the button where it now is.
TEST_F(EventSystemTest, AButtonAClickShowsOrMovesIsHitByTheNextFingerInTheSameFrame) {
  GameObject& open = MakeImage(*canvas, "Open", {-300, 0}, {200, 200});
  GameObject& popup = MakeImage(*canvas, "Popup", {300, 0}, {200, 200});
  // Parked 600 pixels below the centre, clear of both points the fingers press.
  GameObject& mover = MakeImage(*canvas, "Mover", {0, -600}, {200, 200});
  popup.SetActive(false);
  int popupClicks = 0, moverClicks = 0;
  // Captured by reference, so flipping it later makes the same listener move a button instead of
  // showing one.
  bool showPopup = true;
  open.AddComponent<Button>().onClick.AddListener([&] {
    if (showPopup) {
      popup.SetActive(true);
    } else {
      // Written with no layout pass requested here; the next finger's ray cast has to pick up the
      // new place by itself.
      mover.GetComponent<RectTransform>()->anchoredPosition = {300, 0};
    }
  });
  popup.AddComponent<Button>().onClick.AddListener([&] { ++popupClicks; });
  mover.AddComponent<Button>().onClick.AddListener([&] { ++moverClicks; });

  // Finger 0 presses in the first frame. Its release, which fires the click, and finger 1's press
  // share the second frame in that order; finger 1 lets go in the third.
  auto clickThenPressInTheSameFrame = [&] {
    Input::Queue(InputEvent::Press(Centre({-300, 0}), 0));
    Frames(1);
    Input::Queue(InputEvent::Release(0));
    Input::Queue(InputEvent::Press(Centre({300, 0}), 1));
    Frames(1);
    Input::Queue(InputEvent::Release(1));
    Frames(1);
  };
  clickThenPressInTheSameFrame();
  EXPECT_EQ(popupClicks, 1);

  // Hidden again because the mover is about to land on the same spot. The unchanged popup count at
  // the end shows that the click went to the mover.
  popup.SetActive(false);
  showPopup = false;
  Frames(1);
  clickThenPressInTheSameFrame();
  EXPECT_EQ(moverClicks, 1);
  EXPECT_EQ(popupClicks, 1);
}
