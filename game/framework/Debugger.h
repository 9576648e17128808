#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {
class Text;
}  // namespace engine

namespace game {

/// Shows a debugging message in a UI text.
class Debugger : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> text;
  REFLECT(text)
  void WriteText(const std::string& message);
};

}  // namespace game
