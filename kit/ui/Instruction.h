#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Image.h"

namespace Vexlo::HyperCasual {

/// A looping swipe hint: a finger glides from `start` to `end`, slowing and
/// fading as it goes, then starts over every `moveDuration` seconds.
class Instruction : public engine::Behaviour {
 public:
  /// Anchored positions of the finger image.
  engine::Vector2 start{0, 0};
  engine::Vector2 end{0, 0};
  float moveDuration = 1;
  engine::Ref<engine::GameObject> root;
  engine::Ref<engine::Image> fingerImage;
  REFLECT(start, end, moveDuration, root, fingerImage)

  /// Seconds since shown.
  float time = 0;

  bool Visible() const;
  void Show();
  void Hide();
  void ManualUpdate(float deltaTime);
};

}  // namespace Vexlo::HyperCasual
