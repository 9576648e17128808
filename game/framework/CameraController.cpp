#include "game/framework/CameraController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "game/framework/GameManager.h"
#include "game/framework/LevelManager.h"
#include "game/framework/LevelPrefab.h"
#include "game/framework/UIHandler.h"
#include "game/player/PlayerMain.h"

namespace game {

REGISTER_COMPONENT(CameraController)
REGISTER_COMPONENT(VirtualCameraSetter)
REGISTER_COMPONENT(CameraAdjuster)

using engine::Vector2;
using engine::Vector3;
using State = GameManager::GameState;

namespace {
float ScreenAspect() {
  return static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
}

float SmoothStep(float t) {
  t = engine::Mathf::Clamp01(t);
  return t * t * (3.0f - 2.0f * t);
}

// A box in the level's plane, grown to take in points.
struct PlaneBox {
  Vector2 lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
  void Take(Vector2 centre, Vector2 half) {
    lo = glm::min(lo, centre - half);
    hi = glm::max(hi, centre + half);
  }
  Vector2 size() const { return hi - lo; }
  Vector2 centre() const { return (lo + hi) * 0.5f; }
};

// A goal as the player sees it: the box of its solid parts (a pad is wider
// than its middle), or its place alone when it has none.
std::pair<Vector2, Vector2> SolidExtent(engine::Transform& goal) {
  std::optional<engine::Bounds> solid;
  for (engine::Collider* c : goal.gameObject().GetComponentsInChildren<engine::Collider>()) {
    if (c->isTrigger) continue;
    if (solid) {
      solid->Encapsulate(c->bounds());
    } else {
      solid = c->bounds();
    }
  }
  if (!solid) return {Vector2(goal.position()), Vector2(0)};
  return {Vector2(solid->center), Vector2(solid->extents)};
}
}  // namespace

void CameraController::SetCamera(engine::VirtualCamera* camera, PlayerMain* player) {
  virtualCamera_ = engine::Ref<engine::VirtualCamera>(camera);
  if (!camera) {
    engine::Log::Error("SetCamera: the level has no virtual camera");
    return;
  }
  defaultFov_ = camera->lens.fieldOfView;
  // Linear in the aspect ratio on purpose: levels were tuned with this fit.
  targetFov_ = (targetAspect.x / targetAspect.y) / ScreenAspect() * defaultFov_;
  if (player && player->spineRigidbody) camera->follow = engine::Ref<engine::Transform>(player->spineRigidbody->transform());
  player_ = engine::Ref<PlayerMain>(player);
  settledGoal_ = {};
  startShown_ = levelPlayed_ = played_ = false;
  EaseSafeArea(0, true);
  camera->safeAreaMax = playAreaMax;
  camera->targetMargin = playerMargin;
  // Levels of a table that does not stack them in one world share no space:
  // a blend from the old level's view would show neither level nor player.
  GameManager* gm = GameManager::instance();
  engine::CameraBrain* brain = gm ? gm->cameraBrain() : nullptr;
  bool cut = brain && gm->LevelManager() && !gm->LevelManager()->isSeamLess;
  if (cut) brain->Cut();
  engine::Log::Info("SetCamera");
  changeFovCounter_ = 0;
  isAdjustFov_ = true;
  // Cut to, the level is seen from its first frame: eased in, the fitting
  // would be a zoom just as the player reaches for it. Blended to, the
  // fitting runs inside the blend.
  if (cut) {
    changeFovCounter_ = changeFovDuration;
    camera->lens.fieldOfView = targetFov_;
  }
  if (FollowFraming()) Frame(*camera);
}

void CameraController::ManualUpdate() {
  engine::VirtualCamera* camera = virtualCamera_.Get();
  if (!camera) {
    isAdjustFov_ = false;
    return;
  }
  GameManager* gm = GameManager::instance();
  if (gm && gm->gameState() == State::Pause) startShown_ = true;
  if (gm && startShown_ && gm->gameState() == State::Playing) levelPlayed_ = true;
  if (gm && gm->gameState() == State::Playing) played_ = true;
  // The next level is set up while the last one's result still shows.
  if (gm && gm->gameState() == State::Complete && played_ && !settledGoal_) SettleOnGoal(*camera);
  EaseSafeArea(engine::Time::deltaTime(), false);
  if (FollowFraming()) Frame(*camera);
  if (!isAdjustFov_) return;
  if (changeFovCounter_ < changeFovDuration) {
    changeFovCounter_ += engine::Time::deltaTime();
    float t = engine::Mathf::Clamp01(changeFovCounter_ / changeFovDuration);
    camera->lens.fieldOfView = defaultFov_ + (targetFov_ - defaultFov_) * t;
  } else {
    isAdjustFov_ = false;
  }
}

// A toilet or a ball that took the player in is where the level ended: the
// body it swallowed goes limp and out of sight, and following it would drift
// off the goal while the result shows.
void CameraController::SettleOnGoal(engine::VirtualCamera& camera) {
  LevelPrefab* level = camera.GetComponentInParent<LevelPrefab>();
  engine::Transform* goal = level ? level->GoalTransform() : nullptr;
  if (!goal || !goal->gameObject().activeInHierarchy()) return;
  settledGoal_ = engine::Ref<engine::Transform>(goal);
  if (engine::Transform* followed = camera.follow.Get()) camera.followOffset += followed->position() - goal->position();
  camera.follow = settledGoal_;
}

bool CameraController::FollowFraming() const {
  GameManager* gm = GameManager::instance();
  return gm && gm->LevelManager() && gm->LevelManager()->table().followFraming;
}

float CameraController::ReservedBottom() const {
  GameManager* gm = GameManager::instance();
  if (!gm) return playAreaMin.y;
  // The shop shows from the level's arrival until the tap that starts its
  // play; the next level may arrive while the last one's result still shows.
  UIHandler* hud = gm->uiHandler();
  float top = !levelPlayed_ && hud ? hud->ShopTop() : 0.0f;
  return top > 0 ? std::max(playAreaMin.y, top + shopGap) : playAreaMin.y;
}

void CameraController::EaseSafeArea(float deltaTime, bool snap) {
  float target = ReservedBottom();
  if (snap) {
    safeBottom_ = safeFrom_ = safeTo_ = target;
    safeEaseCounter_ = safeAreaEaseDuration;
  } else {
    if (target != safeTo_) {
      safeFrom_ = safeBottom_;
      safeTo_ = target;
      safeEaseCounter_ = 0;
    }
    safeEaseCounter_ += deltaTime;
    float t = safeAreaEaseDuration > 0 ? SmoothStep(safeEaseCounter_ / safeAreaEaseDuration) : 1.0f;
    safeBottom_ = safeFrom_ + (safeTo_ - safeFrom_) * t;
  }
  if (engine::VirtualCamera* camera = virtualCamera_.Get()) camera->safeAreaMin = Vector2(playAreaMin.x, safeBottom_);
}

// Assumes the level's camera looks straight along +z at the level's plane, as every level's does.
void CameraController::Frame(engine::VirtualCamera& camera) {
  PlayerMain* player = player_.Get();
  LevelPrefab* level = camera.GetComponentInParent<LevelPrefab>();
  if (!player || !player->spineRigidbody || !level) return;
  engine::Transform* settled = settledGoal_.Get();
  // The followed point: the player's spine, or the goal that took it in.
  Vector3 followed = settled ? settled->position() : player->spineRigidbody->position();
  Vector2 at(followed);

  PlaneBox box;
  if (settled) {
    auto [centre, half] = SolidExtent(*settled);
    box.Take(centre, half + Vector2(framingMargin));
  } else {
    box.Take(at, Vector2(framingMargin, playerHeight * 0.5f + framingMargin));
    if (engine::Transform* goal = level->NearestOpenGoal(followed)) {
      auto [centre, half] = SolidExtent(*goal);
      box.Take(centre, half + Vector2(framingMargin));
    }
  }

  engine::Camera* main = engine::Camera::main();
  float aspect = main ? main->aspect() : ScreenAspect();
  float tanHalf = std::tan(glm::radians(camera.lens.fieldOfView) * 0.5f);
  if (tanHalf <= 0 || aspect <= 0) return;
  Vector2 areaMin = camera.safeAreaMin, areaMax = camera.safeAreaMax;
  Vector2 area = glm::max(areaMax - areaMin, Vector2(0.05f));
  // Half the view at unit distance, and what the safe area takes of it.
  Vector2 halfPerDepth(tanHalf * aspect, tanHalf);
  // One scale from the level's first frame to its last, the same in every
  // level: a drag of the finger means the same flight everywhere, and the
  // first touch finds the view it was aimed in.
  float distance = playerHeight / (2.0f * tanHalf * std::max(minPlayerScreenHeight, 1e-3f));

  // Centred on what it shows; where that does not fit, the player is held
  // off the edge and the rest of the view leads toward the goal.
  Vector2 safeHalf = halfPerDepth * area * distance;
  Vector2 centre = box.centre();
  for (int axis = 0; axis < 2; ++axis) {
    if (box.size()[axis] <= 2.0f * safeHalf[axis]) continue;
    float lead = leadLimit * safeHalf[axis];
    centre[axis] = std::clamp(centre[axis], at[axis] - lead, at[axis] + lead);
  }
  // The safe area's centre is off the screen's when an overlay takes a band.
  Vector2 safeCentre = (areaMin + areaMax) * 0.5f;
  Vector2 view = centre - (safeCentre - Vector2(0.5f)) * 2.0f * halfPerDepth * distance;
  float plane = level->transform().position().z;
  camera.followOffset = Vector3(view.x - followed.x, view.y - followed.y, plane - distance - followed.z);
}

void VirtualCameraSetter::ManualStart() { StartRoutine(CoFollowPlayer()); }

engine::Routine VirtualCameraSetter::CoFollowPlayer() {
  auto spine = [] () -> engine::Transform* {
    GameManager* gm = GameManager::instance();
    PlayerMain* player = gm ? gm->playerMain.Get() : nullptr;
    return player && player->spineRigidbody ? &player->spineRigidbody->transform() : nullptr;
  };
  // Named first: GCC 12 miscompiles a capturing lambda built inside a co_await expression.
  auto ready = [this, spine] { return GetComponent<engine::VirtualCamera>() && spine(); };
  co_await engine::WaitUntil(ready);
  if (auto* camera = GetComponent<engine::VirtualCamera>()) camera->follow = engine::Ref<engine::Transform>(spine());
}

void CameraAdjuster::ManualStart() {
  if (engine::Camera* camera = engine::Camera::main()) {
    camera->fieldOfView *= (targetAspect.x / targetAspect.y) / ScreenAspect();
  }
}

engine::VirtualCamera* CameraController::virtualCamera() const { return virtualCamera_.Get(); }

}  // namespace game
