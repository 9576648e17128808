#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Image.h"

namespace Vexlo::HyperCasual {

/// The "level cleared" banner: a main image that grows to full size and a
/// back image that swells past it while it fades out.
class LevelComplete : public engine::Behaviour {
 public:
  bool autoUpdate = true;
  bool animationEnabled = true;
  float mainScaleSpeed = 16;
  float backScaleSpeed = 12;
  float backMaxScale = 1.2f;
  float backAlphaDecaySpeed = 4;
  engine::Ref<engine::Image> back;
  engine::Ref<engine::Image> main;
  REFLECT(autoUpdate, animationEnabled, mainScaleSpeed, backScaleSpeed, backMaxScale, backAlphaDecaySpeed, back, main)

  void SetEnableAnimation(bool enabled) { animationEnabled = enabled; }
  void Show();
  void Hide();
  /// One step of the animation; only while shown and animated.
  void ManualUpdate(float deltaTime);
  bool Visible() const;

  void Start() override;
  void Update() override;
};

}  // namespace Vexlo::HyperCasual
