#include "game/framework/GoalPointer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/framework/CameraController.h"
#include "game/framework/GameManager.h"
#include "game/framework/LevelManager.h"
#include "game/framework/LevelPrefab.h"
#include "game/player/PlayerMain.h"

namespace game {

REGISTER_COMPONENT(GoalPointer)

using engine::Vector2;
using engine::Vector3;
using State = GameManager::GameState;

bool GoalPointer::isShown() const {
  engine::RectTransform* a = arrow.Get();
  return a && a->gameObject().activeSelf();
}

void GoalPointer::Hide() {
  if (engine::RectTransform* a = arrow.Get()) a->gameObject().SetActive(false);
  bobTime_ = 0;
}

void GoalPointer::ManualUpdate() {
  engine::RectTransform* a = arrow.Get();
  GameManager* gm = GameManager::instance();
  engine::Camera* camera = engine::Camera::main();
  if (!a || !gm || !camera || !gm->LevelManager()) return Hide();
  if (gm->gameState() != State::Playing && gm->gameState() != State::Pause) return Hide();
  LevelPrefab* level = gm->LevelManager()->currentLevel();
  PlayerMain* player = gm->playerMain.Get();
  if (!level || !player || !player->spineRigidbody) return Hide();
  engine::Transform* goal = level->NearestOpenGoal(player->spineRigidbody->position());
  if (!goal) return Hide();

  // The play field: the screen less the bands the HUD's overlays take.
  Vector2 screen(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
  Vector2 fieldMin(0, 0), fieldMax(1, 1);
  if (CameraController* cameras = gm->cameraController()) {
    fieldMin = Vector2(cameras->playAreaMin.x, cameras->safeAreaBottom());
    fieldMax = cameras->playAreaMax;
  }
  Vector2 lo = fieldMin * screen, hi = fieldMax * screen;
  Vector3 seen = camera->WorldToScreenPoint(goal->position());
  Vector2 centre = (lo + hi) * 0.5f;
  Vector2 to = Vector2(seen) - centre;
  // Behind the camera the projection comes out mirrored.
  if (seen.z <= 0) to = -to;
  // A goal stands on its pivot and rises above it: at the bottom edge it is in
  // full view, and an arrow there would only cover it.
  Vector2 inset = seenInside * screen;
  bool inView = seen.z > 0 && seen.x >= lo.x + inset.x && seen.x <= hi.x - inset.x && seen.y >= lo.y &&
                seen.y <= hi.y - inset.y;
  if (inView || glm::length(to) < 1e-3f) return Hide();

  Vector3 corners[4];
  a->GetWorldCorners(corners);
  float length = glm::distance(corners[0], corners[3]);
  // Far enough in that the arrow turned any way stays inside the field.
  Vector2 half = glm::max((hi - lo) * 0.5f - Vector2(length * 0.5f + edgeGap * screen.y), Vector2(1.0f));
  float reach = std::min(to.x != 0 ? half.x / std::fabs(to.x) : 1e9f, to.y != 0 ? half.y / std::fabs(to.y) : 1e9f);
  Vector2 direction = glm::normalize(to);
  bobTime_ += engine::Time::unscaledDeltaTime();
  float bob = bobAmount * length * 0.5f * (1.0f + std::sin(bobTime_ * bobFrequency * 2.0f * 3.14159265f));
  Vector2 at = centre + to * std::min(reach, 1.0f) + direction * (bob - bobAmount * length * 0.5f);
  a->gameObject().SetActive(true);
  a->transform().SetPosition(Vector3(at, 0));
  float degrees = glm::degrees(std::atan2(direction.y, direction.x));
  a->transform().SetRotation(engine::Math::AngleAxis(degrees, Vector3(0, 0, 1)));
}

}  // namespace game
