/*
 * Gives a test its own headless engine with a physics system, helpers that place common bodies,
 * and a behaviour that records contact messages. SetUp builds the engine and sets the clock's
 * fixed step, the test then fills the scene, and Step runs frames in which contacts reach a
 * Recorder attached to an object. The engine is rebuilt for each test, so scene objects do not
 * carry over.
 */
#pragma once
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "support/HeadlessConfig.h"

namespace physics_test {

// Serves as both the fixed step and the frame length; a frame of another length would not hold
// exactly one step.
constexpr float kStep = 1.0f / 120.0f;

/// An engine with the physics system, stepped one physics step per frame.
class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Ends the use of physics_ too, as it points to a system of this engine.
  void TearDown() override { engine_.reset(); }

  engine::Scene& scene() { return engine_->scene(); }
  engine::PhysicsSystem& physics() { return *physics_; }
  /// One frame holding exactly one physics step.
  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) engine_->Frame(kStep);
  }

  // The slab is 1 thick and centred half a unit below topY, so Ground(2) spans y from 1 to 2. It
  // gets no Rigidbody and stays put.
  engine::GameObject& Ground(float topY = 0.0f, float size = 50.0f) {
    auto& g = scene().CreateGameObject("Ground");
    g.SetTag("Ground");
    g.transform().SetPosition({0, topY - 0.5f, 0});
    g.AddComponent<engine::BoxCollider>().size = {size, 1.0f, size};
    return g;
  }
  engine::Rigidbody& Ball(const engine::Vector3& at, float radius = 0.5f, const char* name = "Ball") {
    auto& go = scene().CreateGameObject(name);
    go.transform().SetPosition(at);
    go.AddComponent<engine::SphereCollider>().radius = radius;
    return go.AddComponent<engine::Rigidbody>();
  }
  // The size is the full edge length: the default box reaches 0.5 from its centre.
  engine::Rigidbody& Box(const engine::Vector3& at, const engine::Vector3& size = engine::Vector3(1.0f),
                         const char* name = "Box") {
    auto& go = scene().CreateGameObject(name);
    go.transform().SetPosition(at);
    go.AddComponent<engine::BoxCollider>().size = size;
    return go.AddComponent<engine::Rigidbody>();
  }

  std::unique_ptr<engine::Engine> engine_;
  engine::PhysicsSystem* physics_ = nullptr;
};

/// Counts the messages its object receives.
class Recorder final : public engine::Behaviour {
 public:
  int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
  int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
  // Kept as copies so a test can inspect them after the callback has returned.
  engine::Collision lastEnter, lastExit;
  std::vector<std::string> triggerOthers;
  std::vector<std::string> log;  // "enter:Other" etc., in arrival order
  void OnCollisionEnter(const engine::Collision& c) override {
    ++collisionEnter;
    lastEnter = c;
    log.push_back("enter:" + (c.gameObject ? c.gameObject->name() : std::string("?")));
  }
  void OnCollisionStay(const engine::Collision&) override { ++collisionStay; }
  void OnCollisionExit(const engine::Collision& c) override {
    ++collisionExit;
    lastExit = c;
    log.push_back("exit:" + (c.gameObject ? c.gameObject->name() : std::string("?")));
  }
  void OnTriggerEnter(engine::Collider& other) override {
    ++triggerEnter;
    triggerOthers.push_back(other.gameObject().name());
    log.push_back("tenter:" + other.gameObject().name());
  }
  void OnTriggerStay(engine::Collider&) override { ++triggerStay; }
  void OnTriggerExit(engine::Collider& other) override {
    ++triggerExit;
    log.push_back("texit:" + other.gameObject().name());
  }
};

}  // namespace physics_test
