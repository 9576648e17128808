#pragma once
#include <vector>

#include "engine/core/GameObject.h"

namespace game {

class BlowOffPlayer;
class EnemyAttack;
class FartCPUMover;
class FartDieBehavior;
class GlobeBox;
class JudgeIsGameOver;
class NPCDieBehavior;
class PullPlayerToTarget;
class RunAndKissPlayer;
class RunToTarget;
class Shark;
class ShootParticleWithInterval;
class ToiletGoal;

// The three containers a level designer fills. Level objects receive no engine
// frame callbacks: each container finds the objects of the kinds it knows
// under it once (inactive ones included, depth first), keeps them in typed
// lists, starts them, and drives them in a fixed order of kinds whenever the
// level root drives the container. The lists only grow; Init runs once a level.

template <class T>
using LevelObjectList = std::vector<engine::Ref<T>>;

/// Holds the level's goals: what is placed under it decides how the level is won.
class GameClearFlagsParent : public engine::Behaviour {
 public:
  engine::Ref<ToiletGoal> _toiletGoal;
  LevelObjectList<FartDieBehavior> _fartDieBehaviors;
  LevelObjectList<FartCPUMover> _fartCPUMovers;
  LevelObjectList<PullPlayerToTarget> _pullPlayerToTargets;
  LevelObjectList<RunToTarget> _runToTargets;

  void Init();
  void ManualUpdate();
  void ManualFixedUpdate();
};

/// Holds the level's failures: what is placed under it decides how the level is lost.
class GameOverFlagsParent : public engine::Behaviour {
 public:
  LevelObjectList<RunAndKissPlayer> _runAndKissPlayers;
  LevelObjectList<EnemyAttack> _enemyAttacks;
  LevelObjectList<NPCDieBehavior> _npcDieBehaviors;
  LevelObjectList<FartDieBehavior> _fartDieBehaviors;
  LevelObjectList<Shark> _sharks;
  LevelObjectList<BlowOffPlayer> _blowOffPlayers;
  LevelObjectList<FartCPUMover> _fartCPUMovers;
  LevelObjectList<ShootParticleWithInterval> _shootParticleWithIntervals;
  LevelObjectList<GlobeBox> _globeBoxes;
  /// The player's own knock-out check, driven so that it can report.
  LevelObjectList<JudgeIsGameOver> _judgeIsGameOvers;

  void Init();
  void ManualUpdate();
  void ManualFixedUpdate();
};

/// Moving level objects that neither win nor lose the level.
class Gimics : public engine::Behaviour {
 public:
  LevelObjectList<NPCDieBehavior> _npcDieBehavior;
  LevelObjectList<RunToTarget> _runToTarget;
  LevelObjectList<FartDieBehavior> _fartDieBehavior;
  LevelObjectList<FartCPUMover> _fartCPUMovers;
  LevelObjectList<GlobeBox> _globeBoxes;

  void Init();
  void ManualUpdate();
  void ManualFixedUpdate();
};

}  // namespace game
