#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/framework/ManualInterfaces.h"

namespace game {

/// A goal and a failure a tester sets by hand.
class Test : public engine::Behaviour, public GameClearFlag, public GameOverFlag {
 public:
  bool clear = false;
  bool gameover = false;
  REFLECT(clear, gameover)
  bool isCompleted() const override { return clear; }
  bool isFailed() const override { return gameover; }
};

}  // namespace game
