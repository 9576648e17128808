#pragma once
#include <deque>
#include <optional>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/StructureStamp.h"
#include "game/player/PlayerMain.h"

namespace engine {
class Collider;
}

namespace game {

class LevelPrefab;

/// What a person sees of the level in one frame: the character, the goal and
/// the solid objects in view, taken through the camera's projection. Facing
/// directions are what the character's pose shows on screen.
struct Sight {
  double time = 0;
  engine::Vector3 player{0.0f};
  engine::Vector3 velocity{0.0f};
  /// No vertical motion for a moment.
  bool steady = false;
  /// The head no higher than the spine: the character lies on the ground.
  bool lying = false;
  PlayerMain::PlayerState state = PlayerMain::PlayerState::Wait;
  /// The goal in view, or where it was last seen in this level.
  std::optional<engine::Vector3> goal;
  /// Right axes of the lowest upper body, the spine and the head.
  engine::Vector3 lowerRight{1, 0, 0}, spineRight{1, 0, 0}, headRight{1, 0, 0};
  /// Solid level objects in view, in world bounds.
  std::vector<engine::Bounds> solids;
  /// What ends the level on touch (spikes, hazards) in view.
  std::vector<engine::Bounds> dangers;

  /// Whether coming down at x lands on or beside something that ends the level.
  bool Dangerous(float x) const;
  /// The lowest bottom of what ends the level overhead, if anything does.
  std::optional<float> DangerAbove() const;
  /// Screen pixels per world unit at the character's depth.
  float pixelsPerUnit = 40.0f;

  /// Where the level's own centre is: before the goal shows, a player heads across the level.
  engine::Vector3 levelCentre{0.0f};

  /// On the ground (or lying still) and free to start a gesture.
  bool resting() const;
  /// The goal, or before it shows a point across the level at the character's height.
  engine::Vector3 target() const;
  /// The solids between the character and the goal that stand in the way.
  std::vector<engine::Bounds> between() const;
  /// The highest top of a solid that stands between the character and the goal.
  std::optional<float> highestBetween() const;
  /// How far ahead, toward the goal, the nearest such solid begins.
  std::optional<float> nearestFaceBetween() const;
  /// That nearest solid.
  std::optional<engine::Bounds> nearestBetween() const;
};

/// Looks at the level each frame and hands out what was seen a reaction time
/// ago: decisions are never made on a fresher picture than a person has.
class SightMemory {
 public:
  /// From seeing to acting.
  static constexpr double kReactionSeconds = 0.18;

  /// Takes this frame's picture; nothing when no character is in play.
  void Look(double now);
  /// The newest picture that is at least a reaction time old.
  const Sight* Recalled(double now) const;
  /// Forgets the pictures; a new level also forgets where its goal was (a
  /// retry of the same level remembers it, as a person would).
  void Clear(bool newLevel);

 private:
  /// The active colliders of the level, found again only when the hierarchy
  /// changes or another level plays.
  const std::vector<engine::Ref<engine::Collider>>& LevelColliders(LevelPrefab& level);

  std::deque<Sight> seen_;
  std::optional<engine::Vector3> lastGoal_;
  engine::StructureStamp collidersLookup_;
  engine::ObjectId collidersLevel_{};
  std::vector<engine::Ref<engine::Collider>> levelColliders_;
};

}  // namespace game
