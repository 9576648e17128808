/*
 * Gives each test its own engine and a flat ground, then lets the test spawn a ragdoll and advance
 * time by hand. SetUp builds the engine before adding systems and the ground, and subscribes to
 * the log so that error messages gather in `errors`, which a test can inspect. Nothing moves until
 * the test calls Frames or Seconds. TearDown undoes the log subscription before destroying the
 * engine.
 */
#pragma once
#include "support/Clock.h"
#include "support/HeadlessConfig.h"
// A headless world with physics, animation and particles at 120 physics steps
// a second, a ground, and the humanoid active-ragdoll template standing on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/particles/ParticleSystemManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ragdoll/ActiveRagdoll.h"

namespace testsupport {

class HumanoidTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.0f / 120.0f;
  // Twice kStep, so a frame covers the time of two physics steps.
  static constexpr double kFrame = 1.0 / 60.0;

  void SetUp() override {
    engine::EngineConfig c = HeadlessConfig("humanoid", engine::LogLevel::Error);
    engine_ = std::make_unique<engine::Engine>(c);
    testsupport::Clock::SetFixedDeltaTime(kStep);
    engine_->AddSystem<engine::PhysicsSystem>();
    engine::InstallAnimation(*engine_);
    engine::InstallParticles(*engine_);
    errors_ = engine::Log::Subscribe([this](const std::string& text, const std::string&, engine::LogLevel level) {
      if (level >= engine::LogLevel::Error) errors.push_back(text);
    });
    auto& ground = scene().CreateGameObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    // One unit thick and centred at y = -0.5, so the top face lies at y = 0, the default spawn
    // height.
    ground.AddComponent<engine::BoxCollider>().size = {40, 1, 40};
  }
  void TearDown() override {
    // The callback captures `this`, so it must not outlive the fixture.
    engine::Log::Unsubscribe(errors_);
    engine_.reset();
  }

  engine::Engine& engine() { return *engine_; }
  engine::Scene& scene() { return engine_->scene(); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine_->Frame(kFrame);
  }
  // Rounds to the nearest whole frame: 0.33 s is 19.8 frames, plus 0.5 gives 20.3, cut to 20.
  void Seconds(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }

  /// The humanoid template standing with its feet at `at`.
  engine::ActiveRagdoll& SpawnHumanoid(const engine::Vector3& at = {0, 0, 0}) {
    auto result = engine::Instantiate(scene(), "Characters/HumanoidRagdoll", nullptr, at);
    // EXPECT only records a failure and carries on; the throw below is what stops a test that has
    // no ragdoll to return.
    EXPECT_TRUE(result.errors.empty()) << (result.errors.empty() ? "" : result.errors.front());
    EXPECT_NE(result.root, nullptr);
    auto* ragdoll = result.root ? result.root->GetComponent<engine::ActiveRagdoll>() : nullptr;
    if (!ragdoll) throw std::runtime_error("the humanoid template has no ActiveRagdoll");
    return *ragdoll;
  }
  // Throws when the muscle is unknown or has no body, since a reference can't stand for a missing
  // one.
  static engine::Rigidbody& Body(engine::ActiveRagdoll& ragdoll, const std::string& muscle) {
    auto* m = ragdoll.FindMuscle(muscle);
    if (!m || !m->body()) throw std::runtime_error("no muscle body " + muscle);
    return *m->body();
  }

  std::vector<std::string> errors;

 private:
  std::unique_ptr<engine::Engine> engine_;
  std::uint64_t errors_ = 0;
};

}  // namespace testsupport
