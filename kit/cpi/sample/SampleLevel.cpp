/*
 * Turns a held pointer into a sideways push on the player's body and decides how the level ends. A
 * fall below failHeight loses it in ManualUpdate; the goal's trigger clears it through ReachGoal.
 * Both check End first, so the first result stands.
 */
#include "kit/cpi/sample/SampleLevel.h"

#include <algorithm>

#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Screen.h"
#include "kit/cpi/sample/Player.h"

namespace CpiSample {

REGISTER_COMPONENT_AS(SampleLevel, "CpiSample.SampleLevel")
REGISTER_COMPONENT_AS(GoalZone, "CpiSample.GoalZone")

void SampleLevel::ManualFixedUpdate(float deltaTime, bool pointerDown, engine::Vector2 pointer) {
  Level::ManualFixedUpdate(deltaTime, pointerDown, pointer);
  if (!pointerDown || End()) return;
  auto* player = Player();
  auto* body = player ? player->rigidbody.Get() : nullptr;
  if (!body) return;
  // The middle of the screen in normalised units (pixels over the shorter side).
  float side = static_cast<float>(std::min(engine::Screen::width(), engine::Screen::height()));
  // At 1920 x 1080 the middle is 960 / 1080 = 0.89, at 1080 x 1920 it is 0.5.
  float middle = side > 0 ? static_cast<float>(engine::Screen::width()) * 0.5f / side : 0.5f;
  // Applied anew in each fixed step while held; a pointer exactly on the middle pushes right.
  body->AddForce({pointer.x < middle ? -pushForce : pushForce, 0, 0});
}

void SampleLevel::ManualUpdate(float deltaTime) {
  Level::ManualUpdate(deltaTime);
  auto* player = Player();
  if (!End() && player && player->transform().position().y < failHeight) EndLevel(false);
}

void GoalZone::OnTriggerEnter(engine::Collider& other) {
  // The zone has to sit below the SampleLevel in the hierarchy, or it does nothing.
  auto* level = gameObject().GetComponentInParent<SampleLevel>();
  if (!level || level->End()) return;
  auto* player = level->Player();
  // Searching upwards lets a collider on a child of the player count, while other bodies are
  // ignored.
  if (player && other.gameObject().GetComponentInParent<Player>() == player) level->ReachGoal();
}

}  // namespace CpiSample
