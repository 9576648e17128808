#pragma once
#include "engine/core/Math.h"

namespace game {

/// One finger on the glass, held to what a person's hand can do: it travels
/// at a finger's speed (also while lifted, to reach the next press point),
/// presses at most about five times a second, and every press lasts a few
/// frames. The autoplayer's strategies tell it where to go and when to touch;
/// it turns that into the pointer events a touch screen would send.
class AutoFinger {
 public:
  /// Millimetres per second a finger covers while aiming or swiping.
  static constexpr float kSpeedMillimetres = 300.0f;
  /// Shortest time from one press to the next.
  static constexpr double kPressInterval = 0.2;
  /// Shortest contact of a tap.
  static constexpr double kShortestTouch = 0.05;

  /// Moves toward the target point for this frame's share of travel, sending
  /// the move while touching.
  void Advance(double now, float dt);
  void AimAt(engine::Vector2 screen) { target_ = screen; }
  /// Puts the finger down where it is, once it has reached its target and
  /// the last press is long enough ago. True when it touched.
  bool TryPress(double now);
  /// Lifts the finger once the touch has lasted a tap's length. True when it lifted.
  bool TryRelease(double now);
  /// Lifts at once, whatever the touch lasted (the level ended under the finger).
  void Lift();

  bool down() const { return down_; }
  bool arrived() const;
  engine::Vector2 position() const { return position_; }
  double pressedAt() const { return pressedAt_; }
  double releasedAt() const { return releasedAt_; }
  /// Places a finger that has not touched yet (no travel).
  void Rest(engine::Vector2 screen);

 private:
  bool placed_ = false;
  bool down_ = false;
  engine::Vector2 position_{0, 0};
  engine::Vector2 target_{0, 0};
  double pressedAt_ = -1e9;
  double releasedAt_ = -1e9;
  double now_ = 0;
};

}  // namespace game
