// A level-sized scene (ground, walls, roof) with 1 or 16 ragdolls pushed the
// way the game pushes them, stepped at 1/120 s: through our physics layer and,
// for comparison, built directly in Bullet with the same bodies and cone-twist
// and hinge constraints.
//
// Wall time:    fartgame-bench --benchmark_filter=Ragdoll
// Instructions: FARTGAME_BENCH_STEPS=600 valgrind --tool=callgrind
//                 --toggle-collect='*StepOurLayer*' fartgame-bench --benchmark_filter='OurLayer/1/11'
//               then instructions per step = the total Ir / 600 (likewise with *StepPlainBullet* and PlainBullet).
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/RagdollFixture.h"
#include "support/Clock.h"
#include "support/HeadlessConfig.h"

namespace {

// Both versions advance by this step, and Damping derives its values from it.
constexpr float kStep = 1.0f / 120.0f;
constexpr float kPush = 1000.0f;
// One simulated second, run before timing starts.
constexpr int kWarmUpSteps = 120;

struct Box {
  engine::Vector3 centre, size;
};
// Ground, side walls, front and back walls, roof.
const std::vector<Box>& Stage() {
  // Sizes are full extents. Both scenes build from this one list, and the plain version subtracts
  // its length when it counts bodies.
  static const std::vector<Box> boxes = {
      {{0, -0.5f, 0}, {24, 1, 10}},  {{-12, 4, 0}, {1, 10, 10}}, {{12, 4, 0}, {1, 10, 10}},
      {{0, 4, -4.5f}, {24, 10, 1}},  {{0, 4, 4.5f}, {24, 10, 1}}, {{0, 9, 0}, {24, 1, 10}},
  };
  return boxes;
}

// Two rows of eight, 2.4 apart: ragdoll 0 stands at x = -9, z = -1.5, and ragdoll 9 at x = -6.6, z
// = 1.5. From 16 on the places repeat, so more ragdolls would start inside one another.
engine::Vector3 RagdollPosition(int i) {
  return {-9.0f + 2.4f * static_cast<float>(i % 8), 0.05f, i < 8 ? -1.5f : 1.5f};
}

/// Bursts as the game's farts: 0.3 s of pushing, 0.5 s of rest, towards a
/// point that moves from side to side; each ragdoll on its own phase.
bool Pushing(int ragdoll, int step) { return (step + ragdoll * 7) % 96 < 36; }
// The side changes every 240 steps, or 2 s: steps 0 to 239 aim at x = 6, steps 240 to 479 at x =
// -6.
engine::Vector3 Target(int step) { return {(step / 240) % 2 == 0 ? 6.0f : -6.0f, 5.0f, 0.0f}; }

ragdoll::Options OptionsFor(int bodies) { return bodies >= 13 ? ragdoll::Options::Thirteen() : ragdoll::Options::Eleven(); }

// Zero when the variable is unset or does not start with a number. Shapes then leaves the
// iteration count to the benchmark library.
int FixedSteps() {
  const char* steps = std::getenv("FARTGAME_BENCH_STEPS");
  return steps ? std::atoi(steps) : 0;
}

// ---------------------------------------------------------------------------
// Through our layer

struct LayerScene {
  std::unique_ptr<engine::Engine> engine;
  engine::PhysicsSystem* physics = nullptr;
  std::vector<ragdoll::Ragdoll> ragdolls;
  // Counts warm-up steps too, and is the only clock that Pushing and Target see, so both versions
  // follow the same push schedule.
  int step = 0;

  LayerScene(int count, int bodies) {
    engine = std::make_unique<engine::Engine>(testsupport::HeadlessConfig("physics-bench", engine::LogLevel::Error));
    testsupport::Clock::SetFixedDeltaTime(kStep);
    physics = &engine->AddSystem<engine::PhysicsSystem>();
    engine::Scene& scene = engine->scene();
    for (const Box& b : Stage()) {
      auto& go = scene.CreateGameObject("Stage");
      go.transform().SetPosition(b.centre);
      go.AddComponent<engine::BoxCollider>().size = b.size;
    }
    for (int i = 0; i < count; ++i) ragdolls.push_back(ragdoll::BuildRagdoll(scene, RagdollPosition(i), OptionsFor(bodies)));
  }
  ~LayerScene() {
    // The ragdolls refer to bodies in the engine's scene, so they are let go before the engine.
    ragdolls.clear();
    engine.reset();
  }
};

// Kept out of line so that callgrind can find the function by name and collect only inside it.
[[gnu::noinline]] void StepOurLayer(LayerScene& s) {
  engine::Vector3 target = Target(s.step);
  for (std::size_t r = 0; r < s.ragdolls.size(); ++r) {
    // At step 0, ragdoll 5 is pushed (35 < 36) while ragdoll 6 rests (42).
    if (!Pushing(static_cast<int>(r), s.step)) continue;
    for (auto& body : s.ragdolls[r].upper) {
      body->AddForce(engine::Math::Normalized(target - body->position()) * kPush);
    }
  }
  // Calls the physics system directly, so no other part of an engine frame is measured.
  s.physics->OnSimulate(kStep);
  ++s.step;
}

void BM_RagdollsOurLayer(benchmark::State& state) {
  LayerScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (int i = 0; i < kWarmUpSteps; ++i) StepOurLayer(scene);
  for (auto _ : state) StepOurLayer(scene);
  state.counters["bodies"] = static_cast<double>(scene.physics->bodyCount());
  state.SetItemsProcessed(state.iterations());
}

// ---------------------------------------------------------------------------
// Plain Bullet

struct PlainRagdoll {
  // Borrowed pointers, in the order of the layout's parts; the scene's objects list owns the
  // bodies.
  std::vector<btRigidBody*> bodies;
  std::vector<btRigidBody*> upper;
};

struct PlainScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  // Members are destroyed in reverse order: constraints first, then the bodies they join, then the
  // shapes those bodies use.
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<btTypedConstraint>> constraints;
  std::vector<PlainRagdoll> ragdolls;
  int step = 0;

  // The same contact friction as our layer's default materials (0.6 averaged): Bullet multiplies.
  const btScalar friction = btSqrt(btScalar(0.6));

  // Bullet multiplies velocity by (1 - damping)^dt in each step. This solves for the damping that
  // makes the factor 1 / (1 + drag * dt). A drag of 0.5 at 1/120 s gives about 0.393.
  static btScalar Damping(float drag) {
    return static_cast<btScalar>(1.0 - std::pow(1.0 / (1.0 + double(drag) * kStep), 1.0 / kStep));
  }

  PlainScene(int count, int bodies) {
    world.setGravity(btVector3(0, -9.81f, 0));
    for (const Box& b : Stage()) {
      // Bullet takes half extents.
      auto shape = std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f);
      auto object = std::make_unique<btCollisionObject>();
      object->setCollisionShape(shape.get());
      object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(b.centre.x, b.centre.y, b.centre.z)));
      object->setFriction(friction);
      // Static objects are masked against each other, since the overlapping stage boxes need no
      // contacts among themselves.
      world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      shapes.push_back(std::move(shape));
      objects.push_back(std::move(object));
    }
    for (int i = 0; i < count; ++i) ragdolls.push_back(Build(RagdollPosition(i), OptionsFor(bodies)));
  }
  // The world is declared before the objects and so outlives them. Everything is taken out by hand
  // here, or the world's destructor would reach freed objects. Constraints go first, while their
  // bodies still exist.
  ~PlainScene() {
    for (auto& c : constraints) world.removeConstraint(c.get());
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }

  // Works in two passes, because a joint needs both its bodies: first a body for each part, then a
  // joint from each part to its parent. The returned pointers stay valid as long as the scene.
  PlainRagdoll Build(const engine::Vector3& at, const ragdoll::Options& options) {
    ragdoll::Layout layout = ragdoll::MakeLayout(options);
    PlainRagdoll out;
    std::vector<btVector3> centres;
    for (const ragdoll::Part& p : layout.parts) {
      std::unique_ptr<btCollisionShape> shape;
      switch (p.shape) {
        case ragdoll::Shape::Box: {
          btVector3 half(p.size.x * 0.5f, p.size.y * 0.5f, p.size.z * 0.5f);
          auto box = std::make_unique<btBoxShape>(half);
          // The margin is a fifth of the smallest half extent, capped at 0.04: a half extent of
          // 0.1 gives 0.02, one of 0.3 gives 0.04.
          box->setMargin(std::min(btScalar(0.04), half[half.minAxis()] * btScalar(0.2)));
          shape = std::move(box);
          break;
        }
        case ragdoll::Shape::Sphere: shape = std::make_unique<btSphereShape>(p.size.x); break;
        // Bullet wants the distance between the cap centres, not the total height: radius 0.1 and
        // height 0.5 give 0.3.
        case ragdoll::Shape::Capsule: shape = std::make_unique<btCapsuleShape>(p.size.x, p.size.y - 2 * p.size.x); break;
      }
      btVector3 inertia;
      shape->calculateLocalInertia(p.mass, inertia);
      btVector3 centre(at.x + p.position.x, at.y + p.position.y, at.z + p.position.z);
      auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(p.mass, nullptr, shape.get(), inertia));
      body->setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
      body->setFriction(friction);
      body->setDamping(Damping(0.1f), Damping(0.5f));
      body->setSleepingThresholds(0.1f, 0.12f);
      world.addRigidBody(body.get());
      out.bodies.push_back(body.get());
      centres.push_back(centre);
      shapes.push_back(std::move(shape));
      objects.push_back(std::move(body));
    }
    // Bullet's hinge turns about the z axis of its frame, while the parts' limits are about x. The
    // third column of this matrix is (1, 0, 0), so it lays the frame's z along the joint's x.
    const btMatrix3x3 hingeFromJoint(0, 0, 1, 1, 0, 0, 0, 1, 0);
    constexpr btScalar deg = SIMD_PI / 180;
    for (std::size_t i = 0; i < layout.parts.size(); ++i) {
      int parent = layout.parent[i];
      // A negative parent marks a part without a joint, such as the root.
      if (parent < 0) continue;
      const ragdoll::Part& p = layout.parts[i];
      btRigidBody& a = *out.bodies[static_cast<std::size_t>(parent)];
      btRigidBody& b = *out.bodies[i];
      btVector3 anchor(p.anchor.x, p.anchor.y, p.anchor.z);
      btTransform frameB(btQuaternion::getIdentity(), anchor);
      // The anchor is in the child's space. No body is rotated yet, so plain addition moves it
      // into the parent's: child centre + anchor - parent centre.
      btTransform frameA(btQuaternion::getIdentity(), centres[i] + anchor - centres[static_cast<std::size_t>(parent)]);
      // The limits set below are symmetric, so the parent's frame is turned to the middle of the
      // range. From -20 to 70 degrees gives mid 25 and half 45.
      btScalar low = p.lowX * deg, high = p.highX * deg, mid = (low + high) / 2, half = (high - low) / 2;
      frameA = frameA * btTransform(btQuaternion(btVector3(1, 0, 0), mid));
      std::unique_ptr<btTypedConstraint> c;
      if (p.joint == ragdoll::JointType::Hinge) {
        frameA.setBasis(frameA.getBasis() * hingeFromJoint);
        frameB.setBasis(frameB.getBasis() * hingeFromJoint);
        auto hinge = std::make_unique<btHingeConstraint>(a, b, frameA, frameB, false);
        hinge->setLimit(-half, half);
        c = std::move(hinge);
      } else {
        auto cone = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
        cone->setLimit(p.limitZ * deg, p.limitY * deg, half);
        c = std::move(cone);
      }
      // True turns off collisions between the two linked bodies.
      world.addConstraint(c.get(), true);
      constraints.push_back(std::move(c));
    }
    for (std::size_t i = 0; i < layout.parts.size(); ++i) {
      std::string name = layout.parts[i].name;
      // The pushed bodies are the chest, the head and the lowest trunk part, which is the spine if
      // the options have one and the pelvis otherwise.
      if (name == (options.spine ? "Spine" : "Pelvis") || name == "Chest" || name == "Head") out.upper.push_back(out.bodies[i]);
    }
    return out;
  }
};

// Repeats the order of StepOurLayer: push, simulate one step, advance the counter.
[[gnu::noinline]] void StepPlainBullet(PlainScene& s) {
  engine::Vector3 t = Target(s.step);
  btVector3 target(t.x, t.y, t.z);
  for (std::size_t r = 0; r < s.ragdolls.size(); ++r) {
    if (!Pushing(static_cast<int>(r), s.step)) continue;
    for (btRigidBody* body : s.ragdolls[r].upper) {
      btVector3 d = target - body->getCenterOfMassPosition();
      // Skips normalizing when the body is practically at the target, which would divide by zero.
      if (d.length2() > 1e-12f) d.normalize();
      body->applyCentralForce(d * kPush);
      // Applying a force does not wake a sleeping body in Bullet, so without this a ragdoll at
      // rest would ignore the push.
      body->activate(true);
    }
  }
  // With zero substeps Bullet takes exactly one step of the given length, without accumulating
  // time or interpolating.
  s.world.stepSimulation(kStep, 0, kStep);
  ++s.step;
}

void BM_RagdollsPlainBullet(benchmark::State& state) {
  PlainScene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (int i = 0; i < kWarmUpSteps; ++i) StepPlainBullet(scene);
  for (auto _ : state) StepPlainBullet(scene);
  // The world counts the stage boxes as well, so they are subtracted.
  state.counters["bodies"] = static_cast<double>(scene.world.getNumCollisionObjects() - static_cast<int>(Stage().size()));
  state.SetItemsProcessed(state.iterations());
}

void Shapes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"ragdolls", "bodies"});
  for (int count : {1, 16}) {
    for (int bodies : {11, 13}) b->Args({count, bodies});
  }
  // A fixed count makes runs comparable when instructions are counted instead of time.
  if (int steps = FixedSteps(); steps > 0) b->Iterations(steps);
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_RagdollsOurLayer)->Apply(Shapes);
BENCHMARK(BM_RagdollsPlainBullet)->Apply(Shapes);

}  // namespace
