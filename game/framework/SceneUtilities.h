#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/framework/ManualInterfaces.h"

namespace engine {
class Animator;
class Rigidbody;
class ParticleSystem;
class Text;
class MeshFilter;
}  // namespace engine

/// Keeps one object alive for the whole run: a second copy removes itself.
class DontDestroySetter : public engine::Behaviour {
 public:
  static DontDestroySetter* instance() { return instance_.Get(); }
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<DontDestroySetter> instance_;
};

/// A goal and a failure a tester sets by hand.
class Test : public engine::Behaviour, public GameClearFlag, public GameOverFlag {
 public:
  bool clear = false;
  bool gameover = false;
  REFLECT(clear, gameover)
  bool isCompleted() const override { return clear; }
  bool isFailed() const override { return gameover; }
};

/// Switches a character between its animation (bodies kinematic) and limp physics.
class SetRagdoll : public engine::Behaviour {
 public:
  engine::Ref<engine::Animator> animator;
  REFLECT(animator)
  void Awake() override;
  void Set();
  void Reset();
  const std::vector<engine::Ref<engine::Rigidbody>>& rigidbodies() const { return rigidbodies_; }

 private:
  std::vector<engine::Ref<engine::Rigidbody>> rigidbodies_;
};

/// Shows a debugging message in a UI text.
class Debugger : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> text;
  REFLECT(text)
  void WriteText(const std::string& message);
};

/// Authoring aid: removes every component of a named type from the subtree.
class ComponentsHandler : public engine::Behaviour {
 public:
  std::string typeNameToRemove;
  REFLECT(typeNameToRemove)
  void RemoveComponents();
};

/// Something a particle of a ParticleCollisionDetector's emitter can touch.
class CollitionInteractable : public engine::Behaviour {
 public:
  bool isInteracted() const { return isInteracted_; }
  virtual void Interact() = 0;

 protected:
  bool isInteracted_ = false;
};

/// Calls Interact on what its own emitter's particles hit.
class ParticleCollisionDetector : public engine::Behaviour, public IManualStart {
 public:
  void ManualStart() override;
  void OnParticleCollision(engine::GameObject& other) override;

 private:
  engine::Ref<engine::ParticleSystem> particleSystem_;
};
