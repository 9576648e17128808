/*
 * Checks how a sequence places tweens, callbacks and pauses on one timeline and plays them as a
 * unit. Most tests build a sequence, step it by hand with ManualUpdate, then compare positions or
 * a log of callback names; a few run on the fixture's clock through Seconds. BuildRecorded
 * supplies the timeline shared by the tests for playing, killing and completing. A tween placed in
 * a sequence belongs to it: it ends when the sequence is killed, and it refuses to be killed on
 * its own.
 */
#include <string>
#include <vector>

#include "support/Clock.h"
#include "tests/engine/tween/TweenFixture.h"

namespace tween_test {
namespace {

using engine::Ease;
using engine::LoopType;
using engine::Sequence;
using engine::Transform;
using engine::Tween;
using engine::TweenHandle;
using engine::UpdateType;
using engine::Vector3;

using Log = std::vector<std::string>;

// move a (0..0.5), callback "a" at 0.5, move b (0.5..1.0), callback "insert"
// at 0.25, a pause to 1.2, callback "b" at 1.2; then the sequence's own end.
Sequence BuildRecorded(Transform& a, Transform& b, Log& log) {
  // Append puts each piece at the current end of the timeline, while InsertCallback takes an
  // absolute time and leaves that end alone. The length is therefore 0.5 + 0.5 + 0.2 = 1.2. The
  // callbacks refer to the caller's log, which has to outlive the sequence.
  return Tween::Sequence()
      .Append(Tween::Move(a, {1, 0, 0}, 0.5f).OnComplete([&log] { log.push_back("a done"); }))
      .AppendCallback([&log] { log.push_back("a"); })
      .Append(Tween::Move(b, {1, 0, 0}, 0.5f).OnComplete([&log] { log.push_back("b done"); }))
      .InsertCallback(0.25f, [&log] { log.push_back("insert"); })
      .AppendInterval(0.2f)
      .AppendCallback([&log] { log.push_back("b"); })
      .OnComplete([&log] { log.push_back("complete"); })
      .SetUpdate(UpdateType::Manual);
}

TEST_F(TweenTest, ASequencesCallbacksFireOnceInTimelineOrder) {
  // "a done" and "a" both fall at 0.5; the tween's own completion comes before the callback
  // appended after it.
  const Log expected{"insert", "a done", "a", "b done", "b", "complete"};
  // Small steps, uneven steps, and the whole timeline in one step.
  const std::vector<std::vector<float>> stepPlans = {
      std::vector<float>(120, 1.0f / 60.0f),
      {0.1f, 0.6f, 0.05f, 0.9f},
      {10.0f},
  };
  for (const auto& steps : stepPlans) {
    SCOPED_TRACE(steps.size());
    Transform& a = Make("a");
    Transform& b = Make("b");
    Log log;
    Sequence s = BuildRecorded(a, b, log);
    EXPECT_FLOAT_EQ(s.Duration(), 1.2f);
    for (float dt : steps) Tween::ManualUpdate(dt, dt);
    EXPECT_EQ(log, expected);
    EXPECT_EQ(a.position(), Vector3(1, 0, 0));
    EXPECT_EQ(b.position(), Vector3(1, 0, 0));
    EXPECT_FALSE(s.IsActive());
  }
}

TEST_F(TweenTest, AppendedTweensRunInTurnAndJoinedOnesTogether) {
  Transform& t = Make("t");
  Transform& u = Make("u");
  Tween::Sequence()
      .Append(Tween::Move(t, {1, 0, 0}, 1.0f).SetEase(Ease::Linear))
      .Join(Tween::Scale(t, 3.0f, 1.0f).SetEase(Ease::Linear))
      .Append(Tween::Move(u, {0, 2, 0}, 1.0f).SetEase(Ease::Linear))
      .SetUpdate(UpdateType::Manual);
  // Halfway through the joined pair, x is 0.5 and the scale has gone from 1 towards 3 as far as 2.
  // The second move has yet to begin.
  Tween::ManualUpdate(0.5f, 0.5f);
  EXPECT_NEAR(t.position().x, 0.5f, 1e-6f);
  EXPECT_NEAR(t.localScale().x, 2.0f, 1e-6f);
  EXPECT_EQ(u.position(), Vector3(0.0f));
  // At 1.5 seconds in all, the first pair is finished and the appended move is halfway to 2.
  Tween::ManualUpdate(1.0f, 1.0f);
  EXPECT_EQ(t.position(), Vector3(1, 0, 0));
  EXPECT_NEAR(u.position().y, 1.0f, 1e-6f);
}

TEST_F(TweenTest, ATweenInASequenceStartsFromWhereTheOneBeforeLeftIt) {
  // Out to the wind-up point, then on to the end, then back: each leg reads
  // its start when it begins, as a punch's legs do.
  Transform& glove = Make("glove");
  Tween::Sequence()
      .Append(Tween::Move(glove, {-1, 0, 0}, 0.5f))
      .AppendInterval(0.2f)
      .Append(Tween::Move(glove, {3, 0, 0}, 0.3f).SetEase(Ease::Linear))
      .Append(Tween::Move(glove, {0, 0, 0}, 0.5f))
      .SetUpdate(UpdateType::Manual);
  Tween::ManualUpdate(0.85f, 0.85f);  // halfway through the punch leg
  // The punch leg starts at 0.7, so 0.15 of its 0.3 seconds have passed. From -1 to 3 the middle
  // is 1; had the leg read its start when the sequence was built, it would be 1.5.
  EXPECT_NEAR(glove.position().x, 1.0f, 1e-5f);
  Tween::ManualUpdate(1.0f, 1.0f);
  EXPECT_EQ(glove.position(), Vector3(0.0f));
}

TEST_F(TweenTest, SequenceLoopsReplayTheTimeline) {
  Transform& t = Make("t", {0.25f, 0, 0});
  Log log;
  int steps = 0;
  Tween::Sequence()
      .Append(Tween::Move(t, {2, 0, 0}, 0.5f).SetEase(Ease::InCubic))
      .AppendCallback([&] { log.push_back("end of leg"); })
      .SetLoops(3, LoopType::Restart)
      .OnStepComplete([&] { ++steps; })
      .SetUpdate(UpdateType::Manual);
  // One run of 0.5 seconds plus half of the next. InCubic gives 0.125 there, so x is 0.25 + 1.75 x
  // 0.125, about 0.47.
  Tween::ManualUpdate(0.75f, 0.75f);  // into the second run: it started over
  EXPECT_LT(t.position().x, 2.0f);
  // 1.75 seconds in all exceeds three runs of 0.5, so the callback and the step count both stand
  // at 3.
  Tween::ManualUpdate(1.0f, 1.0f);
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(t.position(), Vector3(2, 0, 0));

  Transform& y = Make("y", {0.25f, 0, 0});
  Tween::Sequence()
      .Append(Tween::Move(y, {2, 0, 0}, 0.5f).SetEase(Ease::OutBack))
      .Append(Tween::Scale(y, 2.0f, 0.5f))
      .SetLoops(2, LoopType::Yoyo)
      .SetUpdate(UpdateType::Manual);
  // Lands exactly on the turning point, where the forward run is complete. The second run then
  // plays backwards and must bring position and scale back to their starting values.
  Tween::ManualUpdate(1.0f, 1.0f);
  EXPECT_EQ(y.position(), Vector3(2, 0, 0));
  EXPECT_EQ(y.localScale(), Vector3(2.0f));
  Tween::ManualUpdate(1.0f, 1.0f);
  EXPECT_EQ(y.position(), Vector3(0.25f, 0, 0));
  EXPECT_EQ(y.localScale(), Vector3(1.0f));
}

TEST_F(TweenTest, KillingASequenceWithoutCompletingLeavesNoCompletion) {
  Transform& a = Make("a");
  Transform& b = Make("b");
  Log log;
  Sequence s = BuildRecorded(a, b, log);
  // Past the inserted callback at 0.25, but short of the end of the first move at 0.5.
  Tween::ManualUpdate(0.3f, 0.3f);
  s.Kill();
  // The extra time would carry the sequence past its end if the kill had left any part of it
  // running.
  Tween::ManualUpdate(2.0f, 2.0f);
  EXPECT_EQ(log, (Log{"insert"}));
  EXPECT_EQ(b.position(), Vector3(0.0f));
  EXPECT_EQ(Tween::ActiveCount(), 0);  // its tweens went with it
}

TEST_F(TweenTest, CompletingASequenceRunsWhatIsLeftInOrder) {
  Transform& a = Make("a");
  Transform& b = Make("b");
  Log log;
  Sequence s = BuildRecorded(a, b, log);
  Tween::ManualUpdate(0.3f, 0.3f);
  // Passing true plays out the rest of the timeline before the sequence ends. The log then matches
  // a normal run, and "insert", which has already fired, is not repeated.
  s.Kill(true);
  EXPECT_EQ(log, (Log{"insert", "a done", "a", "b done", "b", "complete"}));
  EXPECT_EQ(b.position(), Vector3(1, 0, 0));
}

TEST_F(TweenTest, ASequenceTakesNothingOnceItPlaysAndItsTweensObeyOnlyIt) {
  Transform& t = Make("t");
  TweenHandle inner = Tween::Move(t, {1, 0, 0}, 1.0f);
  Sequence s = Tween::Sequence().Append(inner).SetUpdate(UpdateType::Manual);
  EXPECT_TRUE(inner.IsNested());
  Tween::ManualUpdate(0.1f, 0.1f);
  // The sequence has begun to play, so this tween is turned away and the duration stays at 1.
  // Together with the refused Kill below, that accounts for the two warnings expected.
  s.Append(Tween::Move(t, {9, 0, 0}, 1.0f));
  EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
  inner.Kill();  // refused: the sequence controls it
  EXPECT_TRUE(inner.IsActive());
  EXPECT_GE(CountLogged(engine::LogLevel::Warning), 2);
  // The refused tween played on its own.
  Seconds(1.0);
  // Seconds does not advance the manual sequence, which stands still at 0.1, so only the refused
  // tween moves the object here.
  EXPECT_EQ(t.position(), Vector3(9, 0, 0));
}

TEST_F(TweenTest, ASequenceGoesOnWhenOneOfItsTargetsIsDestroyed) {
  Transform& mesh = Make("mesh");
  Transform& body = Make("body");
  bool hidden = false, completed = false;
  Tween::Sequence()
      .Append(Tween::Scale(mesh, Vector3(0, 1, 0), 0.5f).SetEase(Ease::Linear))
      .Join(Tween::Move(body, {0, -1, 0}, 0.5f).SetEase(Ease::Linear))
      .AppendCallback([&] { hidden = true; })
      .OnComplete([&] { completed = true; });
  Seconds(0.2);
  // The scaling tween loses its target at 0.2 of its 0.5 seconds. The sequence must still run the
  // joined move, the callback and its own completion, without logging anything.
  scene().DestroyImmediate(mesh.gameObject());
  Seconds(0.5);
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(completed);
  EXPECT_EQ(body.position(), Vector3(0, -1, 0));
  EXPECT_TRUE(logged_.empty());
}

TEST_F(TweenTest, DelayedCallWaitsUnscaledTimeAndFiresOnce) {
  int calls = 0;
  Tween::DelayedCall(0.5f, [&] { ++calls; });
  // Stops scaled time altogether, so the call can arrive only if its delay counts unscaled time.
  testsupport::Clock::SetTimeScale(0.0f);
  Seconds(0.4);
  EXPECT_EQ(calls, 0);
  Seconds(0.2);
  EXPECT_EQ(calls, 1);
  // A further second shows that the call does not repeat.
  Seconds(1.0);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace tween_test
