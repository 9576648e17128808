#include "game/app/AutoSight.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/framework/GameManager.h"
#include "game/framework/GoalPointer.h"
#include "game/framework/LevelManager.h"
#include "game/framework/LevelPrefab.h"
#include "game/framework/UIHandler.h"
#include "game/content/LevelObjectContainer.h"

namespace game {

using engine::Vector3;

namespace {
// A stage's ground, roof and side walls span the whole level: they are the
// box the level is played in, not something to get over.
constexpr float kStagePartWidth = 14.0f;
// Memory of the last pictures; a reaction time needs only a few of them.
constexpr double kKeepSeconds = 1.0;

bool OnScreen(const engine::Camera& camera, const Vector3& world) {
  Vector3 s = camera.WorldToScreenPoint(world);
  return s.z > 0 && s.x >= 0 && s.y >= 0 && s.x <= static_cast<float>(engine::Screen::width()) &&
         s.y <= static_cast<float>(engine::Screen::height());
}

engine::Transform* GoalOf(const LevelPrefab& level) {
  std::vector<engine::Transform*> goals = level.OpenGoals();
  return goals.empty() ? nullptr : goals.front();
}
}  // namespace

bool Sight::resting() const {
  bool calm = state == PlayerMain::PlayerState::Idle || state == PlayerMain::PlayerState::Wait;
  return calm && steady;
}

bool Sight::Dangerous(float x) const {
  for (const engine::Bounds& b : dangers) {
    if (x > b.min().x - 1.5f && x < b.max().x + 0.8f) return true;
  }
  return false;
}

namespace {
/// How far to either side a climb drifts before a person would stop for what hangs above.
constexpr float kRoofReach = 2.5f;
}  // namespace

std::optional<float> Sight::DangerAbove() const {
  std::optional<float> lowest;
  for (const engine::Bounds& b : dangers) {
    // Only what a climb from here could fly into: a standing boxer's head across the
    // level is no roof over a character lying on the ground.
    bool over = b.max().x > player.x - kRoofReach && b.min().x < player.x + kRoofReach;
    if (over && b.min().y > player.y + 1.0f && (!lowest || b.min().y < *lowest)) lowest = b.min().y;
  }
  return lowest;
}

Vector3 Sight::target() const {
  if (goal) return *goal;
  return player + Vector3(levelCentre.x >= player.x ? 6.0f : -6.0f, 0.5f, 0);
}

std::vector<engine::Bounds> Sight::between() const {
  std::vector<engine::Bounds> found;
  Vector3 to = target();
  float lo = std::min(player.x, to.x) + 0.3f, hi = std::max(player.x, to.x) - 0.3f;
  float reach = std::max(player.y, to.y) + 1.0f;
  for (const engine::Bounds& b : solids) {
    if (b.size().x > kStagePartWidth || b.max().x < lo || b.min().x > hi || b.min().y > reach) continue;
    // What the character stands on, or is already above, is not in the way.
    if (b.max().y < player.y - 0.6f && b.max().y < to.y + 0.1f) continue;
    found.push_back(b);
  }
  return found;
}

std::optional<float> Sight::highestBetween() const {
  std::optional<float> top;
  for (const engine::Bounds& b : between()) {
    if (!top || b.max().y > *top) top = b.max().y;
  }
  return top;
}

std::optional<engine::Bounds> Sight::nearestBetween() const {
  bool right = target().x >= player.x;
  std::optional<engine::Bounds> nearest;
  float best = 0;
  for (const engine::Bounds& b : between()) {
    float gap = right ? b.min().x - player.x : player.x - b.max().x;
    if (gap > 0 && (!nearest || gap < best)) {
      nearest = b;
      best = gap;
    }
  }
  return nearest;
}

std::optional<float> Sight::nearestFaceBetween() const {
  std::optional<engine::Bounds> b = nearestBetween();
  if (!b) return std::nullopt;
  return target().x >= player.x ? b->min().x - player.x : player.x - b->max().x;
}

void SightMemory::Clear(bool newLevel) {
  seen_.clear();
  if (newLevel) lastGoal_.reset();
}

void SightMemory::Look(double now) {
  GameManager* gm = GameManager::instance();
  LevelManager* levels = gm ? gm->LevelManager() : nullptr;
  LevelPrefab* level = levels ? levels->currentLevel() : nullptr;
  PlayerMain* player = gm ? gm->playerMain.Get() : nullptr;
  engine::Camera* camera = engine::Camera::main();
  if (!level || !player || !player->spineRigidbody || !camera) return;
  if (!level->GoalTransform() && gm->goalFlags().empty()) level->SetMissingReference();

  Sight s;
  s.time = now;
  s.player = player->spineRigidbody->position();
  s.velocity = player->spineRigidbody->velocity();
  s.state = player->playerState();
  s.spineRight = player->spineRigidbody->transform().right();
  auto& upper = player->UpperRigidbodies();
  if (!upper.empty() && upper[0]) s.lowerRight = upper[0]->transform().right();
  if (upper.size() > 2 && upper[2]) {
    s.headRight = upper[2]->transform().right();
    s.lying = upper[2]->position().y - s.player.y < 0.25f;
  }
  if (engine::Transform* goal = GoalOf(*level); goal && OnScreen(*camera, goal->position())) {
    lastGoal_ = goal->position();
  } else if (UIHandler* hud = gm->uiHandler(); hud && hud->goalPointer && hud->goalPointer->isShown()) {
    // Out of view, the arrow at the edge of the screen shows a person the way.
    if (engine::Transform* pointed = level->NearestOpenGoal(s.player)) lastGoal_ = pointed->position();
  }
  s.goal = lastGoal_;
  s.levelCentre = level->transform().position();

  engine::GameObject& character = player->gameObject();
  engine::Frustum view = camera->frustum();
  // The goals are what to reach, not what to get over; what ends the level is kept apart.
  engine::Component* goals = level->gameClearFlagsParent.Get();
  engine::Component* failures = level->gameoverFlagsParent.Get();
  for (const engine::Ref<engine::Collider>& ref : LevelColliders(*level)) {
    engine::Collider* c = ref.Get();
    if (!c) continue;
    const engine::Transform& t = c->gameObject().transform();
    if (c->isTrigger || t.IsChildOf(character.transform()) || (goals && t.IsChildOf(goals->transform()))) continue;
    engine::Bounds b = c->bounds();
    if (!view.Intersects(b)) continue;
    (failures && t.IsChildOf(failures->transform()) ? s.dangers : s.solids).push_back(b);
  }
  // A hazard that is only seen (a jet's nozzle) is as much to keep away from.
  if (failures) {
    for (engine::MeshRenderer* r : failures->gameObject().GetComponentsInChildren<engine::MeshRenderer>()) {
      engine::Bounds b = r->bounds();
      if (view.Intersects(b)) s.dangers.push_back(b);
    }
  }
  Vector3 a = camera->WorldToScreenPoint(s.player), b = camera->WorldToScreenPoint(s.player + Vector3(1, 0, 0));
  s.pixelsPerUnit = std::max(1.0f, glm::length(engine::Vector2(b.x - a.x, b.y - a.y)));

  // Motion as the eye takes it in, over a tenth of a second: a ball that
  // jitters on the ground looks still. Still for a quarter of a second is
  // standing, not the top of a jump.
  s.steady = false;
  for (auto it = seen_.rbegin(); it != seen_.rend(); ++it) {
    if (now - it->time >= 0.1) {
      s.velocity = (s.player - it->player) / static_cast<float>(now - it->time);
      break;
    }
  }
  if (std::fabs(s.velocity.y) < 0.5f) {
    s.steady = true;
    for (auto it = seen_.rbegin(); it != seen_.rend() && now - it->time < 0.25; ++it) {
      if (std::fabs(it->velocity.y) >= 0.5f) s.steady = false;
    }
  }
  seen_.push_back(std::move(s));
  while (seen_.size() > 2 && now - seen_.front().time > kKeepSeconds) seen_.pop_front();
}

const std::vector<engine::Ref<engine::Collider>>& SightMemory::LevelColliders(LevelPrefab& level) {
  const engine::Scene& scene = level.scene();
  if (collidersLookup_.Holds(scene) && collidersLevel_ == level.GetInstanceID()) return levelColliders_;
  levelColliders_.clear();
  for (engine::Collider* c : level.gameObject().GetComponentsInChildren<engine::Collider>()) {
    levelColliders_.emplace_back(c);
  }
  collidersLookup_.Take(scene);
  collidersLevel_ = level.GetInstanceID();
  return levelColliders_;
}

const Sight* SightMemory::Recalled(double now) const {
  for (auto it = seen_.rbegin(); it != seen_.rend(); ++it) {
    if (now - it->time >= kReactionSeconds) return &*it;
  }
  return nullptr;
}

}  // namespace game
