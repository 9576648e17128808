#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/framework/ManualInterfaces.h"

namespace game {

/// A sky colour for one level table.
struct ColorSet {
  std::string version;
  engine::Color color{0, 0, 0, 1};
  REFLECT(version, color)
};

/// Gives the main camera the background colour of the level table the
/// install was assigned, so each table variant has its own sky.
class BackGroundColorController : public engine::Behaviour, public IManualStart {
 public:
  std::vector<ColorSet> colorSets;
  engine::Color targetColor{0.192f, 0.302f, 0.475f, 1};
  REFLECT(colorSets, targetColor)

  void ManualStart() override;
};

}  // namespace game
