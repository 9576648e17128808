#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "game/framework/ManualInterfaces.h"

namespace engine {
class VirtualCamera;
}

namespace game {

class PlayerMain;

/// Takes over each level's camera: follows the player's spine and fits the
/// field of view to the screen's shape, eased in over half a second.
class CameraController : public engine::Behaviour {
 public:
  engine::Vector2 targetAspect{800, 1000};
  float changeFovDuration = 0.5f;
  /// The part of the screen the HUD's overlays leave to the play field
  /// (viewport fractions), and how far inside it the player is held.
  engine::Vector2 playAreaMin{0, 0};
  engine::Vector2 playAreaMax{1, 1};
  float playerMargin = -1;
  REFLECT(targetAspect, changeFovDuration, playAreaMin, playAreaMax, playerMargin)

  void SetCamera(engine::VirtualCamera* camera, PlayerMain* player);
  void ManualUpdate();

  engine::VirtualCamera* virtualCamera() const;
  float defaultFov() const { return defaultFov_; }
  float targetFov() const { return targetFov_; }
  bool isAdjustFov() const { return isAdjustFov_; }

 private:
  engine::Ref<engine::VirtualCamera> virtualCamera_;
  float defaultFov_ = 60;
  float targetFov_ = 60;
  float changeFovCounter_ = 0;
  bool isAdjustFov_ = false;
};

/// Would make its own virtual camera follow the player once both exist; no
/// owner starts it, so in the game it does nothing.
class VirtualCameraSetter : public engine::Behaviour, public IManualStart, public IManualUpdate {
 public:
  void ManualStart() override;
  void ManualUpdate() override {}

 private:
  engine::Routine CoFollowPlayer();
};

/// Would scale the main camera's field of view once to the screen's shape; no
/// owner starts it.
class CameraAdjuster : public engine::Behaviour, public IManualStart, public IManualUpdate {
 public:
  engine::Vector2 targetAspect{800, 1000};
  REFLECT(targetAspect)
  void ManualStart() override;
  void ManualUpdate() override {}
};

}  // namespace game
