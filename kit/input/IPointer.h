#pragma once
#include <chrono>

#include "engine/core/Math.h"

namespace Vexlo {

/// One pointer (a finger or the mouse) as the kit hands it to its users.
/// Positions are screen pixels, y from the bottom; the normalised forms are
/// in units of the shorter screen side, so distances mean the same on every
/// screen shape.
class IPointer {
 public:
  using DateTime = std::chrono::system_clock::time_point;

  virtual ~IPointer() = default;

  virtual engine::Vector2 ScreenPosition() const = 0;
  virtual engine::Vector2 NormalizedScreenPosition() const = 0;
  /// Where it was at the previous update.
  virtual engine::Vector2 PrevScreenPosition() const = 0;
  virtual engine::Vector2 PrevNormalizedScreenPosition() const = 0;
  /// Where it went down, or where it was last re-anchored.
  virtual engine::Vector2 DownScreenPosition() const = 0;
  virtual engine::Vector2 DownNormalizedScreenPosition() const = 0;
  /// Now minus previous.
  virtual engine::Vector2 ScreenPositionDelta() const = 0;
  virtual engine::Vector2 NormalizedScreenPositionDelta() const = 0;
  /// Now minus down.
  virtual engine::Vector2 DownScreenPositionDelta() const = 0;
  virtual engine::Vector2 DownNormalizedScreenPositionDelta() const = 0;
  virtual bool Down() const = 0;
  virtual int Id() const = 0;
  /// Wall-clock time of the last press.
  virtual DateTime DownTime() const = 0;

  /// The down position becomes the present one, so gestures measure from here.
  virtual void ResetDownPointer() = 0;
};

}  // namespace Vexlo
