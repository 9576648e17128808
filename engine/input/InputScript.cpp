/*
 * Reads timed input scripts from JSON, writes them back, and feeds their events to Input as their
 * frames come due. Parse settles the position space from the top of the text first, then checks
 * the events one by one, so a bad event costs only itself while a bad header costs the whole
 * script. What survives is sorted by frame, and QueueDue walks that list with a cursor that only
 * moves forward. Positions stay in the script's own space until they are queued, because the
 * render resolution may change during a run.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/platform/Screen.h"

namespace engine {
namespace {

using nlohmann::json;

// Leaves `out` untouched when the member is missing or no number, so the caller's starting value
// serves as the default.
bool ReadNumber(const json& item, const char* name, float& out) {
  auto it = item.find(name);
  if (it == item.end() || !it->is_number()) return false;
  out = it->get<float>();
  return true;
}

enum class Kind { Integer, Number, String, Boolean };

/// The members an event may carry and the JSON kind each must have.
struct Member {
  const char* name;
  Kind kind;
};
// A member with a name outside this table is not checked and is passed over without an error. A
// new member needs a row here, or a value of the wrong kind reaches the readers below.
constexpr Member kMembers[] = {{"frame", Kind::Integer}, {"type", Kind::String}, {"x", Kind::Number},
                               {"y", Kind::Number},      {"id", Kind::Integer},  {"button", Kind::Integer},
                               {"source", Kind::String}, {"key", Kind::String},  {"down", Kind::Boolean},
                               {"dx", Kind::Number},     {"dy", Kind::Number}};

bool IsKind(const json& value, Kind kind) {
  switch (kind) {
    // Goes by how the number is written: 3 passes, 3.0 is a floating-point value and does not.
    // Number below takes both.
    case Kind::Integer: return value.is_number_integer();
    case Kind::Number: return value.is_number();
    case Kind::String: return value.is_string();
    case Kind::Boolean: return value.is_boolean();
  }
  return false;
}

const char* KindText(Kind kind) {
  switch (kind) {
    case Kind::Integer: return "a whole number";
    case Kind::Number: return "a number";
    case Kind::String: return "a text";
    case Kind::Boolean: return "true or false";
  }
  return "?";
}

/// The first member of a known name whose value is of the wrong kind, as an error text; empty when all are right.
std::string WrongMember(const json& item) {
  for (const Member& m : kMembers) {
    auto it = item.find(m.name);
    // Missing members pass here; whether one is required depends on the event type and is decided
    // by the readers below.
    if (it != item.end() && !IsKind(*it, m.kind)) {
      return std::string("\"") + m.name + "\" must be " + KindText(m.kind) + ", not " + it->type_name();
    }
  }
  return {};
}

/// The position space named at the top of a script; false (and `error` set) when it is not one.
bool ReadPositions(const json& root, InputScript::Positions& out, std::string& error) {
  using Space = InputScript::Positions::Space;
  auto it = root.find("positions");
  if (it == root.end() || !it->is_string()) {
    error = "needs \"positions\": \"screen\", \"normalized\" or \"render\"";
    return false;
  }
  const std::string name = it->get<std::string>();
  if (name == "screen") out.space = Space::Screen;
  else if (name == "normalized") out.space = Space::Normalized;
  else if (name == "render") out.space = Space::Render;
  else {
    error = "unknown \"positions\": \"" + name + "\" (screen, normalized or render)";
    return false;
  }
  // The size is optional, but once given it must be valid, whichever space was named. Without it
  // width and height stay 0, which ToRender and FromRender take as the running screen.
  if (auto screen = root.find("screen"); screen != root.end()) {
    auto side = [&](const char* member, int& value) {
      if (!screen->is_object()) return false;
      auto v = screen->find(member);
      // Compared as long long before the narrowing to int, so a huge value is refused instead of
      // wrapping into range. Sizes from 1 to 100000 pass, which also keeps a zero out of the
      // divisions in ToRender.
      if (v == screen->end() || !v->is_number_integer() || v->get<long long>() <= 0 || v->get<long long>() > 100000) {
        return false;
      }
      value = v->get<int>();
      return true;
    };
    if (!side("width", out.width) || !side("height", out.height)) {
      error = "\"screen\" must be {\"width\": W, \"height\": H} in whole pixels";
      return false;
    }
  }
  return true;
}

using Fail = std::function<void(const std::string&)>;

/// A press, move, release or cancel: its position, pointer and source.
bool ReadPointer(const json& item, const std::string& type, InputEvent& e, const Fail& fail) {
  float x = 0, y = 0;
  bool hasX = ReadNumber(item, "x", x), hasY = ReadNumber(item, "y", y);
  if (hasX != hasY) {
    fail("needs both \"x\" and \"y\" or neither");
    return false;
  }
  // A finger can lift or be cancelled without saying where, so only press and move insist on a
  // position.
  if (!hasX && e.type != InputEvent::Type::Release && e.type != InputEvent::Type::Cancel) {
    fail("a " + type + " needs \"x\" and \"y\"");
    return false;
  }
  // A number such as 1e39 fits JSON's double but overflows a float to infinity. With no position
  // given, x and y are still 0 and pass.
  if (!std::isfinite(x) || !std::isfinite(y)) {
    fail("\"x\" and \"y\" must be finite");
    return false;
  }
  e.hasPosition = hasX;
  e.position = {x, y};
  if (auto id = item.find("id"); id != item.end()) e.pointerId = id->get<int>();
  std::string source = item.value("source", std::string());
  if (auto button = item.find("button"); button != item.end()) {
    if (button->get<long long>() < 0 || button->get<long long>() > 2) {
      fail("\"button\" must be 0, 1 or 2");
      return false;
    }
    e.button = button->get<int>();
    // A button alone implies the mouse. An explicit source wins: with "source": "touch" the event
    // stays a touch even if it names a button.
    if (source.empty()) source = "mouse";
  }
  if (source == "mouse") e.source = InputEvent::Source::Mouse;
  else if (source.empty() || source == "touch") e.source = InputEvent::Source::Touch;
  else {
    fail("unknown source \"" + source + "\" (touch or mouse)");
    return false;
  }
  return true;
}

bool ReadKey(const json& item, InputEvent& e, const Fail& fail) {
  auto key = item.find("key");
  if (key == item.end()) {
    fail("a key event needs a \"key\" name");
    return false;
  }
  e.key = KeyCodeFromName(key->get<std::string>());
  // None doubles as the lookup's "not found" answer, so a script cannot send that key itself.
  if (e.key == KeyCode::None) {
    fail("unknown key \"" + key->get<std::string>() + "\"");
    return false;
  }
  // Unlike for focus events, "down" has no default here: a press and a release differ in nothing
  // else.
  auto down = item.find("down");
  if (down == item.end()) {
    fail("a key event needs \"down\": true or false");
    return false;
  }
  e.down = down->get<bool>();
  return true;
}

bool ReadScroll(const json& item, InputEvent& e, const Fail& fail) {
  e.source = InputEvent::Source::Mouse;
  // A missing axis keeps the event's initial 0, so {"dy": -1} scrolls vertically only and an event
  // with neither is a valid scroll by nothing.
  ReadNumber(item, "dx", e.scroll.x);
  ReadNumber(item, "dy", e.scroll.y);
  if (!std::isfinite(e.scroll.x) || !std::isfinite(e.scroll.y)) {
    fail("\"dx\" and \"dy\" must be finite");
    return false;
  }
  return true;
}

/// One event from its members, whose kinds are already checked; nothing (and `fail` called) when it is faulty.
std::optional<InputEvent> ParseEvent(const json& item, const Fail& fail) {
  auto typeIt = item.find("type");
  if (typeIt == item.end()) {
    fail("needs a \"type\"");
    return std::nullopt;
  }
  std::string type = typeIt->get<std::string>();
  InputEvent e;
  if (type == "press") e.type = InputEvent::Type::Press;
  else if (type == "move") e.type = InputEvent::Type::Move;
  else if (type == "release") e.type = InputEvent::Type::Release;
  else if (type == "cancel") e.type = InputEvent::Type::Cancel;
  else if (type == "key") e.type = InputEvent::Type::Key;
  else if (type == "scroll") e.type = InputEvent::Type::Scroll;
  else if (type == "focus") e.type = InputEvent::Type::Focus;
  else {
    fail("unknown type \"" + type + "\"");
    return std::nullopt;
  }
  // Each reader has already called `fail` when it returns false, so nothing more is reported
  // below.
  bool read = true;
  switch (e.type) {
    case InputEvent::Type::Press:
    case InputEvent::Type::Move:
    case InputEvent::Type::Release:
    case InputEvent::Type::Cancel: read = ReadPointer(item, type, e, fail); break;
    case InputEvent::Type::Key: read = ReadKey(item, e, fail); break;
    case InputEvent::Type::Scroll: read = ReadScroll(item, e, fail); break;
    case InputEvent::Type::Focus: e.down = item.value("down", true); break;
  }
  if (!read) return std::nullopt;
  return e;
}

}  // namespace

// Stores the size in numbers rather than 0, so a script written with it can still be scaled on a
// screen of another size.
InputScript::Positions InputScript::Positions::CurrentScreen() {
  return {Space::Screen, Screen::nativeWidth(), Screen::nativeHeight()};
}

// Each axis is scaled on its own. With a script screen 1080 wide and a render width of 720, x =
// 540 becomes 540 * 720 / 1080 = 360; the normalized x = 0.5 gives the same 360. The render size
// is read at every call, so the result holds only until the resolution changes.
Vector2 InputScript::Positions::ToRender(Vector2 p) const {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  switch (space) {
    case Space::Render: return p;
    case Space::Normalized: return {p.x * w, p.y * h};
    case Space::Screen: {
      const float fromW = static_cast<float>(width > 0 ? width : Screen::nativeWidth());
      const float fromH = static_cast<float>(height > 0 ? height : Screen::nativeHeight());
      return {p.x * w / fromW, p.y * h / fromH};
    }
  }
  return p;
}

// The inverse of ToRender while both sizes stay the same: at render width 720 and screen width
// 1080, x = 360 gives 360 * 1080 / 720 = 540, or 0.5 when normalized.
Vector2 InputScript::Positions::FromRender(Vector2 p) const {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  switch (space) {
    case Space::Render: return p;
    case Space::Normalized: return {p.x / w, p.y / h};
    case Space::Screen: {
      const float toW = static_cast<float>(width > 0 ? width : Screen::nativeWidth());
      const float toH = static_cast<float>(height > 0 ? height : Screen::nativeHeight());
      return {p.x * toW / w, p.y * toH / h};
    }
  }
  return p;
}

InputScript InputScript::Parse(const std::string& text, std::vector<std::string>& errors) {
  InputScript script;
  json root;
  try {
    root = json::parse(text);
  } catch (const std::exception& e) {
    errors.push_back(std::string("not JSON: ") + e.what());
    return script;
  }
  // Points into `root`, which must therefore outlive the loop. For a bare list the positions keep
  // their default space, Render.
  const json* events = &root;
  if (root.is_object()) {
    std::string error;
    if (!ReadPositions(root, script.positions_, error)) {
      errors.push_back(error);
      return script;
    }
    auto it = root.find("events");
    if (it == root.end() || !it->is_array()) {
      errors.push_back("needs \"events\": a list of events");
      return script;
    }
    events = &*it;
  } else if (!root.is_array()) {
    errors.push_back("expected a list of events");
    return script;
  }
  for (std::size_t i = 0; i < events->size(); ++i) {
    const json& item = (*events)[i];
    std::string where = "event " + std::to_string(i);
    // Holds `where` by reference, so messages sent after the frame is known carry it too: "event
    // 2: ..." becomes "event 2 (frame 30): ...".
    auto fail = [&](const std::string& why) { errors.push_back(where + ": " + why); };
    if (!item.is_object()) {
      fail("expected an object");
      continue;
    }
    auto frameIt = item.find("frame");
    if (frameIt == item.end() || !frameIt->is_number_integer() || frameIt->get<long long>() < 0) {
      fail("needs a \"frame\" (a whole number, 0 or more)");
      continue;
    }
    where += " (frame " + std::to_string(frameIt->get<long long>()) + ")";
    // Must come before ParseEvent, whose readers convert members without looking at their kind
    // first.
    if (std::string wrong = WrongMember(item); !wrong.empty()) {
      fail(wrong);
      continue;
    }
    // The kinds are checked above; whatever the JSON library still objects to
    // costs this event only, never the run.
    try {
      if (auto e = ParseEvent(item, fail)) script.entries_.push_back({frameIt->get<long long>(), *e});
    } catch (const json::exception& e) {
      fail(e.what());
    }
  }
  // The stable sort keeps file order within a frame, so a press and a release both at frame 10
  // stay in that order. QueueDue and lastFrame rely on the sorting.
  std::stable_sort(script.entries_.begin(), script.entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.frame < b.frame; });
  return script;
}

InputScript InputScript::Load(const std::filesystem::path& file, std::vector<std::string>& errors) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    errors.push_back("cannot read " + file.string());
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  // Collected apart from `errors`, so the file name is put only before this file's messages and
  // not before those the caller already had.
  std::vector<std::string> local;
  InputScript script = Parse(text.str(), local);
  for (auto& e : local) errors.push_back(file.string() + ": " + e);
  return script;
}

namespace {
// These names must match the ones ParseEvent accepts, or a written script no longer reads back.
const char* TypeName(InputEvent::Type t) {
  switch (t) {
    case InputEvent::Type::Press: return "press";
    case InputEvent::Type::Move: return "move";
    case InputEvent::Type::Release: return "release";
    case InputEvent::Type::Cancel: return "cancel";
    case InputEvent::Type::Key: return "key";
    case InputEvent::Type::Scroll: return "scroll";
    case InputEvent::Type::Focus: return "focus";
  }
  return "press";
}

const char* SpaceName(InputScript::Positions::Space space) {
  switch (space) {
    case InputScript::Positions::Space::Screen: return "screen";
    case InputScript::Positions::Space::Normalized: return "normalized";
    case InputScript::Positions::Space::Render: return "render";
  }
  return "render";
}

}  // namespace

std::string InputScript::Write(const std::vector<Entry>& entries, const Positions& positions) {
  // Hundredths of a pixel, millionths of the screen: finer than a finger, and
  // a file a person can read.
  const double step = positions.space == Positions::Space::Normalized ? 1e6 : 100.0;
  // Works in double, since a float has too few digits for the scaled value. In pixels 540.126
  // becomes 54012.6, then 54013, then 540.13.
  auto rounded = [step](float v) { return std::round(static_cast<double>(v) * step) / step; };
  nlohmann::ordered_json head;
  head["positions"] = SpaceName(positions.space);
  if (positions.space == Positions::Space::Screen && positions.width > 0 && positions.height > 0) {
    head["screen"] = {{"width", positions.width}, {"height", positions.height}};
  }
  std::string out = head.dump();
  // The header {"positions":"render"} becomes {"positions":"render" and the text added next
  // continues it. Building the list by hand is what puts each event on a line of its own.
  out.pop_back();  // the closing brace: the events follow inside the same object
  out += ",\"events\": [";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const InputEvent& e = entries[i].event;
    nlohmann::ordered_json item;
    item["frame"] = entries[i].frame;
    item["type"] = TypeName(e.type);
    switch (e.type) {
      case InputEvent::Type::Key:
        item["key"] = KeyCodeName(e.key);
        item["down"] = e.down;
        break;
      case InputEvent::Type::Scroll:
        item["dx"] = e.scroll.x;
        item["dy"] = e.scroll.y;
        break;
      case InputEvent::Type::Focus:
        item["down"] = e.down;
        break;
      default:
        // A release without a position is written without x and y, so it reads back as one without
        // a position rather than one at 0, 0.
        if (e.hasPosition) {
          item["x"] = rounded(e.position.x);
          item["y"] = rounded(e.position.y);
        }
        if (e.source == InputEvent::Source::Mouse) {
          item["source"] = "mouse";
          item["button"] = e.button;
        } else if (e.pointerId != 0) {
          // Finger 0 is what Parse assumes when "id" is missing, so it is left out.
          item["id"] = e.pointerId;
        }
        break;
    }
    out += (i == 0 ? "\n  " : ",\n  ") + item.dump();
  }
  out += entries.empty() ? "]}\n" : "\n]}\n";
  return out;
}

// Takes events up to and including `frame`, so none is lost when frames are skipped: a call for 10
// after one for 7 queues those of 8, 9 and 10. An event at frame 0 goes out with the first call.
void InputScript::QueueDue(long long frame) {
  while (next_ < entries_.size() && entries_[next_].frame <= frame) {
    // A copy, so the entry keeps its position in the script's space and entries() still shows what
    // was read.
    InputEvent e = entries_[next_].event;
    if (e.hasPosition) e.position = positions_.ToRender(e.position);
    Input::Queue(e);
    ++next_;
  }
}

}  // namespace engine
