#include "game/app/AutoSight.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "game/framework/GameManager.h"
#include "game/framework/LevelManager.h"
#include "game/framework/LevelPrefab.h"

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

engine::Transform* GoalOf(GameManager& gm, LevelPrefab& level) {
  if (engine::Transform* goal = level.GoalTransform()) return goal;
  // A level won by knocking out rivals or closing a door: its first goal object.
  for (auto& flag : gm.goalFlags()) {
    if (auto* c = dynamic_cast<engine::Component*>(flag.Get())) return &c->transform();
  }
  return nullptr;
}
}  // namespace

bool Sight::resting() const {
  bool calm = state == PlayerMain::PlayerState::Idle || state == PlayerMain::PlayerState::Wait;
  return calm && std::fabs(velocity.y) < 0.5f;
}

Vector3 Sight::target() const {
  if (goal) return *goal;
  return player + Vector3(levelCentre.x >= player.x ? 6.0f : -6.0f, 0.5f, 0);
}

std::optional<float> Sight::highestBetween() const {
  if (!goal) return std::nullopt;
  float lo = std::min(player.x, goal->x) + 0.3f, hi = std::max(player.x, goal->x) - 0.3f;
  float reach = std::max(player.y, goal->y) + 1.0f;
  std::optional<float> top;
  for (const engine::Bounds& b : solids) {
    if (b.size().x > kStagePartWidth || b.max().x < lo || b.min().x > hi || b.min().y > reach) continue;
    if (!top || b.max().y > *top) top = b.max().y;
  }
  return top;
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
  if (upper.size() > 2 && upper[2]) s.headRight = upper[2]->transform().right();
  if (engine::Transform* goal = GoalOf(*gm, *level); goal && OnScreen(*camera, goal->position())) {
    lastGoal_ = goal->position();
  }
  s.goal = lastGoal_;
  s.levelCentre = level->transform().position();

  engine::GameObject& character = player->gameObject();
  engine::Frustum view = camera->frustum();
  for (engine::Collider* c : level->gameObject().GetComponentsInChildren<engine::Collider>()) {
    if (c->isTrigger || c->gameObject().transform().IsChildOf(character.transform())) continue;
    engine::Bounds b = c->bounds();
    if (view.Intersects(b)) s.solids.push_back(b);
  }
  Vector3 a = camera->WorldToScreenPoint(s.player), b = camera->WorldToScreenPoint(s.player + Vector3(1, 0, 0));
  s.pixelsPerUnit = std::max(1.0f, glm::length(engine::Vector2(b.x - a.x, b.y - a.y)));

  seen_.push_back(std::move(s));
  while (seen_.size() > 2 && now - seen_.front().time > kKeepSeconds) seen_.pop_front();
}

const Sight* SightMemory::Recalled(double now) const {
  for (auto it = seen_.rbegin(); it != seen_.rend(); ++it) {
    if (now - it->time >= kReactionSeconds) return &*it;
  }
  return nullptr;
}
