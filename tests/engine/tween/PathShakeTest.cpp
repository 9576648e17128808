/*
 * Checks tweens that move an object along a path and tweens that shake its position, scale or
 * rotation. Path tests step time and read the position at chosen moments, or record a whole run
 * through Play and measure how close it came to each waypoint. Shake tests gather values in
 * OnUpdate callbacks, then check their bounds and the return to the start. A path begins where the
 * object stands, so a waypoint list need not repeat that point. Tweens set to Manual move only
 * through ManualUpdate; the others run on the fixture's Seconds.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/tween/TweenPath.h"
#include "tests/engine/tween/TweenFixture.h"

namespace tween_test {
namespace {

using engine::Ease;
using engine::PathType;
using engine::ShakeOptions;
using engine::Transform;
using engine::Tween;
using engine::TweenHandle;
using engine::UpdateType;
using engine::Vector3;

// The positions an object passed through, in the order in which the updates reported them.
struct Trace {
  std::vector<Vector3> positions;
  float MinDistanceTo(const Vector3& p) const {
    // The large starting value makes an empty trace fail a nearness check instead of passing it.
    float best = 1e9f;
    for (auto& q : positions) best = std::min(best, glm::distance(p, q));
    return best;
  }
};

// Plays a manual tween in small steps, recording where the object goes.
Trace Play(TweenHandle tween, Transform& t, float duration, float dt) {
  Trace trace;
  // Linear easing keeps the steps equally long, so no stretch of the path is sampled more thinly
  // than another. The callback refers to the local trace, so the tween should be finished by the
  // time this function returns.
  tween.SetEase(Ease::Linear).SetUpdate(UpdateType::Manual).OnUpdate([&] { trace.positions.push_back(t.position()); });
  // Running one dt beyond the duration makes up for rounding in the summed steps, so the tween
  // reaches its end.
  for (float time = 0; time < duration + dt; time += dt) Tween::ManualUpdate(dt, dt);
  return trace;
}

TEST_F(TweenTest, APathTweenPassesThroughItsWaypoints) {
  const std::vector<Vector3> waypoints = {{2, 0, 0}, {2, 3, 0}, {-1, 3, 1}, {-1, -2, 4}};
  struct Case {
    const char* name;
    PathType type;
    bool closed;
  };
  const Case cases[] = {
      {"linear", PathType::Linear, false},
      {"catmull-rom", PathType::CatmullRom, false},
      {"closed linear", PathType::Linear, true},
      {"closed catmull-rom", PathType::CatmullRom, true},
  };
  // One step is 1/600 of a second out of 2, or 1/1200 of the path. For 25 units that is about
  // 0.021, so the trace cannot skip past a waypoint by 0.03.
  const float duration = 2.0f, dt = 1.0f / 600.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform& t = Make("t", {0, 0, 0});
    TweenHandle h = Tween::Path(t, waypoints, duration, c.type).SetClosed(c.closed);
    Trace trace = Play(h, t, duration, dt);
    // Lengths are at most ~25 units, so a step covers under 0.03 of them.
    for (const Vector3& w : waypoints) EXPECT_LT(trace.MinDistanceTo(w), 0.03f) << w.x << "," << w.y << "," << w.z;
    // The final position must be exact, not merely close: a closed path comes back to the object's
    // start at the origin, an open one stops on its last waypoint.
    EXPECT_EQ(t.position(), c.closed ? Vector3(0.0f) : waypoints.back());
    // Empties the scene so that the next case begins with a fresh object.
    scene().Clear();
  }
}

TEST_F(TweenTest, APathIsWalkedAtAnEvenSpeed) {
  // Uneven segments: 1 unit then 4 units. Halfway in time is halfway in length.
  Transform& t = Make("t");
  Tween::Path(t, {{1, 0, 0}, {5, 0, 0}}, 1.0f).SetEase(Ease::Linear).SetUpdate(UpdateType::Manual);
  Tween::ManualUpdate(0.5f, 0.5f);
  // The whole path is 5 units long, so half the time gives 2.5. Sharing the time equally between
  // the segments would leave the object at 1.
  EXPECT_NEAR(t.position().x, 2.5f, 1e-5f);
  // A path starting where the object already is does not count that point twice.
  Transform& u = Make("u", {1, 0, 0});
  Tween::Path(u, {{1, 0, 0}, {3, 0, 0}}, 1.0f).SetEase(Ease::Linear).SetUpdate(UpdateType::Manual);
  Tween::ManualUpdate(0.25f, 0.25f);
  // The path runs from 1 to 3, so a quarter of its 2 units puts the object at 1.5.
  EXPECT_NEAR(u.position().x, 1.5f, 1e-5f);
}

TEST_F(TweenTest, ACubicBezierPathBendsTowardItsControls) {
  Transform& t = Make("t");
  // From (0,0,0) to (1,0,0) with both controls one unit up: a symmetric arch
  // whose middle is at height 0.75.
  Tween::Path(t, {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, 1.0f, PathType::CubicBezier, 20)
      .SetEase(Ease::Linear)
      .SetUpdate(UpdateType::Manual);
  // At the middle of a cubic curve each control point weighs 3/8, so the height is 0.375 + 0.375 =
  // 0.75. The start and end points lie at height 0 and add nothing.
  Tween::ManualUpdate(0.5f, 0.5f);
  EXPECT_NEAR(t.position().x, 0.5f, 0.01f);
  EXPECT_NEAR(t.position().y, 0.75f, 0.01f);
  Tween::ManualUpdate(0.5f, 0.5f);
  EXPECT_EQ(t.position(), Vector3(1, 0, 0));
}

TEST_F(TweenTest, ABezierPathWithAStrayWaypointIsLoggedAndFollowedStraight) {
  Transform& t = Make("t");
  // A Bezier segment takes three waypoints, two controls and an end point, and two cannot fill
  // one. The tween still runs, in straight lines, and must arrive at the last waypoint.
  Tween::Path(t, {{0, 1, 0}, {2, 0, 0}}, 1.0f, PathType::CubicBezier).SetEase(Ease::Linear).SetUpdate(UpdateType::Manual);
  Tween::ManualUpdate(0.1f, 0.1f);
  // A single error is expected for the whole path, not one for each update.
  EXPECT_EQ(CountLogged(engine::LogLevel::Error), 1);
  Tween::ManualUpdate(0.9f, 0.9f);
  EXPECT_EQ(t.position(), Vector3(2, 0, 0));
}

TEST_F(TweenTest, LookAheadTurnsTheChosenAxisAlongThePath) {
  Transform& forward = Make("forward");
  Transform& sideways = Make("sideways");
  Tween::Path(forward, {{4, 0, 0}, {4, 4, 0}}, 2.0f).SetLookAt(0.1f).SetEase(Ease::Linear).SetUpdate(UpdateType::Manual);
  Tween::Path(sideways, {{4, 0, 0}, {4, 4, 0}}, 2.0f)
      .SetLookAt(0.1f, engine::Math::Right)
      .SetEase(Ease::Linear)
      .SetUpdate(UpdateType::Manual);
  // The path is 8 units long and takes 2 seconds, so after 0.4 seconds the object is 1.6 units
  // into the first leg of 4.
  Tween::ManualUpdate(0.4f, 0.4f);  // on the first leg, far from the corner
  // The dot product of two unit vectors is 1 only when they point the same way. One object turns
  // its forward axis along the path, the other its right axis.
  EXPECT_NEAR(glm::dot(forward.forward(), Vector3(1, 0, 0)), 1.0f, 1e-4f);
  EXPECT_NEAR(glm::dot(sideways.right(), Vector3(1, 0, 0)), 1.0f, 1e-4f);
  Tween::ManualUpdate(1.6f, 1.6f);  // at the end it keeps facing the way it came
  EXPECT_NEAR(glm::dot(forward.forward(), Vector3(0, 1, 0)), 1.0f, 1e-4f);
}

TEST_F(TweenTest, AnEndlessClosedPathRestartsEveryLap) {
  Transform& shark = Make("shark");
  int laps = 0;
  Tween::Path(shark, {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}}, 1.0f)
      .SetClosed()
      .SetLoops(-1)
      .SetEase(Ease::Linear)
      .SetDelay(0.5f)
      .SetLookAt(0.1f)
      .OnStepComplete([&] { ++laps; });
  // Still inside the delay of 0.5 seconds, so the shark has not left its start.
  Seconds(0.45);
  EXPECT_EQ(shark.position(), Vector3(0.0f));
  // That makes 3.55 seconds in all, less one delay of 0.5: three full laps of a second and a
  // little of the fourth. Were the delay repeated for each lap, only two would be complete.
  Seconds(3.1);
  EXPECT_EQ(laps, 3);
  const Vector3 p = shark.position();
  EXPECT_TRUE(p.x >= -1e-4f && p.x <= 2.0001f && p.z >= -1e-4f && p.z <= 2.0001f);
}

TEST(TweenPath, EndsAreExactAndFractionsWrapOnClosedPaths) {
  engine::TweenPath open({{0, 0, 0}, {1, 2, 3}, {4, 5, 6}}, PathType::CatmullRom, false, 10);
  EXPECT_EQ(open.PointAt(0.0f), Vector3(0, 0, 0));
  EXPECT_EQ(open.PointAt(1.0f), Vector3(4, 5, 6));
  // An open path holds its last point for fractions above 1.
  EXPECT_EQ(open.PointAt(1.7f), Vector3(4, 5, 6));
  engine::TweenPath ring({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, PathType::Linear, true, 10);
  // Four sides of one unit, counting the one that closes the ring from the last point to the
  // first.
  EXPECT_FLOAT_EQ(ring.length(), 4.0f);
  // On a closed path 1.25 wraps to 0.25, and a quarter of 4 units ends on the second corner.
  EXPECT_NEAR(glm::distance(ring.PointAt(1.25f), Vector3(1, 0, 0)), 0.0f, 1e-5f);
}

// Pairs a label with a way to start a shake. The field is a plain function pointer, so the lambdas
// in the table must not capture anything.
struct ShakeCase {
  const char* name;
  TweenHandle (*make)(Transform&, float, const Vector3&, const ShakeOptions&);
};

TEST_F(TweenTest, AShakeStaysWithinItsStrengthAndEndsWhereItStarted) {
  const ShakeCase cases[] = {
      {"position", [](Transform& t, float d, const Vector3& s, const ShakeOptions& o) { return Tween::ShakePosition(t, d, s, o); }},
      {"scale", [](Transform& t, float d, const Vector3& s, const ShakeOptions& o) { return Tween::ShakeScale(t, d, s, o); }},
  };
  const Vector3 strength(0.5f, 2.0f, 0.0f);
  for (const ShakeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Transform& t = Make("t", {3, 4, 5});
    t.SetLocalScale({1.5f, 1.5f, 1.5f});
    // Read before the shake begins, as it is the reference for each offset measured below. The
    // label decides which property is followed, here and in the callback.
    const Vector3 start = std::string(c.name) == "position" ? t.localPosition() : t.localScale();
    std::vector<Vector3> seen;
    c.make(t, 1.0f, strength, {}).OnUpdate([&] {
      seen.push_back(std::string(c.name) == "position" ? t.localPosition() : t.localScale());
    });
    Seconds(1.0);
    // Makes sure that the bounds below are tested on a real number of samples; an empty list would
    // satisfy them all.
    ASSERT_GT(seen.size(), 30u);
    float moved = 0.0f;
    for (const Vector3& v : seen) {
      Vector3 d = v - start;
      EXPECT_LE(std::fabs(d.x), strength.x + 1e-5f);
      EXPECT_LE(std::fabs(d.y), strength.y + 1e-5f);
      EXPECT_EQ(d.z, 0.0f);  // no strength on z, no movement on z
      moved = std::max(moved, glm::length(d));
    }
    // x can contribute no more than 0.5 and z nothing, so a greater distance proves that y moved
    // as well.
    EXPECT_GT(moved, 0.5f);
    // The last update must restore the start exactly, without any leftover offset.
    EXPECT_EQ(seen.back(), start);
    scene().Clear();
  }
}

TEST_F(TweenTest, AFadingShakeDiesDownAndASnappingOneKeepsWholeUnits) {
  Transform& fading = Make("fading");
  Transform& snapping = Make("snapping", {1, 1, 1});
  std::vector<float> distance;
  std::vector<Vector3> snapped;
  // The two flags that close the options are swapped between these shakes: the third value turns
  // on whole-unit snapping, the fourth fading.
  Tween::ShakePosition(fading, 2.0f, 3.0f, {20, 45.0f, false, true}).SetEase(Ease::Linear).OnUpdate([&] {
    distance.push_back(glm::length(fading.localPosition()));
  });
  Tween::ShakePosition(snapping, 1.0f, 4.0f, {10, 90.0f, true, false}).OnUpdate([&] {
    snapped.push_back(snapping.localPosition());
  });
  Seconds(2.0);
  const std::size_t n = distance.size();
  // Compares the largest distance in the first quarter with that in the last eighth. With 120
  // samples these are the first 30 and the last 15. Peaks are used because a single sample may
  // happen to lie close to the start.
  float early = *std::max_element(distance.begin(), distance.begin() + n / 4);
  float late = *std::max_element(distance.begin() + n * 7 / 8, distance.end());
  EXPECT_GT(early, 1.5f);
  EXPECT_LT(late, early * 0.3f);
  for (const Vector3& p : snapped) {
    EXPECT_EQ(p.x, std::round(p.x));
    EXPECT_EQ(p.y, std::round(p.y));
    EXPECT_EQ(p.z, std::round(p.z));
  }
  // The start lies on whole units, so a snapped value is able to match it exactly.
  EXPECT_EQ(snapping.localPosition(), Vector3(1, 1, 1));
}

TEST_F(TweenTest, ARotationShakeComesBackToTheStartRotation) {
  Transform& t = Make("t");
  t.SetLocalEulerAngles({0, 40, 0});
  const engine::Quaternion start = t.localRotation();
  float maxAngle = 0.0f;
  Tween::ShakeRotation(t, 0.5f, 30.0f).OnUpdate([&] { maxAngle = std::max(maxAngle, AngleBetween(t.localRotation(), start)); });
  Seconds(0.5);
  EXPECT_GT(maxAngle, 5.0f);
  // Each of the three axes may swing by up to 30 degrees. Taken together as a vector that is 30 x
  // 1.732, or about 52, plus a little for rounding.
  EXPECT_LE(maxAngle, 30.0f * std::sqrt(3.0f) + 0.1f);
  EXPECT_LT(AngleBetween(t.localRotation(), start), 1e-3f);
}

}  // namespace
}  // namespace tween_test
