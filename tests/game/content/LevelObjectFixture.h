#pragma once
#include "support/HeadlessConfig.h"
// A headless world for level objects: physics at 120 steps a second,
// particles, animation and tweens, the game's answers to level objects set by
// the test (game state, player, steps per second, sound version, input), and
// a small stand-in player: three upper bodies floating without gravity.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ragdoll/ActiveRagdoll.h"
#include "engine/tween/TweenSystem.h"
#include "game/content/LevelServices.h"
#include "game/player/PlayerMain.h"

namespace game {

namespace contenttest {

/// Calls its hooks from the engine's frame and physics-step callbacks, as a
/// level root would drive its containers.
class Driver : public engine::Behaviour {
 public:
  std::function<void()> onUpdate, onFixedUpdate, onLateUpdate;
  void Update() override {
    if (onUpdate) onUpdate();
  }
  void FixedUpdate() override {
    if (onFixedUpdate) onFixedUpdate();
  }
  void LateUpdate() override {
    if (onLateUpdate) onLateUpdate();
  }
};

class LevelObjectTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.0f / 120.0f;
  static constexpr double kFrame = 1.0 / 60.0;

  void SetUp() override;
  void TearDown() override {
    LevelServices::Clear();
    engine::Log::Unsubscribe(log_);
    engine_.reset();
  }

  engine::Scene& scene() { return engine_->scene(); }
  /// One frame of 1/60 s: two physics steps, then the frame callbacks.
  void Frames(int count = 1) {
    for (int i = 0; i < count; ++i) engine_->Frame(kFrame);
  }
  void Seconds(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }
  /// One frame holding exactly one physics step.
  void Step() { engine_->Frame(kStep); }

  engine::GameObject& Object(const std::string& name, engine::Vector3 at = {0, 0, 0}, engine::GameObject* parent = nullptr) {
    auto& o = scene().CreateGameObject(name, parent);
    o.transform().SetPosition(at);
    return o;
  }
  /// A dynamic body without gravity, with a small sphere.
  engine::Rigidbody& Body(engine::GameObject& o, float mass = 1, float radius = 0.15f) {
    auto& body = o.AddComponent<engine::Rigidbody>();
    body.mass = mass;
    body.useGravity = false;
    body.drag = 0;
    body.angularDrag = 0;
    o.AddComponent<engine::SphereCollider>().radius = radius;
    return body;
  }
  engine::Rigidbody& BodyObject(const std::string& name, engine::Vector3 at, engine::GameObject* parent = nullptr,
                                float mass = 1) {
    return Body(Object(name, at, parent), mass);
  }

  /// The stand-in player: spine, chest and head bodies tagged "Player".
  PlayerMain& MakePlayer(engine::Vector3 at = {0, 0, 0}) {
    auto& root = Object("Player", at);
    root.SetTag("Player");
    root.AddComponent<engine::ActiveRagdoll>();
    auto& p = root.AddComponent<PlayerMain>();
    const char* names[] = {"Spine", "Chest", "Head"};
    for (int i = 0; i < 3; ++i) {
      auto& body = BodyObject(names[i], at + engine::Vector3(0, 1.0f + 0.3f * static_cast<float>(i), 0), &root);
      body.gameObject().SetTag("Player");
      p._upperRigidbodies.emplace_back(&body);
    }
    p.spineRigidbody = p._upperRigidbodies[0];
    p._activeRagdoll = root.GetComponent<engine::ActiveRagdoll>();
    player = &p;
    return p;
  }

  bool Logged(const std::string& fragment) const {
    for (auto& l : lines) {
      if (l.find(fragment) != std::string::npos) return true;
    }
    return false;
  }

  // What the game answers; tests change these.
  GameManager::GameState gameState = GameManager::GameState::Playing;
  engine::Ref<PlayerMain> player;
  int divisor = 120;
  int seVersion = 0;
  std::string levelTable = "25";
  InputProvider::InputType input = InputProvider::InputType::NoInput;
  int slowDowns = 0;
  int combos = 0;

  Driver* driver = nullptr;
  std::vector<std::string> lines;

 private:
  std::unique_ptr<engine::Engine> engine_;
  std::uint64_t log_ = 0;
};

}  // namespace contenttest

}  // namespace game
