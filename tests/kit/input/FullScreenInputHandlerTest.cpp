/*
 * Checks the raycaster that catches pointers over the whole screen and hands them to one receiver
 * object behind the UI. Some tests call Raycast directly through Cast, to control the point, the
 * pointer id and the hits already listed. Others queue input and run frames, so that the event
 * system does the casting and the fixture's owner then drops pointers that were not cast for. Both
 * routes fill the same pointer records and the handler's own last position, which the tests
 * compare.
 */
#include <gtest/gtest.h>

#include "TouchKitFixture.h"
#include "support/Clock.h"

using namespace touchkit;

namespace {

/// Asks the handler directly, as the event system would, for a pointer at `at`.
std::vector<RaycastResult> Cast(FullScreenInputHandler& handler, Vector2 at, int pointerId = 0,
                                std::vector<RaycastResult> results = {}) {
  PointerEventData data(EventSystem::current());
  data.position = at;
  data.pointerId = pointerId;
  // The handler appends to the list it is given, so a caller can pass earlier hits in and see them
  // kept in front of the new one.
  handler.Raycast(data, results);
  return results;
}

void ExpectNear(Vector2 actual, Vector2 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

}  // namespace

class FullScreenInputHandlerTest : public TouchKitTest {};

struct EdgeCase {
  const char* name;
  Vector2 at;
  bool hit;
};

TEST_F(FullScreenInputHandlerTest, PointsOnOrPastTheScreenEdgeAreNeitherHitNorRecorded) {
  const EdgeCase cases[] = {
      {"origin", {0, 0}, true},
      {"just inside the top right", {1079.5f, 1919.5f}, true},
      {"right edge", {1080, 500}, false},
      {"top edge", {500, 1920}, false},
      {"left of the screen", {-0.5f, 500}, false},
      {"below the screen", {500, -0.5f}, false},
  };
  int id = 0;
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Vector2 before = handler->ScreenPosition();
    // Each case takes a fresh id. A hit stays recorded between casts, so with a reused id
    // GetPointer could return the record of an earlier case and hide a refused point.
    auto results = Cast(*handler, c.at, ++id);
    EXPECT_EQ(results.size(), c.hit ? 1u : 0u);
    EXPECT_EQ(handler->GetPointer(id).has_value(), c.hit);
    if (!c.hit) ExpectNear(handler->ScreenPosition(), before, "a refused point does not move the handler");
  }
}

TEST_F(FullScreenInputHandlerTest, HitLiesOnTheReceiverInFrontOfTheCamera) {
  camera->transform().SetEulerAngles({0, 90, 0});  // looking along +x
  // Two placeholder hits go in first, so the new one is the third entry and must carry index 2.
  std::vector<RaycastResult> earlier(2);
  auto results = Cast(*handler, {300, 400}, 7, earlier);
  ASSERT_EQ(results.size(), 3u);
  const RaycastResult& hit = results.back();
  EXPECT_EQ(hit.gameObject.Get(), &receiver->gameObject());
  EXPECT_EQ(hit.module.Get(), handler);
  EXPECT_FLOAT_EQ(hit.distance, 5.0f);
  EXPECT_FLOAT_EQ(hit.index, 2.0f) << "its index is the number of hits already listed";
  // The camera stands at {0, 1, -10} and looks along +x, so five units ahead is {5, 1, -10}. The
  // normal points back at the camera, hence -1 on x. The pointer's place on the screen does not
  // shift the world position.
  EXPECT_NEAR(hit.worldPosition.x, 5.0f, 1e-4f);
  EXPECT_NEAR(hit.worldPosition.y, 1.0f, 1e-4f);
  EXPECT_NEAR(hit.worldPosition.z, -10.0f, 1e-4f);
  EXPECT_NEAR(hit.worldNormal.x, -1.0f, 1e-4f);
  ExpectNear(hit.screenPosition, {300, 400}, "screen position");
  EXPECT_EQ(handler->eventCamera(), camera);
}

TEST_F(FullScreenInputHandlerTest, ReceiverGetsOnlyWhatNoUiElementTakes) {
  GameObject& button = MakeImage(*canvas, "Button", {0, 0}, {200, 200});
  Listen(button);
  Tap(Centre());
  // The button reaches 100 pixels from the centre, so a tap 600 pixels away misses it and falls
  // through to the receiver.
  Tap(Centre({0, 600}));
  EXPECT_EQ(Take(), (Events{"Button:enter", "Button:down", "Button:up", "Button:click", "Button:exit",
                            "Receiver:enter", "Receiver:down", "Receiver:up", "Receiver:click", "Receiver:exit"}));
}

TEST_F(FullScreenInputHandlerTest, TwoPointersInOneFrameAreBothTrackedAndTheLaterIsTheLatest) {
  Input::Queue(InputEvent::Press({100, 200}, 0));
  Input::Queue(InputEvent::Press({900, 1700}, 1));
  // Both presses are handled within this single frame, in the order they were queued, which makes
  // pointer 1 the one the handler ends up with.
  Frames(1);
  EXPECT_EQ(TrackedIds(), (std::vector<int>{0, 1}));
  ExpectNear(handler->GetPointer(0)->ScreenPosition, {100, 200}, "first finger");
  ExpectNear(handler->GetPointer(1)->ScreenPosition, {900, 1700}, "second finger");
  ExpectNear(handler->ScreenPosition(), {900, 1700}, "the handler keeps the later one");
  EXPECT_EQ(handler->GetPointer(1)->FrameCount, static_cast<int>(testsupport::Clock::frameCount()));
}

TEST_F(FullScreenInputHandlerTest, PointersNotCastForInAFrameAreDropped) {
  handler->ManualLateUpdate();  // nothing tracked yet: nothing happens
  EXPECT_TRUE(handler->GetPointers().empty());

  Input::Queue(InputEvent::Press({100, 200}, 0));
  Input::Queue(InputEvent::Press({500, 600}, 1));
  Frames(1);
  Input::Queue(InputEvent::Move({520, 640}, 1));
  Input::Queue(InputEvent::Release({110, 210}, 0));
  // Finger 0 lifts and finger 1 moves in this frame. Both are still cast for, so the owner's late
  // update keeps both; finger 0 goes one frame later, when no cast names it.
  Frames(1);
  EXPECT_EQ(TrackedIds(), (std::vector<int>{0, 1})) << "a finger is still cast for in the frame it lifts";
  Frames(1);
  EXPECT_EQ(TrackedIds(), (std::vector<int>{1}));
  ExpectNear(handler->GetPointer(1)->ScreenPosition, {520, 640}, "the held finger moved");
  EXPECT_FALSE(handler->GetPointer(0).has_value());

  Input::Queue(InputEvent::Release({530, 650}, 1));
  // Two frames are needed: the first still casts for the lifting finger, the second drops its
  // record.
  Frames(2);
  EXPECT_TRUE(handler->GetPointers().empty());
  ExpectNear(handler->ScreenPosition(), {530, 650}, "the last position outlives the pointers");
}

TEST_F(FullScreenInputHandlerTest, WithoutACameraTheFailureIsLoggedAndTheUiStillWorks) {
  handler->attachedCamera = nullptr;
  GameObject& button = MakeImage(*canvas, "Button", {0, 0}, {200, 200});
  auto& buttonLog = Listen(button);
  Tap(Centre());
  EXPECT_EQ(buttonLog.clickCounts, (std::vector<int>{1}));
  // Only a lower bound is checked, because the number of failures depends on how often the handler
  // is asked during the tap.
  EXPECT_GE(CountLines(LogLevel::Exception), 1);
  EXPECT_TRUE(handler->GetPointers().empty()) << "nothing is recorded for a hit that could not be made";
}

struct NormaliseCase {
  const char* name;
  int width, height;
  Vector2 screen;
  Vector2 normalised;
};

TEST(FullScreenNormalisation, DividesBothAxesByTheShorterSide) {
  const NormaliseCase cases[] = {
      {"portrait origin", 1080, 1920, {0, 0}, {0, 0}},
      {"portrait top right", 1080, 1920, {1080, 1920}, {1.0f, 1920.0f / 1080.0f}},
      {"portrait centre", 1080, 1920, {540, 960}, {0.5f, 960.0f / 1080.0f}},
      {"landscape top right", 1920, 1080, {1920, 1080}, {1920.0f / 1080.0f, 1.0f}},
      {"landscape centre", 1920, 1080, {960, 540}, {960.0f / 1080.0f, 0.5f}},
      {"square", 800, 800, {400, 800}, {0.5f, 1.0f}},
  };
  for (const NormaliseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // NormalizePointer takes just the point and reads the size from the global Screen, so each
    // case must set both sides before calling it.
    Screen::Mutable().width = c.width;
    Screen::Mutable().height = c.height;
    ExpectNear(FullScreenInputHandler::NormalizePointer(c.screen), c.normalised, c.name);
    // The pointer is built from id, screen position and frame count. Its normalised position must
    // follow the same rule: {540, 960} on a 1080 x 1920 screen gives {0.5, 0.889}.
    FullScreenInputHandler::Pointer p{3, c.screen, 0};
    ExpectNear(p.NormalizedScreenPosition(), c.normalised, "the pointer's own normalised position");
  }
}

TEST_F(FullScreenInputHandlerTest, LandscapeScreenRunsPastOneOnlyAcross) {
  Screen::Mutable().width = 1920;
  Screen::Mutable().height = 1080;
  Cast(*handler, {1919, 1079}, 4);
  // With 1080 as the shorter side, 1919 becomes about 1.777 and 1079 about 0.999, so x alone
  // passes one.
  Vector2 n = handler->NormalizedScreenPosition();
  EXPECT_GT(n.x, 1.0f);
  EXPECT_LT(n.y, 1.0f);
  EXPECT_GT(n.y, 0.99f);
  ExpectNear(handler->GetPointer(4)->NormalizedScreenPosition(), n, "pointer and handler agree");
  // The landscape screen's height is now the edge.
  EXPECT_TRUE(Cast(*handler, {1000, 1080}, 5).empty());
}
