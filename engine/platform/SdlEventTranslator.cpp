/*
 * Turns one SDL event into at most one PlatformEvent; the return value says whether there is
 * anything to dispatch. Key, button and finger codes go through small lookups, each with its own
 * marker for "no equivalent", which Translate answers with false. The finger map is the only state
 * kept between calls: a touch-down adds an entry, motion reads it and a lift removes it, so events
 * must be fed in the order SDL delivered them.
 */
#include "engine/platform/SdlEventTranslator.h"

#include <SDL2/SDL_events.h>

namespace engine {
namespace {

KeyCode FromSdlKey(SDL_Keycode k) {
  // The cast needs KeyCode to number letters and digits as SDL does, by the ASCII code of the
  // unshifted character (SDLK_a is 97).
  if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9)) return static_cast<KeyCode>(k);
  switch (k) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_COMMA: return KeyCode::Comma;
    case SDLK_PERIOD: return KeyCode::Period;
    case SDLK_MINUS: return KeyCode::Minus;
    case SDLK_EQUALS: return KeyCode::Equals;
    case SDLK_SLASH: return KeyCode::Slash;
    case SDLK_SEMICOLON: return KeyCode::Semicolon;
    case SDLK_QUOTE: return KeyCode::Quote;
    case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
    case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
    case SDLK_BACKSLASH: return KeyCode::Backslash;
    case SDLK_BACKQUOTE: return KeyCode::BackQuote;
    default: break;
  }
  // SDL's function key codes lie far outside the ASCII range but are consecutive, so the offset
  // from F1 carries over: F5 becomes KeyCode::F1 + 4. KeyCode must keep F1 to F12 consecutive too.
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  return KeyCode::None;
}

// SDL counts left, middle, right from 1, so right and middle change places here. Extra buttons
// give -1, and Translate drops them.
int FromSdlButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

}  // namespace

// Gives a known finger its index. An unknown one gets the lowest free index if create is set,
// otherwise -1. With 0 and 1 down, lifting 0 lets the next finger take 0 while the other keeps 1.
int SdlEventTranslator::FingerIndex(std::int64_t finger, bool create) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  if (!create) return -1;
  int id = 0;
  // Each pass tests one candidate against every index in use. With 0 and 2 taken, the second pass
  // finds 1 free and breaks before the increment, leaving id at 1.
  for (bool taken = true; taken; ++id) {
    taken = false;
    for (auto& [_, used] : fingers_) {
      if (used == id) taken = true;
    }
    if (!taken) break;
  }
  fingers_[finger] = id;
  return id;
}

bool SdlEventTranslator::Translate(const SDL_Event& ev, PlatformEvent& out) {
  using Type = PlatformEvent::Type;
  // The caller reuses one event for the whole queue, so fields a branch does not set must fall
  // back to their defaults instead of keeping the previous event's text or repeat flag.
  out = PlatformEvent{};
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.which == SDL_TOUCH_MOUSEID) return false;
      int button = FromSdlButton(ev.button.button);
      if (button < 0) return false;
      out.type = ev.type == SDL_MOUSEBUTTONDOWN ? Type::PointerDown : Type::PointerUp;
      out.button = button;
      out.position = {static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)};
      out.windowId = ev.button.windowID;
      return true;
    }
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return false;
      out.type = Type::PointerMove;
      out.position = {static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)};
      out.windowId = ev.motion.windowID;
      return true;
    case SDL_MOUSEWHEEL: {
      if (ev.wheel.which == SDL_TOUCH_MOUSEID) return false;
      // SDL marks the deltas as flipped under natural scrolling; a flipped y of -1 becomes 1.
      float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      out.type = Type::Scroll;
      out.scroll = {static_cast<float>(ev.wheel.x) * flip, static_cast<float>(ev.wheel.y) * flip};
      out.windowId = ev.wheel.windowID;
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
      bool down = ev.type == SDL_FINGERDOWN;
      // Only a touch-down may claim an index, so motion or a lift from a finger whose press was
      // not seen is dropped.
      int id = FingerIndex(ev.tfinger.fingerId, down);
      if (id < 0) return false;
      out.type = down ? Type::PointerDown : (ev.type == SDL_FINGERUP ? Type::PointerUp : Type::PointerMove);
      out.pointer = PlatformEvent::Pointer::Touch;
      out.pointerId = id;
      out.position = {ev.tfinger.x, ev.tfinger.y};
      // Freed only after the index was copied out, so the lift still names its finger and the next
      // touch can reuse the number.
      if (ev.type == SDL_FINGERUP) fingers_.erase(ev.tfinger.fingerId);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      KeyCode key = FromSdlKey(ev.key.keysym.sym);
      if (key == KeyCode::None) return false;
      out.type = ev.type == SDL_KEYDOWN ? Type::KeyDown : Type::KeyUp;
      out.key = key;
      out.repeat = ev.key.repeat != 0;
      out.windowId = ev.key.windowID;
      return true;
    }
    case SDL_TEXTINPUT:
      out.type = Type::Text;
      out.text = ev.text.text;
      out.windowId = ev.text.windowID;
      return true;
    case SDL_WINDOWEVENT:
      out.windowId = ev.window.windowID;
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.type = Type::FocusGained; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.type = Type::FocusLost; return true;
        case SDL_WINDOWEVENT_CLOSE: out.type = Type::Quit; return true;
        // Sent for every change of size, whoever made it (RESIZED only for the user's).
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          out.type = Type::Resized;
          out.width = ev.window.data1;
          out.height = ev.window.data2;
          return true;
        default: return false;
      }
    case SDL_QUIT: out.type = Type::Quit; return true;
    case SDL_APP_DIDENTERBACKGROUND: out.type = Type::EnterBackground; return true;
    case SDL_APP_DIDENTERFOREGROUND: out.type = Type::EnterForeground; return true;
    case SDL_APP_LOWMEMORY: out.type = Type::LowMemory; return true;
    default: return false;
  }
}

}  // namespace engine
