/*
 * Walks one simulated touch toward its target at limited speed and queues the matching pointer
 * events, with down_ keeping presses and releases paired.
 */
#include "game/app/AutoFinger.h"

#include "engine/input/Input.h"
#include "engine/platform/Screen.h"

namespace game {

using engine::Input;
using engine::InputEvent;
using engine::Vector2;

namespace {
constexpr float kArrivedPixels = 2.0f;

float PixelsPerSecond() {
  float dpi = engine::Screen::dpi() > 0 ? engine::Screen::dpi() : 400.0f;
  // At the fallback 400 dpi this is 300 / 25.4 * 400, about 4724 pixels per second, or 79 in a 60
  // Hz frame.
  return AutoFinger::kSpeedMillimetres / 25.4f * dpi;
}
}  // namespace

void AutoFinger::Rest(Vector2 screen) {
  if (down_) return;
  position_ = target_ = screen;
  placed_ = true;
}

void AutoFinger::Advance(double now, float dt) {
  now_ = now;
  if (!placed_) Rest(target_);
  Vector2 d = target_ - position_;
  float len = glm::length(d);
  float step = PixelsPerSecond() * dt;
  // Snapping once the remainder fits in one step prevents overshoot and, at len 0, a division by
  // zero.
  Vector2 next = len <= step ? target_ : position_ + d * (step / len);
  if (next == position_) return;
  position_ = next;
  if (down_) Input::Queue(InputEvent::Move(position_));
}

bool AutoFinger::arrived() const { return glm::length(target_ - position_) <= kArrivedPixels; }

bool AutoFinger::TryPress(double now) {
  if (down_ || !arrived() || now - pressedAt_ < kPressInterval) return false;
  Input::Queue(InputEvent::Press(position_));
  down_ = true;
  pressedAt_ = now;
  return true;
}

bool AutoFinger::TryRelease(double now) {
  if (!down_ || now - pressedAt_ < kShortestTouch) return false;
  // Lift takes no time argument and stamps releasedAt_ from now_, so now_ is refreshed first.
  now_ = now;
  Lift();
  return true;
}

void AutoFinger::Lift() {
  if (!down_) return;
  Input::Queue(InputEvent::Release());
  down_ = false;
  releasedAt_ = now_;
}

}  // namespace game
