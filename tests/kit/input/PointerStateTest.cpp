/*
 * Checks the table of pointers that remembers where each finger went down, where it was and where
 * it is. In the fixture tests the receiver reports presses and releases, and at the end of each
 * frame the owner copies positions from the full-screen handler, after the handler has dropped
 * unseen pointers. Deltas and sums are thus read after a whole frame has run. The last two tests
 * drive the state directly, one with a clock of its own, to settle press times, ties and table
 * order.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "TouchKitFixture.h"

using namespace touchkit;
using namespace std::chrono_literals;

namespace {

void ExpectNear(Vector2 actual, Vector2 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

// The default screen is 1080 x 1920: normalised units are pixels / 1080.
Vector2 N(Vector2 pixels) { return pixels / 1080.0f; }

}  // namespace

/// Presses and releases from the full-screen receiver, positions from the
/// handler at every frame end, as a touch game wires it.
class PointerStateTest : public TouchKitTest {
 protected:
  // Gives null when the id has not been named yet. A released finger is still found, because its
  // entry stays in the table.
  const Vexlo::IPointer* Find(int id) {
    for (Vexlo::IPointer* p : state.GetPointers()) {
      if (p->Id() == id) return p;
    }
    return nullptr;
  }
};

TEST_F(PointerStateTest, NothingPressedMeansNoNewestPointerAndZeroSums) {
  // A finger that came and went leaves its pointer behind, released.
  Input::Queue(InputEvent::Press({100, 100}, 2));
  Frames(1);
  Input::Queue(InputEvent::Move({400, 700}, 2));
  Frames(1);
  Input::Queue(InputEvent::Release({500, 900}, 2));
  Frames(1);
  ASSERT_NE(Find(2), nullptr);
  EXPECT_FALSE(Find(2)->Down());
  EXPECT_FALSE(state.AnyDown());
  // The finger travelled from {100, 100} to {500, 900}, so its own distance since down is not
  // zero. The sums must still be zero, because released pointers do not take part.
  EXPECT_FALSE(state.NewestNormalizedPointer().has_value());
  ExpectNear(state.NormalizedPointerDeltaSum(), {0, 0}, "per-update sum");
  ExpectNear(state.DownNormalizedPointerDeltaSum(), {0, 0}, "normalised down sum");
  ExpectNear(state.DownPointerDeltaSum(), {0, 0}, "pixel down sum");
}

TEST_F(PointerStateTest, DeltasStartAtZeroAndFollowTheFinger) {
  // Where the finger was before this press must not leak into its deltas.
  Input::Queue(InputEvent::Press({900, 1800}, 0));
  Frames(1);
  Input::Queue(InputEvent::Release({900, 1800}, 0));
  Frames(1);

  // The same id comes down 700 pixels left and 1500 below its last position. The press must reset
  // the previous and down positions along with the present one, or the first delta would be that
  // jump.
  Input::Queue(InputEvent::Press({200, 300}, 0));
  Frames(1);
  // The pointer is fetched once and read again after later frames, so the state has to update its
  // entry in place.
  const Vexlo::IPointer* p = Find(0);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->Down());
  ExpectNear(p->ScreenPositionDelta(), {0, 0}, "delta after down");
  ExpectNear(p->DownScreenPositionDelta(), {0, 0}, "down delta after down");
  ExpectNear(p->NormalizedScreenPositionDelta(), {0, 0}, "normalised delta after down");
  ExpectNear(p->DownNormalizedScreenPositionDelta(), {0, 0}, "normalised down delta after down");
  EXPECT_TRUE(state.AnyDown());

  Input::Queue(InputEvent::Move({260, 380}, 0));
  Frames(1);
  // Two moves tell the previous position apart from the down position: the delta is {300, 400} -
  // {260, 380} = {40, 20}, while the distance since down is {100, 100}.
  Input::Queue(InputEvent::Move({300, 400}, 0));
  Frames(1);
  ExpectNear(p->PrevScreenPosition(), {260, 380}, "previous");
  ExpectNear(p->ScreenPosition(), {300, 400}, "present");
  ExpectNear(p->DownScreenPosition(), {200, 300}, "down");
  ExpectNear(p->ScreenPositionDelta(), {40, 20}, "delta");
  ExpectNear(p->DownScreenPositionDelta(), {100, 100}, "down delta");
  ExpectNear(p->NormalizedScreenPosition(), N({300, 400}), "normalised present");
  ExpectNear(p->PrevNormalizedScreenPosition(), N({260, 380}), "normalised previous");
  ExpectNear(p->DownNormalizedScreenPosition(), N({200, 300}), "normalised down");
  ExpectNear(p->NormalizedScreenPositionDelta(), N({40, 20}), "normalised delta");
  ExpectNear(p->DownNormalizedScreenPositionDelta(), N({100, 100}), "normalised down delta");

  // A still frame: no movement in this update, the same since down.
  Frames(1);
  ExpectNear(p->ScreenPositionDelta(), {0, 0}, "still delta");
  ExpectNear(p->DownScreenPositionDelta(), {100, 100}, "still down delta");
}

TEST_F(PointerStateTest, SumsAddPressedFingersOnlyAndReanchoringZeroesTheDownSums) {
  Input::Queue(InputEvent::Press({100, 100}, 0));
  Input::Queue(InputEvent::Press({500, 500}, 1));
  Input::Queue(InputEvent::Press({900, 900}, 2));
  Frames(1);
  // Finger 2 is released and keeps its entry, so the sums below must skip it.
  Input::Queue(InputEvent::Release({900, 900}, 2));
  Frames(1);
  Input::Queue(InputEvent::Move({130, 110}, 0));
  Input::Queue(InputEvent::Move({520, 560}, 1));
  Frames(1);
  // Finger 0 moved {30, 10} and finger 1 {20, 60}, which add up to {50, 70}.
  ExpectNear(state.NormalizedPointerDeltaSum(), N({50, 70}), "per-update sum of the two pressed");
  ExpectNear(state.DownPointerDeltaSum(), {50, 70}, "pixel down sum");
  ExpectNear(state.DownNormalizedPointerDeltaSum(), N({50, 70}), "normalised down sum");

  // Makes each present position the new down position: {130, 110} and {520, 560}. The previous
  // positions are left alone, so the per-update sum does not change.
  state.ResetDownPointers();
  ExpectNear(state.DownPointerDeltaSum(), {0, 0}, "pixel down sum after re-anchoring");
  ExpectNear(state.DownNormalizedPointerDeltaSum(), {0, 0}, "normalised down sum after re-anchoring");
  ExpectNear(state.NormalizedPointerDeltaSum(), N({50, 70}), "the per-update sum is untouched");

  Input::Queue(InputEvent::Move({140, 110}, 0));
  Frames(1);
  ExpectNear(state.DownPointerDeltaSum(), {10, 0}, "measured from the new anchor");

  // One finger re-anchors itself without touching the other.
  Input::Queue(InputEvent::Move({540, 560}, 1));
  Frames(1);
  // Entry 0 is finger 0, the first one pressed. Its anchor moves to {140, 110}, which leaves
  // finger 1 with 540 - 520 = 20 pixels.
  state.GetPointers()[0]->ResetDownPointer();
  ExpectNear(state.DownPointerDeltaSum(), {20, 0}, "only finger 1's movement remains");
}

TEST_F(PointerStateTest, FingerWhoseUpNeverCameIsReleasedOnceTheHandlerDropsIt) {
  Input::Queue(InputEvent::Press({300, 300}, 4));
  Frames(1);
  ASSERT_TRUE(state.AnyDown());
  receiver->state = nullptr;  // the up event will not reach the pointer state
  Input::Queue(InputEvent::Release({300, 300}, 4));
  Frames(1);
  EXPECT_TRUE(state.AnyDown()) << "the handler still saw the finger in the frame it lifted";
  // In this frame no cast names the finger. The handler drops it first, and the position update
  // that follows finds it missing and releases it.
  Frames(1);
  EXPECT_FALSE(state.AnyDown());
  EXPECT_FALSE(Find(4)->Down());
}

TEST(PointerStateClock, NewestPointerIsTheLatestPressStillDown) {
  // No fixture runs here, so the screen size used for normalising has to be set by the test.
  Screen::Configure({});
  auto t0 = std::chrono::system_clock::time_point{} + 1000h;
  auto now = t0;
  // The clock reads now by reference, so advancing the variable moves the time of the next press
  // without waiting.
  PointerState ps([&] { return now; });

  ps.OnDown(0, {100, 100});
  now += 10ms;
  ps.OnDown(1, {540, 1080});
  auto newest = ps.NewestNormalizedPointer();
  ASSERT_TRUE(newest.has_value());
  ExpectNear(*newest, N({540, 1080}), "the second finger, 10 ms later");

  ps.OnUp(1);
  ExpectNear(ps.NewestNormalizedPointer().value(), N({100, 100}), "back to the first when the second lifts");

  // Pressed at the same instant: the one first in the table wins.
  ps.OnDown(1, {540, 1080});
  ps.OnDown(0, {100, 100});
  ExpectNear(ps.NewestNormalizedPointer().value(), N({100, 100}), "a tie goes to the first listed");
  // A second press of a known id replaces its press time, here with the later of the two instants.
  EXPECT_EQ(ps.GetPointers()[0]->DownTime(), now);
}

TEST(PointerStateTable, PointersAreCreatedReleasedAtTheOriginAndKeptInFirstNamedOrder) {
  Screen::Configure({});
  PointerState ps;
  // A release for an unknown id still creates an entry, at the origin and not pressed. It takes
  // first place, so the table runs 9, 3 and is not sorted by id.
  ps.OnUp(9);
  ps.OnDown(3, {10, 20});
  ps.OnUp(3);
  auto all = ps.GetPointers();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->Id(), 9);
  EXPECT_FALSE(all[0]->Down());
  ExpectNear(all[0]->ScreenPosition(), {0, 0}, "a new pointer sits at the origin");
  EXPECT_EQ(all[1]->Id(), 3);
  EXPECT_FALSE(all[1]->Down());
  ExpectNear(all[1]->ScreenPosition(), {10, 20}, "a released pointer keeps its position");
  EXPECT_FALSE(ps.AnyDown());
}
