#include "engine/tween/TweenSystem.h"

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"

namespace engine {

// Tweens outlive nothing: ones left by an earlier engine would hold callbacks
// into a world that is gone.
TweenSystem::TweenSystem() { Tween::KillAll(false, true); }
TweenSystem::~TweenSystem() { Tween::KillAll(false, true); }

void TweenSystem::OnFixedUpdate() {
  const float step = Time::fixedDeltaTime();
  // A physics step stands for step / timeScale seconds of real time.
  const float scale = Time::timeScale();
  Tween::Update(UpdateType::Fixed, step, scale > 1e-6f ? step / scale : step);
}

void TweenSystem::OnUpdate() { Tween::Update(UpdateType::Normal, Time::deltaTime(), Time::unscaledDeltaTime()); }

void TweenSystem::OnLateUpdate() { Tween::Update(UpdateType::Late, Time::deltaTime(), Time::unscaledDeltaTime()); }

void TweenSystem::OnShutdown() { Tween::KillAll(false, true); }

TweenSystem& InstallTweens(Engine& engine) {
  if (auto* existing = engine.GetSystem<TweenSystem>()) return *existing;
  return engine.AddSystem<TweenSystem>();
}

}  // namespace engine
