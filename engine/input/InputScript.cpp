#include "engine/input/InputScript.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

using nlohmann::json;

bool ReadNumber(const json& item, const char* name, float& out) {
  auto it = item.find(name);
  if (it == item.end() || !it->is_number()) return false;
  out = it->get<float>();
  return true;
}

}  // namespace

InputScript InputScript::Parse(const std::string& text, std::vector<std::string>& errors) {
  InputScript script;
  json root;
  try {
    root = json::parse(text);
  } catch (const std::exception& e) {
    errors.push_back(std::string("not JSON: ") + e.what());
    return script;
  }
  if (!root.is_array()) {
    errors.push_back("expected a list of events");
    return script;
  }
  for (std::size_t i = 0; i < root.size(); ++i) {
    const json& item = root[i];
    auto fail = [&](const std::string& why) { errors.push_back("event " + std::to_string(i) + ": " + why); };
    if (!item.is_object()) {
      fail("expected an object");
      continue;
    }
    auto frameIt = item.find("frame");
    if (frameIt == item.end() || !frameIt->is_number_integer() || frameIt->get<long long>() < 0) {
      fail("needs a \"frame\" (a whole number, 0 or more)");
      continue;
    }
    auto typeIt = item.find("type");
    if (typeIt == item.end() || !typeIt->is_string()) {
      fail("needs a \"type\"");
      continue;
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
      continue;
    }

    bool pointer = e.type == InputEvent::Type::Press || e.type == InputEvent::Type::Move ||
                   e.type == InputEvent::Type::Release || e.type == InputEvent::Type::Cancel;
    if (pointer) {
      float x = 0, y = 0;
      bool hasX = ReadNumber(item, "x", x), hasY = ReadNumber(item, "y", y);
      if (hasX != hasY) {
        fail("needs both \"x\" and \"y\" or neither");
        continue;
      }
      if (!hasX && e.type != InputEvent::Type::Release && e.type != InputEvent::Type::Cancel) {
        fail("a " + type + " needs \"x\" and \"y\"");
        continue;
      }
      e.hasPosition = hasX;
      e.position = {x, y};
      if (auto id = item.find("id"); id != item.end()) {
        if (!id->is_number_integer()) {
          fail("\"id\" must be a whole number");
          continue;
        }
        e.pointerId = id->get<int>();
      }
      std::string source = item.value("source", std::string());
      if (auto button = item.find("button"); button != item.end()) {
        if (!button->is_number_integer() || button->get<int>() < 0 || button->get<int>() > 2) {
          fail("\"button\" must be 0, 1 or 2");
          continue;
        }
        e.button = button->get<int>();
        if (source.empty()) source = "mouse";
      }
      if (source == "mouse") e.source = InputEvent::Source::Mouse;
      else if (source.empty() || source == "touch") e.source = InputEvent::Source::Touch;
      else {
        fail("unknown source \"" + source + "\" (touch or mouse)");
        continue;
      }
    } else if (e.type == InputEvent::Type::Key) {
      auto key = item.find("key");
      if (key == item.end() || !key->is_string()) {
        fail("a key event needs a \"key\" name");
        continue;
      }
      e.key = KeyCodeFromName(key->get<std::string>());
      if (e.key == KeyCode::None) {
        fail("unknown key \"" + key->get<std::string>() + "\"");
        continue;
      }
      auto down = item.find("down");
      if (down == item.end() || !down->is_boolean()) {
        fail("a key event needs \"down\": true or false");
        continue;
      }
      e.down = down->get<bool>();
    } else if (e.type == InputEvent::Type::Scroll) {
      e.source = InputEvent::Source::Mouse;
      ReadNumber(item, "dx", e.scroll.x);
      ReadNumber(item, "dy", e.scroll.y);
    } else {
      e.down = item.value("down", true);
    }
    script.entries_.push_back({frameIt->get<long long>(), e});
  }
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
  std::vector<std::string> local;
  InputScript script = Parse(text.str(), local);
  for (auto& e : local) errors.push_back(file.string() + ": " + e);
  return script;
}

namespace {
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
}  // namespace

std::string InputScript::Write(const std::vector<Entry>& entries) {
  std::string out = "[";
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
        if (e.hasPosition) {
          item["x"] = e.position.x;
          item["y"] = e.position.y;
        }
        if (e.source == InputEvent::Source::Mouse) {
          item["source"] = "mouse";
          item["button"] = e.button;
        } else if (e.pointerId != 0) {
          item["id"] = e.pointerId;
        }
        break;
    }
    out += (i == 0 ? "\n  " : ",\n  ") + item.dump();
  }
  out += entries.empty() ? "]\n" : "\n]\n";
  return out;
}

void InputScript::QueueDue(long long frame) {
  while (next_ < entries_.size() && entries_[next_].frame <= frame) {
    Input::Queue(entries_[next_].event);
    ++next_;
  }
}

}  // namespace engine
