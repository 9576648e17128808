// The shared ragdoll scene that the peer engine and plain Bullet also run: a
// ground box and N ragdolls of 11 capsules on cone-twist and hinge joints,
// 1/120 s steps, each pelvis pushed (300, 2500, 150) N for 18 of every 240
// steps. Per ragdoll-step figures of this benchmark compare side by side
// with the peer engine's run of the same scene.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "support/Clock.h"

namespace {

using namespace engine;
// Indices into the part, object and body arrays of MakeDoll. A parent must come before its
// children, because the build loop looks up the parent's object as it goes.
enum { PELVIS, SPINE, HEAD, LUL, LLL, RUL, RLL, LUA, LLA, RUA, RLA, NPARTS };
constexpr float kStep = 1.0f / 120.0f;
// 1200 steps of 1/120 s are 10 s of simulated time.
constexpr int kSteps = 1200;
constexpr float kDegrees = 180.0f / 3.14159265f;

// Bullet's per-step damping factor as the drag our layer turns into it.
float DragFor(float bulletDamping) {
  // Solves 1 / (1 + drag * step) = (1 - damping)^step for the drag. A damping of 0.05 gives about
  // 0.0513 and 0.85 gives about 1.912. The damping must be below 1.
  return static_cast<float>((std::pow(1.0 - bulletDamping, -double(kStep)) - 1.0) / kStep);
}

struct Doll {
  Rigidbody* pelvis = nullptr;
};

// Builds the parts parent first, then joins them, as the joints need both bodies to exist.
// Positions in the table are relative to `at`, and the returned pointer doesn't own the body.
Doll MakeDoll(Scene& scene, Vector3 at) {
  struct Part {
    float radius, height, mass;
    Vector3 position;
    float rotZ;
    int parent;
  };
  const float right = 1.5707963f;
  const Part parts[NPARTS] = {
      {0.15f, 0.20f, 10, {0, 1.0f, 0}, 0, -1},           {0.15f, 0.28f, 10, {0, 1.2f, 0}, 0, PELVIS},
      {0.10f, 0.05f, 5, {0, 1.6f, 0}, 0, SPINE},          {0.07f, 0.45f, 7, {-0.18f, 0.65f, 0}, 0, PELVIS},
      {0.05f, 0.37f, 4, {-0.18f, 0.2f, 0}, 0, LUL},       {0.07f, 0.45f, 7, {0.18f, 0.65f, 0}, 0, PELVIS},
      {0.05f, 0.37f, 4, {0.18f, 0.2f, 0}, 0, RUL},        {0.05f, 0.33f, 3, {-0.35f, 1.45f, 0}, right, SPINE},
      {0.04f, 0.25f, 2, {-0.7f, 1.45f, 0}, right, LUA},   {0.05f, 0.33f, 3, {0.35f, 1.45f, 0}, -right, SPINE},
      {0.04f, 0.25f, 2, {0.7f, 1.45f, 0}, -right, RUA},
  };
  GameObject* objects[NPARTS];
  Rigidbody* bodies[NPARTS];
  GameObject& root = scene.CreateGameObject("Ragdoll");
  for (int i = 0; i < NPARTS; ++i) {
    const Part& p = parts[i];
    objects[i] = &scene.CreateGameObject("Part", p.parent >= 0 ? objects[p.parent] : &root);
    // The quarter turns lay the arms out sideways, with local +y pointing away from the chest on
    // both sides. The arm joints' anchors rely on that.
    objects[i]->transform().SetPositionAndRotation(at + p.position, glm::angleAxis(p.rotZ, Vector3(0, 0, 1)));
    auto& c = objects[i]->AddComponent<CapsuleCollider>();
    c.radius = p.radius;
    // The table gives only the straight part, so both round ends are added: the pelvis becomes
    // 0.20 + 2 * 0.15 = 0.50 tall.
    c.height = p.height + 2 * p.radius;
    c.direction = 1;
    auto& rb = objects[i]->AddComponent<Rigidbody>();
    rb.mass = p.mass;
    rb.drag = DragFor(0.05f);
    rb.angularDrag = DragFor(0.85f);
    // Set so high that the speed cap plays no part in the result.
    rb.maxAngularVelocity = 1e6f;
    bodies[i] = &rb;
  }
  // The joint sits on the child b and connects to the parent a. `ca` is in a's frame and `cb` in
  // b's. Limits come in radians and are stored in degrees.
  auto hinge = [&](int a, int b, Vector3 ca, Vector3 cb, float low, float high) {
    auto& h = objects[b]->AddComponent<HingeJoint>();
    h.connectedBody = Ref<Rigidbody>(bodies[a]);
    h.anchor = cb;
    h.autoConfigureConnectedAnchor = false;
    h.connectedAnchor = ca;
    h.axis = {1, 0, 0};
    h.useLimits = true;
    h.limits.min = low * kDegrees;
    h.limits.max = high * kDegrees;
    h.useMotor = true;  // a 0.5 friction impulse, as the other engines' scene has
    h.motor.targetVelocity = 0;
    // An impulse per step divided by the step time is a motor strength: 0.5 * 120 = 60. With a
    // target speed of zero it only brakes.
    h.motor.force = 0.5f / kStep;
  };
  auto cone = [&](int a, int b, Vector3 ca, Vector3 cb, Vector3 axis, Vector3 secondary, float swing1, float swing2,
                  float twist) {
    auto& j = objects[b]->AddComponent<ConfigurableJoint>();
    j.connectedBody = Ref<Rigidbody>(bodies[a]);
    j.anchor = cb;
    j.autoConfigureConnectedAnchor = false;
    j.connectedAnchor = ca;
    j.axis = axis;
    j.secondaryAxis = secondary;
    j.xMotion = j.yMotion = j.zMotion = ConfigurableJointMotion::Locked;
    // A twist of 0 locks the twist axis instead of giving it a zero-width limit. Only the neck
    // passes a twist, 90 degrees to either side.
    if (twist > 0) {
      j.angularXMotion = ConfigurableJointMotion::Limited;
      j.lowAngularXLimit.limit = -twist * kDegrees;
      j.highAngularXLimit.limit = twist * kDegrees;
    } else {
      j.angularXMotion = ConfigurableJointMotion::Locked;
    }
    j.angularYMotion = j.angularZMotion = ConfigurableJointMotion::Limited;
    j.angularZLimit.limit = swing1 * kDegrees;
    j.angularYLimit.limit = swing2 * kDegrees;
  };
  // 45 and 90 degrees in radians; `s` gives the diagonal hip axes unit length.
  const float q = 0.78539816f, h2 = right, s = 0.70710678f;
  hinge(PELVIS, SPINE, {0, 0.15f, 0}, {0, -0.15f, 0}, -q, h2);
  cone(SPINE, HEAD, {0, 0.30f, 0}, {0, -0.14f, 0}, {0, 1, 0}, {-1, 0, 0}, q, q, h2);
  cone(PELVIS, LUL, {-0.18f, -0.10f, 0}, {0, 0.225f, 0}, {-s, s, 0}, {-s, -s, 0}, q, q, 0);
  hinge(LUL, LLL, {0, -0.225f, 0}, {0, 0.185f, 0}, 0, h2);
  cone(PELVIS, RUL, {0.18f, -0.10f, 0}, {0, 0.225f, 0}, {s, s, 0}, {-s, s, 0}, q, q, 0);
  hinge(RUL, RLL, {0, -0.225f, 0}, {0, 0.185f, 0}, 0, h2);
  cone(SPINE, LUA, {-0.2f, 0.15f, 0}, {0, -0.18f, 0}, {0, 1, 0}, {-1, 0, 0}, h2, h2, 0);
  hinge(LUA, LLA, {0, 0.18f, 0}, {0, -0.14f, 0}, 0, h2);
  cone(SPINE, RUA, {0.2f, 0.15f, 0}, {0, -0.18f, 0}, {0, 1, 0}, {-1, 0, 0}, h2, h2, 0);
  hinge(RUA, RLA, {0, 0.18f, 0}, {0, -0.14f, 0}, 0, h2);
  return {bodies[PELVIS]};
}

void BM_AnchorRagdollsOurLayer(benchmark::State& state) {
  EngineConfig c;
  c.headless = true;
  c.writeLogFile = false;
  c.usePreferencesFile = false;
  c.logLevel = LogLevel::Error;
  c.dataDir = std::filesystem::temp_directory_path() / "fartgame-anchor-bench";
  auto engine = std::make_unique<Engine>(c);
  // The same step is passed to the physics below, so the clock and the simulation agree.
  testsupport::Clock::SetFixedDeltaTime(kStep);
  auto& physics = engine->AddSystem<PhysicsSystem>();
  Scene& scene = engine->scene();
  auto& ground = scene.CreateGameObject("Ground");
  ground.transform().SetPosition({0, -1, 0});
  ground.AddComponent<BoxCollider>().size = {100, 2, 100};
  const int count = static_cast<int>(state.range(0));
  // Side of the smallest square grid that holds all dolls: 16 stand 4 by 4, 2 m apart. With arms
  // out a doll is about 1.73 m wide, so neighbours start clear of each other.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  std::vector<Doll> dolls;
  for (int i = 0; i < count; ++i) {
    dolls.push_back(MakeDoll(scene, Vector3(static_cast<float>(i % side) * 2.0f, 1.04f, static_cast<float>(i / side) * 2.0f)));
  }
  // One iteration is the whole 1200-step run, as the other engines' figures are means over it;
  // each repetition builds the scene afresh.
  for (auto _ : state) {
    for (int step = 0; step < kSteps; ++step) {
      // True for steps 0 to 17, 240 to 257 and so on: five pushes of 0.15 s in a run. The force is
      // added again before each of these steps.
      if (step % 240 < 18) {
        for (auto& d : dolls) d.pelvis->AddForce(Vector3(300, 2500, 150));
      }
      // Only the physics system is stepped, not the whole engine, so the time measured is that of
      // physics and the pushes.
      physics.OnSimulate(kStep);
    }
  }
  state.counters["bodies"] = static_cast<double>(physics.bodyCount());
  // An item is one step of the whole scene. For a per ragdoll-step figure divide by the dolls too:
  // 1200 * 16 = 19200.
  state.SetItemsProcessed(state.iterations() * kSteps);
}
// A single iteration, since a second one would carry on from where the dolls ended up instead of
// from the starting pose.
BENCHMARK(BM_AnchorRagdollsOurLayer)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
