#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace engine {

/// What the device reports, in the engine's own terms: the event pump
/// translates the device's events once, so no listener reads its codes.
struct PlatformEvent {
  enum class Type {
    PointerDown,
    PointerMove,
    PointerUp,
    Scroll,
    KeyDown,
    KeyUp,
    Text,
    Resized,
    FocusGained,
    FocusLost,
    EnterBackground,  // a phone's app left the screen
    EnterForeground,  // and came back
    LowMemory,
    Quit,  // the window was closed or the system asked the app to end
  };
  enum class Pointer { Mouse, Touch };

  Type type = Type::Quit;
  Pointer pointer = Pointer::Mouse;
  /// The finger: a small index, reused once its finger lifts, as on a phone.
  int pointerId = 0;
  /// The mouse button of a down or up: 0 left, 1 right, 2 middle.
  int button = 0;
  /// Mouse: window points from the top-left. Touch: 0..1 over the window, from the top-left.
  Vector2 position{0, 0};
  std::uint32_t windowId = 0;
  /// Wheel steps, positive to the right and away from the user.
  Vector2 scroll{0, 0};
  KeyCode key = KeyCode::None;
  /// A held key sent again by the keyboard's auto-repeat.
  bool repeat = false;
  /// Text typed (UTF-8), after the keyboard layout and any input method.
  std::string text;
  /// The window's new size in points.
  int width = 0, height = 0;
};

}  // namespace engine
