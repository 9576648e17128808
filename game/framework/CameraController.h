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
/// field of view to the screen's shape, eased in over half a second while the
/// view blends from the last level, at once when it cuts to the new one.
///
/// In a table that frames its levels (`followFraming`), the camera also works
/// out its own distance and lead each frame: from the level's first frame it
/// follows the player at one scale that reads on a phone, leading toward the
/// nearest open goal where both do not fit (the HUD's goal arrow points at a
/// goal out of view). The start screen's shop reserves the bottom of the
/// screen while it shows; its band is given back, eased, when play starts.
///
/// When a level is cleared by a goal that takes the player in (a toilet, a
/// ball's goal), the camera settles on that goal for the result.
class CameraController : public engine::Behaviour {
 public:
  engine::Vector2 targetAspect{800, 1000};
  float changeFovDuration = 0.5f;
  /// The part of the screen the HUD's overlays leave to the play field
  /// (viewport fractions), and how far inside it the player is held.
  engine::Vector2 playAreaMin{0, 0};
  engine::Vector2 playAreaMax{1, 1};
  float playerMargin = -1;
  /// The character's height in world units, crown to feet.
  float playerHeight = 1.9f;
  /// The character's height as a share of the screen's height.
  float minPlayerScreenHeight = 0.075f;
  /// World units kept around the player and the goals inside the view.
  float framingMargin = 1.8f;
  /// Where a player heading for a goal that does not fit is kept, as a share
  /// of the safe area's half size from its centre: the rest shows the way ahead.
  float leadLimit = 0.55f;
  /// Space between the start screen's shop and the level, as a share of the screen's height.
  float shopGap = 0.015f;
  float safeAreaEaseDuration = 0.6f;
  REFLECT(targetAspect, changeFovDuration, playAreaMin, playAreaMax, playerMargin, playerHeight,
          minPlayerScreenHeight, framingMargin, leadLimit,
          shopGap, safeAreaEaseDuration)

  void SetCamera(engine::VirtualCamera* camera, PlayerMain* player);
  void ManualUpdate();

  engine::VirtualCamera* virtualCamera() const;
  float defaultFov() const { return defaultFov_; }
  float targetFov() const { return targetFov_; }
  bool isAdjustFov() const { return isAdjustFov_; }
  /// The goal the camera settled on at the clear; null while it follows the player.
  engine::Transform* settledGoal() const { return settledGoal_.Get(); }
  /// The bottom of the safe area now, as a share of the screen's height.
  float safeAreaBottom() const { return safeBottom_; }

 private:
  bool FollowFraming() const;
  float ReservedBottom() const;
  void EaseSafeArea(float deltaTime, bool snap);
  void SettleOnGoal(engine::VirtualCamera& camera);
  void Frame(engine::VirtualCamera& camera);

  engine::Ref<engine::VirtualCamera> virtualCamera_;
  engine::Ref<PlayerMain> player_;
  float defaultFov_ = 60;
  float targetFov_ = 60;
  float changeFovCounter_ = 0;
  bool isAdjustFov_ = false;
  engine::Ref<engine::Transform> settledGoal_;
  /// The level's start screen has shown, and play has started after it.
  bool startShown_ = false, levelPlayed_ = false;
  /// This level has been played: a clear seen now is its own.
  bool played_ = false;
  float safeBottom_ = 0, safeFrom_ = 0, safeTo_ = 0, safeEaseCounter_ = 0;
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
