/*
 * Checks level tables without playing them: each table is read, each level it names is built in
 * the given scene, examined and destroyed again. Findings are gathered in one result instead of
 * stopping the run, so a single pass reports as much as it can. A step is skipped only when what
 * it needs is missing, such as a table that cannot be loaded or a level without a root.
 * ReportLevelCheck then prints the result and turns it into the exit code.
 */
#include "game/app/LevelCheck.h"

#include <fmt/format.h>

#include <cstdio>
#include <functional>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "game/content/Goals.h"
#include "game/content/LevelObjectContainer.h"
#include "game/content/ToiletGoal.h"
#include "game/framework/LevelPrefab.h"
#include "game/framework/LevelTable.h"
#include "game/framework/PlayerOutOfFieldDetector.h"
#include "game/framework/StageColliderSetter.h"
#include "game/player/PlayerMain.h"
#include "engine/physics/Collider.h"

namespace game {

namespace {

constexpr const char* kTables = "LevelTables";

// An axis-aligned box whose faces belong to it: a point exactly on a wall's inner face counts as
// inside.
struct Box {
  engine::Vector3 min, max;
  bool Contains(const engine::Vector3& p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
};

/// The inside of the stage's walls, as the level will have them at its start.
bool StageInside(StageColliderSetter& stage, float addHeight, Box& box) {
  if (!stage.ground || !stage.roof || !stage.left || !stage.right || !stage.front || !stage.back) return false;
  // Between the inner faces of two opposite walls along one axis.
  auto between = [](engine::Transform& a, engine::Transform& b, int axis, float& lo, float& hi) {
    // Ordered by position, not by name, so a stage whose left and right walls are swapped still
    // gives a proper range.
    engine::Transform* low = &a;
    engine::Transform* high = &b;
    if (low->position()[axis] > high->position()[axis]) std::swap(low, high);
    // The scale is taken as the wall's full thickness. Walls at -5 and 5 with scale 1 leave -4.5
    // to 4.5 between them.
    lo = low->position()[axis] + low->lossyScale()[axis] / 2;
    hi = high->position()[axis] - high->lossyScale()[axis] / 2;
  };
  between(stage.Left(), stage.Right(), 0, box.min.x, box.max.x);
  between(stage.Ground(), stage.Roof(), 1, box.min.y, box.max.y);
  between(stage.Front(), stage.Back(), 2, box.min.z, box.max.z);
  // Objects stand on the ground, their origin at its top or a hair below.
  box.min.y -= 0.1f;
  // Only the top moves; the ground stays where the template has it.
  box.max.y += addHeight;
  return true;
}

std::string Where(const engine::Vector3& p) { return fmt::format("({:g}, {:g}, {:g})", p.x, p.y, p.z); }

void CheckPlacement(LevelPrefab& level, float addHeight, const std::function<void(std::string)>& fail) {
  StageColliderSetter* stage = level.stageSetter.Get();
  Box inside;
  // Without all six walls there is no box to compare with, so this one finding stands for the
  // whole placement check.
  if (!stage || !StageInside(*stage, addHeight, inside)) {
    fail("the stage has no complete set of walls (ground, roof, left, right, front, back)");
    return;
  }
  std::vector<engine::Transform*> placed;
  if (level.playerMain) placed.push_back(&level.playerMain->transform());
  if (level._playerRespawnTransform) placed.push_back(level._playerRespawnTransform.Get());
  // The three containers are of different classes; the casts to their common base let one loop
  // serve them all.
  for (engine::Component* container :
       {static_cast<engine::Component*>(level.gameClearFlagsParent.Get()),
        static_cast<engine::Component*>(level.gameoverFlagsParent.Get()),
        static_cast<engine::Component*>(level.GimicsParent.Get())}) {
    if (!container) continue;
    // Only direct children are looked at, and below only by their origin: an object whose body
    // reaches through a wall still passes.
    for (engine::Transform* child : container->transform().children()) {
      // The out-of-field volume is meant to reach past the walls.
      if (child->GetComponent<PlayerOutOfFieldDetector>()) continue;
      placed.push_back(child);
    }
  }
  for (engine::Transform* t : placed) {
    if (!inside.Contains(t->position())) {
      fail(fmt::format("\"{}\" at {} is outside the stage walls (x {:g}..{:g}, y {:g}..{:g}, z {:g}..{:g})",
                       t->name(), Where(t->position()), inside.min.x, inside.max.x, inside.min.y, inside.max.y,
                       inside.min.z, inside.max.z));
    }
  }
}

/// The level's goals as its start will choose them.
void CheckGoal(LevelPrefab& level, bool isGoalGame, const std::function<void(std::string)>& fail) {
  ToiletGoal* toilet = level.GetComponentInChildren<ToiletGoal>(true);
  BallGoal* ball = level.GetComponentInChildren<BallGoal>();
  // In a goal game a toilet is goal enough, unless the level also has a ball goal; then the clear
  // flags are counted.
  if (toilet && isGoalGame && !ball) return;
  std::size_t goals = 0;
  if (GameClearFlagsParent* clear = level.gameClearFlagsParent.Get()) {
    for (GameClearFlag* flag : clear->GetComponentsInChildren<GameClearFlag>()) {
      // The toilet is left out of the count, so another flag must be able to clear the level. With
      // no toilet the cast gives null, which matches no flag.
      if (flag != static_cast<GameClearFlag*>(toilet)) ++goals;
    }
  } else {
    fail("the level root names no clear container (gameClearFlagsParent)");
    return;
  }
  if (goals > 0) return;
  if (toilet) {
    fail("no goal: its toilet is hidden because the table is not a goal game (isGoalGame), and nothing else under "
         "the clear container clears the level");
  } else {
    fail("no goal: nothing under the clear container clears the level");
  }
}

void CheckLevel(engine::Scene& scene, const std::string& tablePath, const LevelTable& table, const std::string& entry,
                LevelCheckResult& result) {
  // Binds the table and entry to each finding, so the checks below only supply the message.
  auto fail = [&](std::string message) { result.errors.push_back({tablePath, entry, std::move(message)}); };
  std::string path = "Levels/" + entry;
  auto tmpl = engine::Resources::LoadTemplate(path);
  if (!tmpl) {
    fail(fmt::format("the table names no level: there is no template \"{}\"", path));
    return;
  }
  // Counted once the template is found: an entry that names no level adds an error but no level.
  ++result.levels;
  auto built = engine::Instantiate(scene, *tmpl);
  // Template errors do not end the check; whatever could be built is still examined.
  for (auto& error : built.errors) fail("template error: " + error);
  if (!built.root) return;
  if (LevelPrefab* level = built.root->GetComponent<LevelPrefab>()) {
    CheckGoal(*level, table.isGoalGame, fail);
    CheckPlacement(*level, table.addLevelHeight, fail);
  } else {
    fail(fmt::format("{}.json has no LevelPrefab at its root", path));
  }
  // Removed at once, so that the next level is not built beside this one.
  scene.DestroyImmediate(*built.root);
}

}  // namespace

// "32c", "LevelTables/32c" and "LevelTables/32c.json" all give "LevelTables/32c".
std::string LevelTablePath(const std::string& name) {
  std::string prefix = std::string(kTables) + "/";
  std::string path = name.rfind(prefix, 0) == 0 ? name : prefix + name;
  if (path.size() > 5 && path.ends_with(".json")) path.resize(path.size() - 5);
  return path;
}

LevelCheckResult CheckLevels(engine::Scene& scene, std::vector<std::string> tables) {
  LevelCheckResult result;
  // Empty names are dropped first, so a list of nothing but empty names also means every table.
  std::erase(tables, std::string());
  if (tables.empty()) tables = engine::Resources::ListAll(kTables);
  for (const std::string& name : tables) {
    std::string tablePath = LevelTablePath(name);
    // Counted before loading, so the summary includes tables that could not be read.
    ++result.tables;
    auto json = engine::Resources::LoadJson(tablePath);
    if (!json) {
      result.errors.push_back({tablePath, "", "no such level table (or not JSON)"});
      continue;
    }
    LevelTable table;
    engine::ReadContext ctx(tablePath + ".json");
    engine::ReadValue(*json, table, ctx);
    // Read errors are reported against the table itself, and the levels that were read are still
    // checked.
    for (auto& error : ctx.errors()) result.errors.push_back({tablePath, "", error});
    if (table.levelsName.empty()) result.errors.push_back({tablePath, "", "the table lists no levels"});
    for (const std::string& entry : table.levelsName) CheckLevel(scene, tablePath, table, entry, result);
  }
  return result;
}

int ReportLevelCheck(const LevelCheckResult& result) {
  for (auto& e : result.errors) {
    // A finding about a level prints as "LevelTables/32c: Campaign/Level07: error: ..."; one about
    // the table leaves out the middle part.
    std::printf("%s%s%s: error: %s\n", e.table.c_str(), e.entry.empty() ? "" : ": ", e.entry.c_str(), e.message.c_str());
  }
  std::printf("check-levels: %d tables, %d levels, %zu errors\n", result.tables, result.levels, result.errors.size());
  return result.errors.empty() ? 0 : 1;
}

}  // namespace game
