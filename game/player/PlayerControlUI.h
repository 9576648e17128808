#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/player/ControlType.h"

namespace engine {
class Text;
class TrailRenderer;
}  // namespace engine

namespace game {

/// The control guide: an animated finger and a pulsing caption showing the
/// level's gesture while the player is not touching the screen.
class PlayerControlUI : public engine::Behaviour {
 public:
  using ControlType = game::ControlType;
  struct ControlTypeData {
    ControlType controlType = ControlType::None;
    std::string text;
    engine::Ref<engine::Transform> setTransform;
    engine::Ref<engine::Transform> fingerFirstPositionTransform;
    engine::Ref<engine::Transform> fingerMoveTargetTransform;
    float moveSpeed = 300;
    float idleInterval = 0.5f;
    float tapInterval = 0.3f;
    /// The control scheme (its template path) this entry teaches, when its
    /// gesture differs from other schemes of the same guide type; empty: any.
    std::string playerControl;
    REFLECT(controlType, text, setTransform, fingerFirstPositionTransform, fingerMoveTargetTransform, moveSpeed,
            idleInterval, tapInterval, playerControl)
  };

  engine::Ref<engine::Transform> fingersParentTransform;
  engine::Ref<engine::Transform> fingerIdleParentTransform;
  engine::Ref<engine::Transform> fingerTapParentTransform;
  engine::Ref<engine::Text> tutorialText;
  float tutorialTextScaleAmount = 0.1f;
  float tutorialTextScaleSpeed = 0.3f;
  float setTutorialInterval = 3;
  std::vector<ControlTypeData> controlTypeDatas;
  REFLECT(fingersParentTransform, fingerIdleParentTransform, fingerTapParentTransform, tutorialText,
          tutorialTextScaleAmount, tutorialTextScaleSpeed, setTutorialInterval, controlTypeDatas)

  void Init();
  void ManualUpdate();
  void ResetAll();
  bool isInit() const { return isInit_; }
  float tutorialCounter() const { return tutorialCounter_; }
  const ControlTypeData* currentControlTypeData() const { return hasCurrent_ ? &current_ : nullptr; }

 private:
  bool MayShow();
  void TapAnimation();
  void SlideAnimation();
  void CaptionPulse();
  static void Show(const engine::Ref<engine::Transform>& t, bool shown);
  static bool Shown(const engine::Ref<engine::Transform>& t);
  engine::Transform* GuideSpace() const;
  engine::Vector3 PlaceOf(const engine::Ref<engine::Transform>& t) const;
  void PutAt(const engine::Ref<engine::Transform>& t, const engine::Vector3& place) const;

  ControlTypeData current_;
  bool hasCurrent_ = false;
  float tutorialCounter_ = 0, behaviorCounter_ = 0;
  bool isInit_ = true;
  engine::Vector3 tutorialTextDefaultScale{1, 1, 1};
  int tutorialTextMultiplier = 1;
  /// In the guide's space (canvas units), as are the slide's ends.
  engine::Vector3 targetPosition{0, 0, 0};
  float firstTotargetDistance = 0;
};

/// A trail that follows the pointer while it is held, for schemes that want one.
class PointerTrail : public engine::Behaviour {
 public:
  engine::Ref<engine::TrailRenderer> trail;
  REFLECT(trail)
  void ManualUpdate();

 private:
  engine::Vector3 firstInputWorldPosition{0, 0, 0};
};

}  // namespace game
