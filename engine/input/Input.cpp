/*
 * Turns queued input events into per-frame state that game code polls. Queue only stores events;
 * BeginFrame clears last frame's edges, applies the stored events in order and then works out
 * touch movement, so it must run once per frame before anything reads. The first finger down also
 * drives mouse button 0 and the mouse position, which lets mouse code work with touch. The state
 * lives in the current Services. The end of the file converts between key codes and their names.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/core/Services.h"

namespace engine {
namespace {

constexpr int kMouseButtons = 3;

struct InputState {
  std::vector<Touch> touches;
  std::vector<Vector2> touchFrameStart;  // index-aligned with touches
  // Events waiting for the next BeginFrame.
  std::vector<InputEvent> queue;
  // Touch endings held back by one frame; see ApplyTouch.
  std::vector<InputEvent> deferred;
  // The finger acting as the mouse, empty when there is none.
  std::optional<int> primaryFinger;
  // Held lasts from press to release; down and up mark the change and last until the next
  // BeginFrame.
  std::array<bool, kMouseButtons> mouseHeld{}, mouseDown{}, mouseUp{};
  Vector2 mousePosition{0, 0};
  Vector2 scroll{0, 0};
  std::array<bool, kKeyCodeCount> keyHeld{}, keyDown{}, keyUp{};
  bool focused = true;
  bool touchSupported = true;
  bool mousePresent = true;
  std::function<void(const InputEvent&)> recorder;
};

InputState& S() { return Services::Current().Get<InputState>(); }

// Gives -1 for values outside 1 to kKeyCodeCount - 1, so callers must test before indexing the key
// arrays.
int KeyIndex(KeyCode key) {
  int i = static_cast<int>(key);
  return i > 0 && i < kKeyCodeCount ? i : -1;
}

bool ValidButton(int button) { return button >= 0 && button < kMouseButtons; }

// The position is taken even when the button is out of range. Down is set only on a real change,
// so a repeated press isn't a new click. A press and release applied in the same frame leave both
// down and up set, with held false.
void PressMouse(InputState& s, int button, const InputEvent& e) {
  if (e.hasPosition) s.mousePosition = e.position;
  if (!ValidButton(button)) return;
  if (!s.mouseHeld[button]) s.mouseDown[button] = true;
  s.mouseHeld[button] = true;
  // Mirrored so that GetKey and anyKey see mouse buttons. This relies on the mouse key codes being
  // consecutive. keyDown isn't set here, which is why GetKeyDown looks in mouseDown instead.
  s.keyHeld[static_cast<int>(KeyCode::Mouse0) + button] = true;
}

void ReleaseMouse(InputState& s, int button, const InputEvent& e) {
  if (e.hasPosition) s.mousePosition = e.position;
  if (!ValidButton(button)) return;
  if (s.mouseHeld[button]) s.mouseUp[button] = true;
  s.mouseHeld[button] = false;
  s.keyHeld[static_cast<int>(KeyCode::Mouse0) + button] = false;
}

// Skips finished touches, which stay listed until the next BeginFrame, so a finger id reused in
// the same frame starts a new touch.
Touch* FindLiveTouch(InputState& s, int fingerId) {
  for (auto& t : s.touches) {
    if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
  }
  return nullptr;
}

// Updates the touch list and, for the primary finger, the simulated mouse. Moves change only the
// position; BeginFrame decides afterwards whether the phase becomes Moved.
void ApplyTouch(InputState& s, const InputEvent& e) {
  Touch* touch = FindLiveTouch(s, e.pointerId);
  switch (e.type) {
    case InputEvent::Type::Press:
      if (touch) {
        // A second press without a release: the finger just moved there.
        if (e.hasPosition) touch->position = touch->rawPosition = e.position;
      } else {
        Touch t;
        t.fingerId = e.pointerId;
        t.position = t.rawPosition = e.hasPosition ? e.position : s.mousePosition;
        t.phase = TouchPhase::Began;
        s.touches.push_back(t);
        // Pushed together with the touch, because BeginFrame pairs the two lists by index.
        s.touchFrameStart.push_back(t.position);
        touch = &s.touches.back();
        // Later fingers don't press the mouse while one holds this role.
        if (!s.primaryFinger) {
          s.primaryFinger = e.pointerId;
          // A copy that surely has a position, so the mouse goes to where the touch was placed
          // even if the event gave none.
          InputEvent at = e;
          at.position = t.position;
          at.hasPosition = true;
          PressMouse(s, 0, at);
        }
      }
      break;
    case InputEvent::Type::Move:
      if (touch && e.hasPosition) touch->position = touch->rawPosition = e.position;
      // A finger that is not down only moves the simulated mouse (hover).
      if ((!touch && !s.primaryFinger) || (s.primaryFinger && *s.primaryFinger == e.pointerId)) {
        if (e.hasPosition) s.mousePosition = e.position;
      }
      break;
    case InputEvent::Type::Release:
    case InputEvent::Type::Cancel:
      if (!touch) break;
      if (touch->phase == TouchPhase::Began) {
        // A touch shows Began for a whole frame before it ends, so readers
        // that look for the press (the UI, the gestures) never miss it.
        s.deferred.push_back(e);
        break;
      }
      if (e.hasPosition) touch->position = touch->rawPosition = e.position;
      touch->phase = e.type == InputEvent::Type::Release ? TouchPhase::Ended : TouchPhase::Canceled;
      if (s.primaryFinger && *s.primaryFinger == e.pointerId) {
        // Fingers still down aren't promoted; the next new press takes the role.
        s.primaryFinger.reset();
        InputEvent at = e;
        at.position = touch->position;
        at.hasPosition = true;
        ReleaseMouse(s, 0, at);
      }
      break;
    default:
      break;
  }
}

void Apply(InputState& s, const InputEvent& e) {
  switch (e.type) {
    case InputEvent::Type::Key: {
      int i = KeyIndex(e.key);
      if (i < 0) break;
      // Compared with the held state, so key repeat events don't count as new presses.
      if (e.down && !s.keyHeld[i]) s.keyDown[i] = true;
      if (!e.down && s.keyHeld[i]) s.keyUp[i] = true;
      s.keyHeld[i] = e.down;
      break;
    }
    case InputEvent::Type::Scroll:
      s.mousePresent = true;
      // Adds up, as several scroll events can arrive in one frame; BeginFrame sets it back to
      // zero.
      s.scroll += e.scroll;
      break;
    case InputEvent::Type::Focus:
      // Focus events carry the new focus state in the down flag.
      s.focused = e.down;
      break;
    default:
      if (e.source == InputEvent::Source::Touch) {
        ApplyTouch(s, e);
        break;
      }
      // A mouse that sends events is present, whatever was assumed at start.
      s.mousePresent = true;
      if (e.type == InputEvent::Type::Press) {
        PressMouse(s, e.button, e);
      } else if (e.type == InputEvent::Type::Release || e.type == InputEvent::Type::Cancel) {
        ReleaseMouse(s, e.button, e);
      } else if (e.hasPosition) {
        s.mousePosition = e.position;
      }
      break;
  }
}

}  // namespace

InputEvent InputEvent::Press(Vector2 position, int pointerId) {
  InputEvent e;
  e.type = Type::Press;
  e.position = position;
  e.hasPosition = true;
  e.pointerId = pointerId;
  return e;
}
// Builds on Press for the position and pointer id, then changes only the type.
InputEvent InputEvent::Move(Vector2 position, int pointerId) {
  InputEvent e = Press(position, pointerId);
  e.type = Type::Move;
  return e;
}
InputEvent InputEvent::Release(int pointerId) {
  InputEvent e;
  e.type = Type::Release;
  e.pointerId = pointerId;
  return e;
}
InputEvent InputEvent::Release(Vector2 position, int pointerId) {
  InputEvent e = Press(position, pointerId);
  e.type = Type::Release;
  return e;
}
// Builds on Press, then marks the source as mouse so that Apply doesn't take the touch path.
InputEvent InputEvent::MousePress(Vector2 position, int button) {
  InputEvent e = Press(position);
  e.source = Source::Mouse;
  e.button = button;
  return e;
}
InputEvent InputEvent::MouseMove(Vector2 position) {
  InputEvent e = Move(position);
  e.source = Source::Mouse;
  return e;
}
InputEvent InputEvent::MouseRelease(int button) {
  InputEvent e = Release();
  e.source = Source::Mouse;
  e.button = button;
  return e;
}
InputEvent InputEvent::KeyEvent(KeyCode key, bool down) {
  InputEvent e;
  e.type = Type::Key;
  e.key = key;
  e.down = down;
  return e;
}
InputEvent InputEvent::ScrollEvent(Vector2 delta) {
  InputEvent e;
  e.type = Type::Scroll;
  e.source = Source::Mouse;
  e.scroll = delta;
  return e;
}

// The range check comes first, as it guards the array access.
bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && S().mouseDown[button]; }
bool Input::GetMouseButton(int button) { return ValidButton(button) && S().mouseHeld[button]; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && S().mouseUp[button]; }
Vector3 Input::mousePosition() { return {S().mousePosition, 0.0f}; }
Vector2 Input::mouseScrollDelta() { return S().scroll; }
bool Input::mousePresent() { return S().mousePresent; }

int Input::touchCount() { return static_cast<int>(S().touches.size()); }
// The reference points into a list that BeginFrame replaces, so don't keep it across frames.
const Touch& Input::GetTouch(int index) {
  auto& touches = S().touches;
  if (index < 0 || index >= static_cast<int>(touches.size())) {
    throw std::out_of_range("Input::GetTouch: index " + std::to_string(index) + " out of range (touchCount " +
                            std::to_string(touches.size()) + ")");
  }
  return touches[static_cast<std::size_t>(index)];
}
const std::vector<Touch>& Input::touches() { return S().touches; }
bool Input::touchSupported() { return S().touchSupported; }

bool Input::GetKeyDown(KeyCode key) {
  int i = KeyIndex(key);
  // Mouse keys are answered from the mouse edges, since PressMouse records only their held state
  // among the keys.
  if (i >= static_cast<int>(KeyCode::Mouse0) && i <= static_cast<int>(KeyCode::Mouse2)) {
    return GetMouseButtonDown(i - static_cast<int>(KeyCode::Mouse0));
  }
  return i >= 0 && S().keyDown[i];
}
bool Input::GetKey(KeyCode key) {
  int i = KeyIndex(key);
  return i >= 0 && S().keyHeld[i];
}
bool Input::GetKeyUp(KeyCode key) {
  int i = KeyIndex(key);
  if (i >= static_cast<int>(KeyCode::Mouse0) && i <= static_cast<int>(KeyCode::Mouse2)) {
    return GetMouseButtonUp(i - static_cast<int>(KeyCode::Mouse0));
  }
  return i >= 0 && S().keyUp[i];
}
bool Input::anyKey() {
  auto& s = S();
  return std::any_of(s.keyHeld.begin(), s.keyHeld.end(), [](bool b) { return b; });
}
bool Input::anyKeyDown() {
  auto& s = S();
  // Checks both arrays because mouse presses don't appear in keyDown.
  return std::any_of(s.keyDown.begin(), s.keyDown.end(), [](bool b) { return b; }) ||
         std::any_of(s.mouseDown.begin(), s.mouseDown.end(), [](bool b) { return b; });
}

bool Input::applicationFocused() { return S().focused; }

void Input::Queue(const InputEvent& event) { S().queue.push_back(event); }

// Advances input by one frame. The order matters: clear old edges, settle the touches, apply
// events, then measure movement.
void Input::BeginFrame() {
  auto& s = S();
  s.mouseDown.fill(false);
  s.mouseUp.fill(false);
  s.keyDown.fill(false);
  s.keyUp.fill(false);
  s.scroll = {0, 0};
  // Touches that ended last frame leave; the rest start the frame still.
  std::vector<Touch> live;
  for (auto& t : s.touches) {
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
    // Began becomes Stationary before events are applied, which lets a held-back release get past
    // the Began check in ApplyTouch.
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {0, 0};
    live.push_back(t);
  }
  s.touches = std::move(live);
  s.touchFrameStart.clear();
  // Rebuilt from the surviving touches, so indexes match again and hold the positions before this
  // frame's events.
  for (auto& t : s.touches) s.touchFrameStart.push_back(t.position);

  // Held-back releases are older than the queue, so they go first. They are moved out because
  // Apply may add new ones to deferred.
  std::vector<InputEvent> events = std::move(s.deferred);
  s.deferred.clear();
  if (s.recorder) {
    // Sees only newly queued events, so a held-back release is recorded once, in the frame it was
    // queued for. The recorder must not call Queue, which would change the list being walked.
    for (auto& e : s.queue) s.recorder(e);
  }
  events.insert(events.end(), s.queue.begin(), s.queue.end());
  s.queue.clear();
  for (auto& e : events) Apply(s, e);

  for (std::size_t i = 0; i < s.touches.size(); ++i) {
    Touch& t = s.touches[i];
    if (t.phase == TouchPhase::Began) continue;
    // Measures the whole frame: from (10,10) through (12,10) to (15,10) gives (5,0) and Moved. A
    // finger that returns to its start stays Stationary. Ended touches get a last delta but keep
    // their phase.
    t.deltaPosition = t.position - s.touchFrameStart[i];
    if (t.phase == TouchPhase::Stationary && t.deltaPosition != Vector2(0, 0)) t.phase = TouchPhase::Moved;
  }
}

// Keeps the two device flags, which describe the platform rather than the session. Everything else
// goes, including queued events and the recorder.
void Input::Reset() {
  bool touch = S().touchSupported, mouse = S().mousePresent;
  S() = InputState{};
  S().touchSupported = touch;
  S().mousePresent = mouse;
}

void Input::SetRecorder(std::function<void(const InputEvent&)> recorder) { S().recorder = std::move(recorder); }

void Input::SetTouchSupported(bool supported) { S().touchSupported = supported; }
void Input::SetMousePresent(bool present) { S().mousePresent = present; }

// ---- key names ----

namespace {
struct NamedKey {
  const char* name;
  KeyCode key;
};
// Order matters where a key has several names: KeyCodeName returns the first, so "escape" must
// stay ahead of "esc" and "up" ahead of "uparrow".
constexpr NamedKey kNamedKeys[] = {
    {"space", KeyCode::Space},         {"escape", KeyCode::Escape},       {"esc", KeyCode::Escape},
    {"return", KeyCode::Return},       {"enter", KeyCode::Return},        {"tab", KeyCode::Tab},
    {"backspace", KeyCode::Backspace}, {"delete", KeyCode::Delete},       {"up", KeyCode::UpArrow},
    {"down", KeyCode::DownArrow},      {"left", KeyCode::LeftArrow},      {"right", KeyCode::RightArrow},
    {"uparrow", KeyCode::UpArrow},     {"downarrow", KeyCode::DownArrow}, {"leftarrow", KeyCode::LeftArrow},
    {"rightarrow", KeyCode::RightArrow}, {"insert", KeyCode::Insert},     {"home", KeyCode::Home},
    {"end", KeyCode::End},             {"pageup", KeyCode::PageUp},       {"pagedown", KeyCode::PageDown},
    {"leftshift", KeyCode::LeftShift}, {"rightshift", KeyCode::RightShift}, {"leftcontrol", KeyCode::LeftControl},
    {"rightcontrol", KeyCode::RightControl}, {"leftalt", KeyCode::LeftAlt}, {"rightalt", KeyCode::RightAlt},
    {"comma", KeyCode::Comma},         {"period", KeyCode::Period},       {"minus", KeyCode::Minus},
    {"equals", KeyCode::Equals},       {"slash", KeyCode::Slash},         {"mouse0", KeyCode::Mouse0},
    {"mouse1", KeyCode::Mouse1},       {"mouse2", KeyCode::Mouse2},
};
}  // namespace

// Ignores case and gives KeyCode::None for unknown names. Letters and digits cast straight to a
// key code, as their codes equal the lower-case character values.
KeyCode KeyCodeFromName(std::string_view name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.size() == 1) {
    char c = lower[0];
    if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(c);
    if (c >= '0' && c <= '9') return static_cast<KeyCode>(c);
  }
  // "alpha7" means the same key as "7".
  if (lower.size() == 6 && lower.rfind("alpha", 0) == 0 && lower[5] >= '0' && lower[5] <= '9') {
    return static_cast<KeyCode>(lower[5]);
  }
  // "f12" builds n = 1, then 1 * 10 + 2 = 12, and gives F1 + 11; "f0" and "f13" give None. Any
  // two- or three-character name starting with f ends here, so such a name in kNamedKeys would not
  // be reached.
  if ((lower.size() == 2 || lower.size() == 3) && lower[0] == 'f') {
    int n = 0;
    for (std::size_t i = 1; i < lower.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(lower[i]))) return KeyCode::None;
      n = n * 10 + (lower[i] - '0');
    }
    if (n >= 1 && n <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + n - 1);
    return KeyCode::None;
  }
  for (auto& k : kNamedKeys) {
    if (lower == k.name) return k.key;
  }
  return KeyCode::None;
}

// The reverse of KeyCodeFromName: a returned name converts back to the same key. Keys without a
// name give "none", which reads back as KeyCode::None.
std::string KeyCodeName(KeyCode key) {
  int i = static_cast<int>(key);
  if ((i >= 'a' && i <= 'z') || (i >= '0' && i <= '9')) return std::string(1, static_cast<char>(i));
  if (i >= static_cast<int>(KeyCode::F1) && i <= static_cast<int>(KeyCode::F12)) {
    return "f" + std::to_string(i - static_cast<int>(KeyCode::F1) + 1);
  }
  for (auto& k : kNamedKeys) {
    if (k.key == key) return k.name;
  }
  return "none";
}

}  // namespace engine
