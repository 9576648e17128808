#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Template.h"

namespace game {

/// Editing aid: assembles a hanging chain of jointed links under itself.
class ChainMaker : public engine::Behaviour {
 public:
  engine::TemplateRef chainPrefab;
  int chainCount = 5;
  REFLECT(chainPrefab, chainCount)

  void MakeChain();
};

}  // namespace game
