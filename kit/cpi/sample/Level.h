#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace CpiSample {

class Main;
class Player;

/// One level of the sample app, driven by Main. The sample's steps leave the
/// play to the game: a game derives its levels from this and ends them with
/// ForceClear (won) or EndLevel(false) (lost, the level is played again).
class Level : public engine::Behaviour {
 public:
  bool End() const { return end_; }
  bool Cleared() const { return cleared_; }
  /// The player found among the level's children at the start.
  ::CpiSample::Player* Player() const;
  engine::Ref<Main> main;

  virtual void ManualStart(Main& main);
  /// `pointer` is the latest pointer position in normalised screen units.
  virtual void ManualFixedUpdate(float deltaTime, bool pointerDown, engine::Vector2 pointer);
  virtual void ManualUpdate(float deltaTime);
  void ForceClear() { EndLevel(true); }

 protected:
  void EndLevel(bool cleared) {
    end_ = true;
    cleared_ = cleared;
  }

 private:
  engine::Ref<::CpiSample::Player> player_;
  bool end_ = false;
  bool cleared_ = false;
};

}  // namespace CpiSample
