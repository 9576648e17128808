#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace game {

/// Turns the primary pointer into one input state per frame and one world
/// position; every game component reads these instead of the pointer.
class InputProvider : public engine::Behaviour {
 public:
  enum class InputType { StartDelaying = 0, Pausing = 1, NoInput = 2, MouseDown = 3, MouseHold = 4, MouseUp = 5 };

  void ManualUpdate();
  void ResetAll();
  InputType inputType() const { return inputType_; }
  const engine::Vector3& worldInputPosition() const { return worldInputPosition_; }
  /// The pointer's point on the world plane the main camera looks at (z = 0 for a camera along +z).
  static engine::Vector3 WorldPointerPosition();

 private:
  bool PressIsOnAButton() const;
  static bool AdOnScreen();

  InputType inputType_ = InputType::Pausing;
  engine::Vector3 worldInputPosition_{0, 0, 0};
  bool pressOnButton_ = false;
};

}  // namespace game
