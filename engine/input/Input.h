#pragma once
#include <array>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };
enum class TouchType { Direct = 0, Indirect = 1, Stylus = 2 };

/// One finger on the screen, as seen in this frame. Positions are screen
/// pixels, y up.
struct Touch {
  int fingerId = 0;
  Vector2 position{0, 0};
  Vector2 rawPosition{0, 0};
  Vector2 deltaPosition{0, 0};
  TouchPhase phase = TouchPhase::Began;
  TouchType type = TouchType::Direct;
  int tapCount = 1;
};

/// A raw input happening, queued and applied at the start of the next frame.
/// Pointer events come from a finger (which also moves the simulated mouse,
/// as on a phone) or from the mouse alone.
struct InputEvent {
  enum class Type { Press, Move, Release, Cancel, Key, Scroll, Focus };
  enum class Source { Touch, Mouse };
  Type type = Type::Press;
  Source source = Source::Touch;
  Vector2 position{0, 0};
  bool hasPosition = false;
  int pointerId = 0;  // the finger, for touch events
  int button = 0;     // the mouse button, for mouse events
  KeyCode key = KeyCode::None;
  bool down = false;  // key pressed (Key) or focus gained (Focus)
  Vector2 scroll{0, 0};

  static InputEvent Press(Vector2 position, int pointerId = 0);
  static InputEvent Move(Vector2 position, int pointerId = 0);
  static InputEvent Release(int pointerId = 0);
  static InputEvent Release(Vector2 position, int pointerId = 0);
  static InputEvent MousePress(Vector2 position, int button = 0);
  static InputEvent MouseMove(Vector2 position);
  static InputEvent MouseRelease(int button = 0);
  static InputEvent KeyEvent(KeyCode key, bool down);
  static InputEvent ScrollEvent(Vector2 delta);
};

/// The pointer, touch and key state of the current frame. Edges ("down this
/// frame") hold for exactly the frame the event was applied in; the state
/// changes only at BeginFrame, so every reader in a frame sees the same input.
class Input {
 public:
  // Mouse (buttons 0 left, 1 right, 2 middle). With touches, button 0 and the
  // position follow the first finger down, as on a phone.
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  /// Screen pixels, y up, z 0.
  static Vector3 mousePosition();
  static Vector2 mouseScrollDelta();
  static bool mousePresent();

  static int touchCount();
  /// Throws std::out_of_range for a bad index.
  static const Touch& GetTouch(int index);
  static const std::vector<Touch>& touches();
  static bool touchSupported();

  static bool GetKeyDown(KeyCode key);
  static bool GetKey(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKey();
  static bool anyKeyDown();

  /// Whether the app has the input focus (always in headless runs).
  static bool applicationFocused();

  /// Queues an event for the next BeginFrame (tests, scripts, bots, the autoplayer).
  static void Queue(const InputEvent& event);
  /// Applies the queued events: the frame's new input state. Called by the
  /// input system at frame start; tests without one may call it directly.
  static void BeginFrame();
  /// Forgets all state and queued events (a new run).
  static void Reset();
  static void SetTouchSupported(bool supported);
  /// Called with every newly queued event as BeginFrame applies it (recording a session).
  static void SetRecorder(std::function<void(const InputEvent&)> recorder);
  static void SetMousePresent(bool present);
};

}  // namespace engine
