/*
 * Finds the level objects under each of three containers and passes the manual start, update and
 * fixed update calls on to them. Init first gathers every kind into its list, then starts the
 * particle generators, then the other kinds that need a start. After that the two update methods
 * walk the lists in a fixed order. The small templates at the top do the gathering and the guarded
 * calls, so a container's methods are mostly lists of kinds in the order they run.
 */
#include "game/content/LevelObjectContainer.h"

#include "engine/core/ErrorBoundary.h"
#include "engine/core/TypeRegistry.h"
#include "game/content/BlowOffPlayer.h"
#include "game/content/EnemyAttack.h"
#include "game/content/FartCPUMover.h"
#include "game/content/FartDieBehavior.h"
#include "game/content/GlobeBox.h"
#include "game/content/Goals.h"
#include "game/content/NPCDieBehavior.h"
#include "game/content/ParticleGenerator.h"
#include "game/content/PullPlayerToTarget.h"
#include "game/content/RunAndKissPlayer.h"
#include "game/content/RunToTarget.h"
#include "game/content/Shark.h"
#include "game/content/ShootParticleWithInterval.h"
#include "game/content/ToiletGoal.h"

namespace game {

REGISTER_COMPONENT(GameClearFlagsParent)
REGISTER_COMPONENT(GameOverFlagsParent)
REGISTER_COMPONENT(Gimics)

namespace {

// Appends without clearing or looking for duplicates. Gathering the same container twice would
// list an object twice, and it would then be driven twice per frame.
template <class T>
void Gather(const engine::Component& container, LevelObjectList<T>& list) {
  for (T* found : container.GetComponentsInChildren<T>(true)) list.emplace_back(found);
}

// Each call behind its own boundary, so one broken object stops neither the
// others nor the frame.
template <class T, class Call>
void Each(LevelObjectList<T>& list, const char* what, Call call) {
  // The call must not add to the list being walked, because a growing vector invalidates this
  // loop's iterators. References that yield null are skipped.
  for (auto& ref : list) {
    if (T* object = ref.Get()) engine::Guarded(object, what, [&] { call(*object); });
  }
}

template <class T>
void StartAll(LevelObjectList<T>& list) {
  Each(list, "ManualStart", [](T& o) { o.ManualStart(); });
}
template <class T>
void UpdateAll(LevelObjectList<T>& list) {
  Each(list, "ManualUpdate", [](T& o) { o.ManualUpdate(); });
}
template <class T>
void FixedUpdateAll(LevelObjectList<T>& list) {
  Each(list, "ManualFixedUpdate", [](T& o) { o.ManualFixedUpdate(); });
}
void Move(LevelObjectList<RunToTarget>& list) {
  Each(list, "Move", [](RunToTarget& o) { o.Move(); });
}

// Effects are made and handed over at start; the generators are not kept.
void StartParticleGenerators(const engine::Component& container) {
  // A local list is enough because generators get a start call and no updates.
  LevelObjectList<ParticleGenerator> generators;
  Gather(container, generators);
  StartAll(generators);
}

}  // namespace

void GameClearFlagsParent::Init() {
  // Only one toilet goal is taken, the first one the search returns, so a second one under the
  // container would not be driven.
  _toiletGoal = GetComponentInChildren<ToiletGoal>(true);
  Gather(*this, _fartDieBehaviors);
  Gather(*this, _fartCPUMovers);
  Gather(*this, _pullPlayerToTargets);
  Gather(*this, _runToTargets);
  // Generators start ahead of the other kinds, so that effects they hand over are in place when
  // those objects start.
  StartParticleGenerators(*this);
  if (ToiletGoal* toilet = _toiletGoal.Get()) engine::Guarded(toilet, "ManualStart", [&] { toilet->ManualStart(); });
  StartAll(_fartDieBehaviors);
  StartAll(_fartCPUMovers);
}

void GameClearFlagsParent::ManualUpdate() {
  if (ToiletGoal* toilet = _toiletGoal.Get()) {
    // The check runs before the lid call, so OpenLid sees this frame's result. Each has its own
    // guard, so a failure in one does not skip the other.
    engine::Guarded(toilet, "JudgeCanOpen", [&] { toilet->JudgeCanOpen(); });
    engine::Guarded(toilet, "OpenLid", [&] { toilet->OpenLid(); });
  }
  UpdateAll(_fartDieBehaviors);
  UpdateAll(_fartCPUMovers);
  // These objects get Move from the fixed update as well, so Move is called at both rates.
  Move(_runToTargets);
}

void GameClearFlagsParent::ManualFixedUpdate() {
  FixedUpdateAll(_fartCPUMovers);
  // The pull objects are driven only here; they have no start call and no part in the frame
  // update.
  FixedUpdateAll(_pullPlayerToTargets);
  Move(_runToTargets);
}

// All gathering is done before the first start, so objects that a start call creates under this
// container do not enter the lists.
void GameOverFlagsParent::Init() {
  Gather(*this, _runAndKissPlayers);
  Gather(*this, _enemyAttacks);
  Gather(*this, _npcDieBehaviors);
  Gather(*this, _fartDieBehaviors);
  Gather(*this, _sharks);
  Gather(*this, _blowOffPlayers);
  Gather(*this, _fartCPUMovers);
  Gather(*this, _shootParticleWithIntervals);
  Gather(*this, _globeBoxes);
  Gather(*this, _judgeIsGameOvers);
  StartParticleGenerators(*this);
  StartAll(_runAndKissPlayers);
  StartAll(_enemyAttacks);
  StartAll(_npcDieBehaviors);
  StartAll(_fartDieBehaviors);
  StartAll(_sharks);
  StartAll(_blowOffPlayers);
  StartAll(_fartCPUMovers);
  StartAll(_shootParticleWithIntervals);
  StartAll(_globeBoxes);
  StartAll(_judgeIsGameOvers);
}

// Bystanders, sharks and blow-off objects are left out: the first and last get only a start call,
// and sharks run in the fixed update. A new kind must be added to Init and to each update it
// needs.
void GameOverFlagsParent::ManualUpdate() {
  UpdateAll(_runAndKissPlayers);
  UpdateAll(_enemyAttacks);
  UpdateAll(_fartDieBehaviors);
  UpdateAll(_fartCPUMovers);
  UpdateAll(_shootParticleWithIntervals);
  UpdateAll(_globeBoxes);
  UpdateAll(_judgeIsGameOvers);
}

void GameOverFlagsParent::ManualFixedUpdate() {
  FixedUpdateAll(_runAndKissPlayers);
  FixedUpdateAll(_fartCPUMovers);
  FixedUpdateAll(_sharks);
}

void Gimics::Init() {
  Gather(*this, _npcDieBehavior);
  Gather(*this, _runToTarget);
  Gather(*this, _fartDieBehavior);
  Gather(*this, _fartCPUMovers);
  Gather(*this, _globeBoxes);
  StartParticleGenerators(*this);
  StartAll(_npcDieBehavior);
  StartAll(_fartDieBehavior);
  StartAll(_fartCPUMovers);
  StartAll(_globeBoxes);
}

// Bystanders are started in Init but have no update here, as they act only when something knocks
// them out.
void Gimics::ManualUpdate() {
  UpdateAll(_fartDieBehavior);
  Move(_runToTarget);
  UpdateAll(_fartCPUMovers);
  UpdateAll(_globeBoxes);
}

void Gimics::ManualFixedUpdate() {
  FixedUpdateAll(_fartCPUMovers);
  Move(_runToTarget);
}

}  // namespace game
