/*
 * Advances the listed animators through one loop shared by both engine callbacks; the flag each
 * passes selects the animators whose updateMode belongs to that slot, so the physics and frame
 * passes pick disjoint sets.
 */
#include "engine/animation/AnimationSystem.h"

#include "engine/animation/Animator.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

void AdvanceAll(bool physicsStep) {
  // A snapshot: an animator destroyed meanwhile reads as null.
  for (const Ref<Animator>& ref : Animator::ActiveAnimators()) {
    Animator* a = ref.Get();
    if (!a) continue;
    const bool physics = a->updateMode == Animator::UpdateMode::AnimatePhysics;
    if (physics != physicsStep) continue;
    // The step length follows the slot: a physics pass uses the fixed step, while a frame pass
    // picks scaled or unscaled time per animator.
    const float dt = physicsStep ? Time::fixedDeltaTime()
                     : a->updateMode == Animator::UpdateMode::UnscaledTime ? Time::unscaledDeltaTime()
                                                                             : Time::deltaTime();
    Guarded(a, "Animator", [&] { a->Advance(dt); });
  }
}

}  // namespace

void AnimationSystem::OnFixedUpdate() { AdvanceAll(true); }
void AnimationSystem::OnUpdate() { AdvanceAll(false); }

AnimationSystem& InstallAnimation(Engine& engine) {
  if (auto* existing = engine.GetSystem<AnimationSystem>()) return *existing;
  return engine.AddSystem<AnimationSystem>();
}

}  // namespace engine
