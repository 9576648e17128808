/*
 * Runs tweens end to end: each test starts them through the static Tween calls, lets time pass,
 * then reads back transforms, colours, callback counts and handle state. Frames and Seconds drive
 * the whole engine at 1/60 s a frame, while tweens set to UpdateType::Manual stand still until
 * ManualUpdate, which lets a test stop at an exact fraction of a curve. Later tests kill tweens,
 * destroy their targets or shut the engine down, and pin down which callbacks must then stay
 * silent. Warnings and errors caught by the fixture in logged_ show whether an ending was quiet.
 */
#include <functional>
#include <string>
#include <vector>

#include "support/Clock.h"
#include "tests/engine/tween/TweenFixture.h"

namespace tween_test {
namespace {

using engine::Color;
using engine::Ease;
using engine::LoopType;
using engine::Math::Euler;
using engine::Quaternion;
using engine::Transform;
using engine::Tween;
using engine::TweenHandle;
using engine::UpdateType;
using engine::Vector2;
using engine::Vector3;

// A component with a colour, the way UI images and sprites have one.
class Tinted : public engine::Component {
 public:
  // The getter and setter pair is one of two shapes the colour tweens have to accept; Painted
  // below has the other, a plain field.
  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }

 private:
  Color color_ = Color::White();
};

// A component with a public colour field.
class Painted : public engine::Component {
 public:
  Color color = Color::Black();
};

// One row of the table below; name is shown by SCOPED_TRACE, so a failure tells which curve it
// came from.
struct EndCase {
  const char* name;
  Ease ease;
  // In seconds. 0.26 is 15.6 frames, so Seconds rounds to 16 and adds one: the last step
  // overshoots the end, and the tween has to clamp to its target.
  float duration;
};

// Durations that are not whole frames and curves that overshoot: the value
// must still land on the target bit for bit.
const EndCase kEndCases[] = {
    {"linear", Ease::Linear, 0.7f},
    {"out back", Ease::OutBack, 0.55f},
    {"in out elastic", Ease::InOutElastic, 1.3f},
    {"out bounce", Ease::OutBounce, 0.26f},
};

// Runs every kind of value through every row with exact comparisons. Interpolating as start + (end
// - start) * 1 can miss the target by a rounding error, so EXPECT_NEAR here would hide the very
// thing under test.
TEST_F(TweenTest, ValuesAtTheEndEqualTheirTargetsExactly) {
  for (const EndCase& c : kEndCases) {
    SCOPED_TRACE(c.name);
    Transform& mover = Make("mover", {0.3f, -1.7f, 2.1f});
    // The parent sits off the origin so that local and world positions of the child differ; a
    // LocalMove that wrote the world position would miss localTo.
    Transform& parent = Make("parent", {1.1f, 0.0f, 0.0f});
    Transform& child = scene().CreateGameObject("child", &parent.gameObject()).transform();
    Transform& scaler = Make("scaler");
    float value = 0.1f;
    Vector2 v2(0.2f, 0.9f);
    Tinted& tinted = scene().CreateGameObject("tinted").AddComponent<Tinted>();
    Painted& painted = scene().CreateGameObject("painted").AddComponent<Painted>();

    const Vector3 moveTo(0.1f, 0.3f, -0.7f);
    const Vector3 localTo(-0.35f, 0.45f, 1.9f);
    const Vector3 scaleTo(0.3f, 1.7f, 0.01f);
    const Color colorTo(0.1f, 0.7f, 0.33f, 0.2f);
    Tween::Move(mover, moveTo, c.duration).SetEase(c.ease);
    Tween::LocalMove(child, localTo, c.duration).SetEase(c.ease);
    Tween::Scale(scaler, scaleTo, c.duration).SetEase(c.ease);
    // The lambdas refer to locals of this loop pass, so the tween has to be finished before the
    // pass ends. Seconds runs past the duration, and the ActiveCount check confirms that nothing
    // is left over.
    Tween::To([&] { return value; }, [&](float v) { value = v; }, 0.7f, c.duration).SetEase(c.ease);
    Tween::To([&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2(-0.3f, 0.1f), c.duration).SetEase(c.ease);
    Tween::ColorTo(tinted, colorTo, c.duration).SetEase(c.ease);
    Tween::Fade(painted, 0.35f, c.duration).SetEase(c.ease);

    Seconds(c.duration);
    EXPECT_EQ(mover.position(), moveTo);
    EXPECT_EQ(child.localPosition(), localTo);
    EXPECT_EQ(scaler.localScale(), scaleTo);
    EXPECT_EQ(value, 0.7f);
    EXPECT_EQ(v2, Vector2(-0.3f, 0.1f));
    EXPECT_EQ(tinted.color(), colorTo);
    // Painted starts black, and Fade may change alpha only, so the other three channels have to
    // stay at zero.
    EXPECT_EQ(painted.color, Color(0, 0, 0, 0.35f));
    EXPECT_EQ(Tween::ActiveCount(), 0);
  }
}

// Both tweens cover two units. At half time Linear gives 2 * 0.5 = 1, and InQuad gives 2 * 0.5 *
// 0.5 = 0.5.
TEST_F(TweenTest, MidwayValuesFollowTheEase) {
  Transform& linear = Make("linear");
  Transform& quad = Make("quad");
  Tween::Move(linear, {2, 0, 0}, 1.0f).SetEase(Ease::Linear).SetUpdate(UpdateType::Manual);
  Tween::Move(quad, {2, 0, 0}, 1.0f).SetEase(Ease::InQuad).SetUpdate(UpdateType::Manual);
  Tween::ManualUpdate(0.5f, 0.5f);
  EXPECT_NEAR(linear.position().x, 1.0f, 1e-6f);
  EXPECT_NEAR(quad.position().x, 0.5f, 1e-6f);
}

// Neither default is set explicitly. OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, which tells it
// apart from Linear's 0.5.
TEST_F(TweenTest, DefaultEaseIsOutQuadForTweensAndLinearForSequences) {
  Transform& t = Make("t");
  Tween::Move(t, {1, 0, 0}, 1.0f).SetUpdate(UpdateType::Manual);
  Tween::ManualUpdate(0.5f, 0.5f);
  EXPECT_NEAR(t.position().x, 0.75f, 1e-6f);

  Transform& s = Make("s");
  // The inner tween is made linear so that only the sequence's own ease can bend the result. With
  // OutQuad on the sequence, a quarter of the time would give 1 - 0.75 * 0.75 = 0.4375 instead of
  // 0.25.
  Tween::Sequence().Append(Tween::Move(s, {1, 0, 0}, 1.0f).SetEase(Ease::Linear)).SetUpdate(UpdateType::Manual);
  Tween::ManualUpdate(0.25f, 0.25f);
  EXPECT_NEAR(s.position().x, 0.25f, 1e-6f);
}

// Angles are compared as rotations, not as Euler triples, because 350 and -10 degrees, or 0 and
// 360, are the same orientation.
TEST_F(TweenTest, RotationLandsOnTheTargetAndTakesTheShortWay) {
  Transform& t = Make("t");
  t.SetEulerAngles({0, 350, 0});
  Tween::Rotate(t, Vector3(0, 10, 0), 1.0f).SetEase(Ease::Linear).SetUpdate(UpdateType::Manual);
  Tween::ManualUpdate(0.5f, 0.5f);
  // Halfway through 20 degrees across north, never the 340 degrees round the back.
  EXPECT_LT(AngleBetween(t.rotation(), Euler(0, 0, 0)), 0.01f);
  Tween::ManualUpdate(0.5f, 0.5f);
  EXPECT_LT(AngleBetween(t.rotation(), Euler(0, 10, 0)), 1e-3f);

  // Turning about three axes with an overshooting curve checks that the end is still the requested
  // orientation after the curve has passed it and come back.
  Transform& multi = Make("multi");
  Tween::LocalRotate(multi, Vector3(10, 200, 30), 0.8f).SetEase(Ease::OutBack);
  Seconds(0.8);
  EXPECT_LT(AngleBetween(multi.localRotation(), Euler(10, 200, 30)), 1e-3f);
}

// In this mode the angles are interpolated as numbers, so 720 means two full turns, although start
// and end are the same orientation. A quarter of the time gives 180 degrees, three eighths gives
// 270, and the whole gives 720, which equals 0.
TEST_F(TweenTest, FastBeyond360TurnsThroughTheWholeAngles) {
  Transform& t = Make("t");
  Tween::Rotate(t, Vector3(0, 720, 0), 1.0f, engine::RotateMode::FastBeyond360)
      .SetEase(Ease::Linear)
      .SetUpdate(UpdateType::Manual);
  Tween::ManualUpdate(0.25f, 0.25f);
  EXPECT_LT(AngleBetween(t.rotation(), Euler(0, 180, 0)), 0.01f);
  Tween::ManualUpdate(0.125f, 0.125f);
  EXPECT_LT(AngleBetween(t.rotation(), Euler(0, 270, 0)), 0.01f);
  Tween::ManualUpdate(0.625f, 0.625f);
  EXPECT_LT(AngleBetween(t.rotation(), Euler(0, 0, 0)), 1e-3f);
}

// The end value is added to where the target stands: (2, 1, 0) + (1, 0, 0) = (3, 1, 0), and 30 +
// 45 = 75 degrees about y.
TEST_F(TweenTest, RelativeEndValuesAreOffsetsFromTheStart) {
  Transform& t = Make("t", {2, 1, 0});
  Transform& r = Make("r");
  r.SetEulerAngles({0, 30, 0});
  Tween::Move(t, {1, 0, 0}, 0.5f).SetRelative();
  Tween::Rotate(r, Vector3(0, 45, 0), 0.5f).SetRelative();
  Seconds(0.5);
  EXPECT_EQ(t.position(), Vector3(3, 1, 0));
  EXPECT_LT(AngleBetween(r.rotation(), Euler(0, 75, 0)), 1e-3f);
}

// An even number of yoyo runs ends on a backward one, so the final value is the start, again bit
// for bit.
TEST_F(TweenTest, YoyoLoopsComeBackToTheStartExactly) {
  Transform& t = Make("t", {0.1f, 0.2f, 0.3f});
  int steps = 0, completes = 0;
  Tween::Move(t, {5.3f, -1, 2}, 0.4f)
      .SetEase(Ease::OutBack)
      .SetLoops(4, LoopType::Yoyo)
      .OnStepComplete([&] { ++steps; })
      .OnComplete([&] { ++completes; });
  // 49 frames are about 0.817 s: two runs of 0.4 s are over and the third has begun.
  // OnStepComplete has fired per run, while OnComplete waits for the last one.
  Seconds(0.8);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(completes, 0);
  Seconds(1.0);
  EXPECT_EQ(t.position(), Vector3(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(completes, 1);
}

// Three runs of 0.5 s take 1.5 s. Restart jumps back to the start for each run, while Incremental
// begins where the previous run ended and moves by the same distance again.
TEST_F(TweenTest, RestartLoopsEndAtTheTargetAndIncrementalOnesAddUp) {
  Transform& restart = Make("restart");
  Transform& incremental = Make("incremental", {1, 0, 0});
  Tween::Move(restart, {2, 0, 0}, 0.5f).SetLoops(3, LoopType::Restart).SetUpdate(UpdateType::Manual);
  Tween::Move(incremental, {2, 0, 0}, 0.5f).SetLoops(3, LoopType::Incremental).SetUpdate(UpdateType::Manual);
  // Midway through the second run.
  Tween::ManualUpdate(0.75f, 0.75f);
  EXPECT_GT(restart.position().x, 0.0f);
  EXPECT_LT(restart.position().x, 2.0f);
  // The first run took it from 1 to 2, so in the second it is already beyond 2, which a restarting
  // tween could not be.
  EXPECT_GT(incremental.position().x, 2.0f);
  Tween::ManualUpdate(1.0f, 1.0f);
  EXPECT_EQ(restart.position(), Vector3(2, 0, 0));
  // Start 1 plus three runs of one unit each. The two manual steps add up to 1.75 s, more than the
  // 1.5 s needed, and the surplus must not show.
  EXPECT_EQ(incremental.position(), Vector3(4, 0, 0));
}

TEST_F(TweenTest, AnEndlessTweenNeverCompletes) {
  Transform& t = Make("t");
  int steps = 0;
  bool completed = false;
  TweenHandle h = Tween::Move(t, {1, 0, 0}, 0.5f)
                      .SetLoops(-1, LoopType::Yoyo)
                      .OnStepComplete([&] { ++steps; })
                      .OnComplete([&] { completed = true; });
  Seconds(10.0);
  EXPECT_TRUE(h.IsActive());
  EXPECT_TRUE(h.IsPlaying());
  EXPECT_FALSE(completed);
  EXPECT_EQ(steps, 20);
}

TEST_F(TweenTest, DelayHoldsTheStartAndOnStartComesAfterIt) {
  Transform& t = Make("t");
  bool started = false;
  Tween::Move(t, {1, 0, 0}, 0.5f).SetDelay(0.5f).OnStart([&] { started = true; });
  // 28 frames, about 0.467 s, stay inside the delay. The next call adds 7 frames and reaches about
  // 0.583 s, just after the tween has begun to move.
  Seconds(0.45);
  EXPECT_EQ(t.position(), Vector3(0.0f));
  EXPECT_FALSE(started);
  Seconds(0.1);
  EXPECT_TRUE(started);
  EXPECT_GT(t.position().x, 0.0f);
  Seconds(0.5);
  EXPECT_EQ(t.position(), Vector3(1, 0, 0));
}

TEST_F(TweenTest, IndependentTweensIgnoreTheTimeScale) {
  Transform& scaled = Make("scaled");
  Transform& independent = Make("independent");
  Tween::Move(scaled, {1, 0, 0}, 0.5f);
  // The bool overload makes the tween run on unscaled time; it is not an update slot.
  Tween::Move(independent, {1, 0, 0}, 0.5f).SetUpdate(true);
  testsupport::Clock::SetTimeScale(0.0f);
  Seconds(0.5);
  EXPECT_EQ(scaled.position(), Vector3(0.0f));
  EXPECT_EQ(independent.position(), Vector3(1, 0, 0));
  // The scale is set through a static call, not on this test's engine, so it is put back. The
  // checks above are EXPECTs, so this line runs even when one fails.
  testsupport::Clock::SetTimeScale(1.0f);
}

// Records the tweened value each behaviour callback sees, to tell the slots apart.
class SlotProbe : public engine::Behaviour {
 public:
  // Must be set before the first frame, since the callbacks below dereference it without a check.
  Transform* watched = nullptr;
  std::vector<float> inUpdate, inLate, inFixed;
  void Update() override { inUpdate.push_back(watched->position().x); }
  void LateUpdate() override { inLate.push_back(watched->position().x); }
  void FixedUpdate() override { inFixed.push_back(watched->position().x); }
};

TEST_F(TweenTest, EachUpdateTypeAdvancesInItsOwnSlot) {
  for (UpdateType type : {UpdateType::Normal, UpdateType::Late, UpdateType::Fixed}) {
    SCOPED_TRACE(static_cast<int>(type));
    Transform& t = Make("t");
    SlotProbe& probe = scene().CreateGameObject("probe").AddComponent<SlotProbe>();
    probe.watched = &t;
    // The fixed clock keeps its value from one pass to the next, so the check further down uses
    // the difference and not the absolute time.
    const double fixedBefore = testsupport::Clock::fixedTime();
    Tween::Move(t, {1, 0, 0}, 1.0f).SetEase(Ease::Linear).SetUpdate(type);
    Frames(2);
    // An ASSERT, because the cases below index the first and second entry.
    ASSERT_EQ(probe.inUpdate.size(), 2u);
    switch (type) {
      case UpdateType::Normal:
        // Moved after Update, so LateUpdate of the same frame sees it.
        EXPECT_EQ(probe.inUpdate[0], 0.0f);
        EXPECT_GT(probe.inLate[0], 0.0f);
        break;
      case UpdateType::Late:
        // Moved after LateUpdate: the frame's own callbacks see the old value.
        EXPECT_EQ(probe.inLate[0], 0.0f);
        EXPECT_GT(probe.inUpdate[1], 0.0f);
        break;
      default:
        // Moved in a physics step, so the frame's Update already sees it.
        EXPECT_FALSE(probe.inFixed.empty());
        EXPECT_GT(probe.inUpdate[1], 0.0f);
        // One unit in one second on a linear curve makes x equal to the fixed time that has passed
        // since the tween was made.
        EXPECT_NEAR(t.position().x, static_cast<float>(testsupport::Clock::fixedTime() - fixedBefore), 1e-4f);
        break;
    }
    // Takes this pass's target and probe away, so that the next type starts with fresh ones.
    scene().Clear();
  }

  Transform& manual = Make("manual");
  Tween::Move(manual, {1, 0, 0}, 1.0f).SetEase(Ease::Linear).SetUpdate(UpdateType::Manual);
  // A full second of frames must neither move a manual tween nor be saved up: the later step of
  // 0.25 s gives exactly 0.25.
  Seconds(1.0);
  EXPECT_EQ(manual.position(), Vector3(0.0f));
  Tween::ManualUpdate(0.25f, 0.25f);
  EXPECT_NEAR(manual.position().x, 0.25f, 1e-6f);
}

// A plain Kill freezes the value where it is and fires OnKill once, without OnComplete.
TEST_F(TweenTest, KillWithoutCompletingLeavesNoCompletion) {
  Transform& t = Make("t");
  int completes = 0, kills = 0;
  TweenHandle h = Tween::Move(t, {1, 0, 0}, 1.0f)
                      .OnComplete([&] { ++completes; })
                      .OnKill([&] { ++kills; });
  Seconds(0.3);
  const Vector3 midway = t.position();
  h.Kill();
  Seconds(1.0);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(t.position(), midway);
  EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, KillWithCompletingJumpsToTheEndFirst) {
  Transform& t = Make("t");
  std::vector<std::string> order;
  TweenHandle h = Tween::Move(t, {1, 0, 0}, 1.0f)
                      .OnComplete([&] { order.push_back("complete"); })
                      .OnKill([&] { order.push_back("kill"); });
  Seconds(0.3);
  h.Kill(true);
  EXPECT_EQ(t.position(), Vector3(1, 0, 0));
  EXPECT_EQ(order, (std::vector<std::string>{"complete", "kill"}));
}

// KillTweens returns how many tweens it ended. Given a transform, it matches Move and Scale but
// not the colour tween, whose target is another component on the same object.
TEST_F(TweenTest, KillTweensStopsOnlyTheTargetsTweens) {
  Transform& a = Make("a");
  Transform& b = Make("b");
  Tinted& tint = a.gameObject().AddComponent<Tinted>();
  int completes = 0;
  Tween::Move(a, {1, 0, 0}, 1.0f).OnComplete([&] { ++completes; });
  Tween::Scale(a, 2.0f, 1.0f).OnComplete([&] { ++completes; });
  Tween::ColorTo(tint, Color::Red(), 1.0f).OnComplete([&] { ++completes; });
  Tween::Move(b, {1, 0, 0}, 1.0f);
  Seconds(0.2);
  EXPECT_TRUE(Tween::IsTweening(a));
  EXPECT_EQ(Tween::KillTweens(a), 2);
  EXPECT_FALSE(Tween::IsTweening(a));
  EXPECT_TRUE(Tween::IsTweening(tint));
  // By object: its transform's tweens and its components' tweens.
  EXPECT_EQ(Tween::KillTweens(a.gameObject()), 1);
  Seconds(1.0);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(b.position(), Vector3(1, 0, 0));
  // The tween of b ran to its end and was removed by auto-kill, so nothing is left to count.
  EXPECT_EQ(Tween::KillTweens(b), 0);
}

TEST_F(TweenTest, PausePlayCompleteRewindAndRestart) {
  Transform& t = Make("t");
  int completes = 0;
  // Without auto-kill off, Complete would end the tween for good, and the Rewind and Restart calls
  // below would have nothing to act on.
  TweenHandle h = Tween::Move(t, {1, 0, 0}, 1.0f).SetAutoKill(false).OnComplete([&] { ++completes; });
  Seconds(0.2);
  h.Pause();
  const Vector3 paused = t.position();
  Seconds(0.5);
  EXPECT_EQ(t.position(), paused);
  EXPECT_FALSE(h.IsPlaying());
  h.Play();
  Seconds(0.2);
  EXPECT_GT(t.position().x, paused.x);

  h.Complete();
  EXPECT_EQ(t.position(), Vector3(1, 0, 0));
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(h.IsActive());  // auto-kill is off
  EXPECT_TRUE(h.IsComplete());

  h.Rewind();
  EXPECT_EQ(t.position(), Vector3(0.0f));
  Seconds(0.5);
  EXPECT_EQ(t.position(), Vector3(0.0f));  // rewound tweens wait

  h.Restart();
  Seconds(1.0);
  EXPECT_EQ(t.position(), Vector3(1, 0, 0));
  EXPECT_EQ(completes, 2);
}

// Losing the target ends a tween without OnComplete and without OnKill, unlike an explicit Kill.
// One target goes with its whole object, the other as a component alone.
TEST_F(TweenTest, ATweenOnADestroyedTargetEndsQuietly) {
  Transform& t = Make("t");
  Tinted& tint = scene().CreateGameObject("tinted").AddComponent<Tinted>();
  int callbacks = 0;
  auto count = [&] { ++callbacks; };
  TweenHandle move = Tween::Move(t, {1, 0, 0}, 1.0f).OnComplete(count).OnKill(count);
  TweenHandle color = Tween::ColorTo(tint, Color::Red(), 1.0f).OnComplete(count).OnKill(count);
  TweenHandle shake = Tween::ShakePosition(t, 1.0f).OnComplete(count).OnKill(count);
  Seconds(0.2);
  int updates = 0;
  // Attached only now through the live handle, so that the count covers just the time after the
  // destruction.
  move.OnUpdate([&] { ++updates; });
  scene().DestroyImmediate(t.gameObject());
  scene().DestroyImmediate(tint);
  Seconds(1.0);
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(updates, 0);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(color.IsActive());
  EXPECT_FALSE(shake.IsActive());
  EXPECT_EQ(Tween::ActiveCount(), 0);
  EXPECT_TRUE(logged_.empty()) << logged_.front().text;
}

// Ref is captured by value, so each lambda has its own handle to the component and nothing refers
// to a dead object directly.
TEST_F(TweenTest, AGetterThatReachesADestroyedObjectEndsTheTweenQuietly) {
  // No target was given, but the setter goes through a handle that empties.
  engine::Ref<Tinted> ref(&scene().CreateGameObject("tinted").AddComponent<Tinted>());
  bool completed = false;
  TweenHandle h = Tween::To([ref] { return ref->color(); }, [ref](Color c) { ref->SetColor(c); }, Color::Red(), 1.0f)
                      .OnComplete([&] { completed = true; });
  Seconds(0.2);
  scene().DestroyImmediate(ref->gameObject());
  Seconds(1.0);
  EXPECT_FALSE(h.IsActive());
  EXPECT_FALSE(completed);
  EXPECT_TRUE(logged_.empty());
}

// OnUpdate throws each time it is called. The error must be logged, yet the tween still has to
// reach its target and fire OnComplete.
TEST_F(TweenTest, AThrowingCallbackIsLoggedAndTheTweenGoesOn) {
  Transform& t = Make("t");
  bool completed = false;
  Tween::Move(t, {1, 0, 0}, 0.5f)
      .OnUpdate([] { throw std::runtime_error("callback failed"); })
      .OnComplete([&] { completed = true; });
  Seconds(0.5);
  EXPECT_TRUE(completed);
  EXPECT_EQ(t.position(), Vector3(1, 0, 0));
  EXPECT_GT(CountLogged(engine::LogLevel::Exception), 0);
}

TEST_F(TweenTest, AHandleOutlivesItsTweenAndNeverTouchesTheNextOne) {
  Transform& t = Make("t");
  TweenHandle old = Tween::Move(t, {1, 0, 0}, 0.1f);
  Seconds(0.2);
  ASSERT_FALSE(old.IsActive());
  // The freed slot goes to the next tween; the old handle must not reach it.
  bool completed = false;
  TweenHandle next = Tween::Move(t, {2, 0, 0}, 0.5f).OnComplete([&] { completed = true; });
  // Had these calls reached the new tween, it would loop forever or be gone, and completed would
  // stay false.
  old.SetEase(Ease::InBack).SetLoops(-1).Kill();
  old.Complete();
  EXPECT_FALSE(old.IsActive());
  EXPECT_EQ(old.Duration(), 0.0f);
  EXPECT_TRUE(next.IsActive());
  Seconds(0.5);
  EXPECT_TRUE(completed);
  EXPECT_EQ(t.position(), Vector3(2, 0, 0));
}

TEST_F(TweenTest, ACallbackMayKillOrMakeTweensWhileTweensAdvance) {
  Transform& t = Make("t");
  Transform& other = Make("other");
  TweenHandle victim = Tween::Move(other, {5, 0, 0}, 1.0f);
  TweenHandle follow;
  // OnUpdate keeps calling Kill on later frames, when victim is already dead, so repeated kills
  // have to be harmless. OnComplete adds a tween while the system is still going through its own.
  Tween::Move(t, {1, 0, 0}, 0.2f).OnUpdate([&] { victim.Kill(); }).OnComplete([&] {
    follow = Tween::Move(t, {0, 0, 0}, 0.2f);
  });
  Seconds(0.2);
  EXPECT_FALSE(victim.IsActive());
  EXPECT_TRUE(follow.IsActive());
  Seconds(0.2);
  EXPECT_EQ(t.position(), Vector3(0.0f));
}

TEST_F(TweenTest, ShutdownEndsEveryTweenQuietly) {
  Transform& t = Make("t");
  int kills = 0;
  Tween::Move(t, {1, 0, 0}, 1.0f).OnKill([&] { ++kills; });
  Tween::DelayedCall(5.0f, [&] { ++kills; });
  Seconds(0.1);
  // Tearing down the engine ends tweens as silently as losing a target: neither OnKill nor the
  // pending delayed call may run. TearDown later resets an empty pointer, which does nothing.
  engine_.reset();
  EXPECT_EQ(kills, 0);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

// SetUp has already installed the system, so both calls here must return that one. 15 frames are
// 0.25 s, half of the tween; a second system stepping it too would have brought x to 1.
TEST_F(TweenTest, InstallingTwiceKeepsOneSystem) {
  engine::TweenSystem& first = engine::InstallTweens(*engine_);
  EXPECT_EQ(&engine::InstallTweens(*engine_), &first);
  Transform& t = Make("t");
  Tween::Move(t, {1, 0, 0}, 0.5f).SetEase(Ease::Linear);
  Frames(15);
  // Advanced once per frame, not twice.
  EXPECT_NEAR(t.position().x, 0.5f, 1e-4f);
}

}  // namespace
}  // namespace tween_test
