/*
 * Loads the clips under "Animations", then plays one by wrapping the animator's controller in an
 * override whose "Default" state takes the named clip. Init must run before SetAnimation, which
 * searches only the list Init fills.
 */
#include "game/framework/AnimationSetter.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace game {

REGISTER_COMPONENT(AnimationSetter)

void AnimationSetter::Init() {
  for (auto& clip : engine::AnimationClip::LoadAll("Animations")) animationClips_.push_back(clip);
}

void AnimationSetter::SetAnimation(engine::Animator& animator, const std::string& animationName) {
  if (!animator.hasController()) return;
  _animatorOverrideController = std::make_shared<engine::AnimatorOverrideController>(animator.runtimeAnimatorController());
  std::shared_ptr<const engine::AnimationClip> found;
  // Where two clips share a name, the one loaded first wins.
  for (auto& clip : animationClips_) {
    if (clip && clip->name() == animationName) {
      found = clip;
      break;
    }
  }
  if (!found) engine::Log::Error("アニメーションたちがロードされてないよ");
  _animatorOverrideController->OverrideStateClip("Default", found);
  animator.SetRuntimeAnimatorController(_animatorOverrideController);
  animator.Play("Default", 0, 0);
}

}  // namespace game
