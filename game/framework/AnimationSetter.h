#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {
class Animator;
class AnimationClip;
class AnimatorOverrideController;
}  // namespace engine

namespace game {

/// The shared store of animation clips; swaps a character's "Default" state clip by name.
class AnimationSetter : public engine::Behaviour {
 public:
  void Init();
  void SetAnimation(engine::Animator& animator, const std::string& animationName);
  const std::vector<std::shared_ptr<const engine::AnimationClip>>& animationClips() const { return animationClips_; }

 private:
  std::vector<std::shared_ptr<const engine::AnimationClip>> animationClips_;
  std::shared_ptr<engine::AnimatorOverrideController> _animatorOverrideController;
};

}  // namespace game
