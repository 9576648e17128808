#pragma once
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/app/AutoFinger.h"
#include "game/app/AutoSight.h"

namespace game {

/// Plays any level of any control scheme as a person could: it watches the
/// screen (the character, the goal, the solid objects), acts on what it saw a
/// reaction time ago, and plays through one finger on the touch screen, doing
/// what the control guide teaches for the level table's scheme. In strengthen
/// mode it buys the cheapest upgrade it can afford before each level. For
/// demos, the playthrough check and benchmarks.
class AutoPlayer : public engine::Behaviour {
 public:
  void Update() override;

  enum class Scheme { HoldAndDrag, Swipe, TapToDash, AimAndFire, Roll };
  /// A level not finished in this time is started again. Longer than a
  /// playthrough's try, which gives a level up first when one is running.
  static constexpr double kRestartAfterSeconds = 90;
  /// How long a character may rest where it was let go before a person tries again.
  static constexpr double kHopAgainAfterSeconds = 2.0;
  /// How long a person holds on while the character does not move at all before letting go.
  static constexpr double kLetGoWhenStuckSeconds = 1.5;

 private:
  void Shop(double now);
  void Play(const Sight& sight, double now);
  void HoldAndDrag(const Sight& sight, double now);
  void Swipe(const Sight& sight, double now);
  void TapToDash(const Sight& sight, double now);
  void AimAndFire(const Sight& sight, double now);
  void Roll(const Sight& sight, double now);
  /// At rest enough to start a gesture: still, or rocking in place for a while.
  bool Settled(const Sight& sight, double now) const;
  /// A tap: down, then up as soon as a tap has lasted.
  void Tap(double now);
  /// Starts a level afresh; a level not played before has nothing of its layout remembered.
  void NewLevel(bool changed, double now);
  /// Works the HUD's restart button; false when there is none to press.
  bool PressRestart(double now);

  AutoFinger finger_;
  SightMemory sight_;
  /// The level (pure index and game state) the finger was last used in.
  long long level_ = -1;
  int lastState_ = -1;
  bool boughtThisLevel_ = false;
  bool tapping_ = false;
  /// When the level (or its latest restart) began.
  double levelSince_ = 0;
  /// A swipe under way: its end point on the screen.
  std::optional<engine::Vector2> swipeEnd_;
  /// Where the last jump started and where it was meant to come down.
  std::optional<engine::Vector3> jumpFrom_;
  float jumpPlanned_ = 0;
  /// How much of the swipe's modelled throw the character really gets; learned jump by jump.
  float throwGain_ = 1.0f;
  /// Where the finger waits between gestures, and the last time the rolling character moved toward the goal.
  double lastProgress_ = 0;
  /// Since when the finger has held on with the character standing still (stuck by the rubber cup).
  std::optional<double> heldStillSince_;
};

}  // namespace game
