#include "game/framework/CameraController.h"

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "game/framework/GameManager.h"
#include "game/framework/LevelManager.h"
#include "game/player/PlayerMain.h"

namespace game {

REGISTER_COMPONENT(CameraController)
REGISTER_COMPONENT(VirtualCameraSetter)
REGISTER_COMPONENT(CameraAdjuster)

namespace {
float ScreenAspect() {
  return static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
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
  camera->safeAreaMin = playAreaMin;
  camera->safeAreaMax = playAreaMax;
  camera->targetMargin = playerMargin;
  // Levels of a table that does not stack them in one world share no space:
  // a blend from the old level's view would show neither level nor player.
  GameManager* gm = GameManager::instance();
  engine::CameraBrain* brain = gm ? gm->cameraBrain() : nullptr;
  if (brain && gm->LevelManager() && !gm->LevelManager()->isSeamLess) brain->Cut();
  engine::Log::Warning("SetCamera");
  changeFovCounter_ = 0;
  isAdjustFov_ = true;
}

void CameraController::ManualUpdate() {
  if (!isAdjustFov_) return;
  engine::VirtualCamera* camera = virtualCamera_.Get();
  if (!camera) {
    isAdjustFov_ = false;
    return;
  }
  if (changeFovCounter_ < changeFovDuration) {
    changeFovCounter_ += engine::Time::deltaTime();
    float t = engine::Mathf::Clamp01(changeFovCounter_ / changeFovDuration);
    camera->lens.fieldOfView = defaultFov_ + (targetFov_ - defaultFov_) * t;
  } else {
    isAdjustFov_ = false;
  }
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
