#include "game/app/AutoPlayer.h"

#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "game/framework/GameManager.h"
#include "game/framework/LevelManager.h"
#include "game/framework/LevelPrefab.h"
#include "game/player/PlayerControl19a.h"
#include "game/player/PlayerControl_GunSprint.h"
#include "game/player/PlayerControl_GunSprint033.h"
#include "game/player/PlayerControl_Korogarimasu.h"
#include "game/player/PlayerControl_LazyJump.h"
#include "game/player/PlayerMain.h"

using engine::Input;
using engine::InputEvent;
using engine::Vector2;
using engine::Vector3;

namespace {
Vector2 ToScreen(const Vector3& world) {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return {engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f};
  Vector3 s = camera->WorldToScreenPoint(world);
  // Keep the finger on the glass, clear of the edges.
  float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  return {engine::Mathf::Clamp(s.x, w * 0.05f, w * 0.95f), engine::Mathf::Clamp(s.y, h * 0.25f, h * 0.95f)};
}
}  // namespace

void AutoPlayer::Press(Vector2 screen) {
  Input::Queue(InputEvent::Press(screen));
  pressed_ = true;
  pressAt_ = screen;
  framesInGesture_ = 0;
}

void AutoPlayer::Move(Vector2 screen) { Input::Queue(InputEvent::Move(screen)); }

void AutoPlayer::Release() {
  if (!pressed_) return;
  Input::Queue(InputEvent::Release());
  pressed_ = false;
}

void AutoPlayer::Update() {
  GameManager* gm = GameManager::instance();
  if (!gm || !gm->LevelManager()) return;
  using S = GameManager::GameState;
  S state = gm->gameState();
  if (state == S::Pause) {
    // Strengthen mode waits for a tap away from the upgrade buttons.
    if (gm->LevelManager()->isStrentghenFart() && cooldown_-- <= 0) {
      Vector2 top{engine::Screen::width() * 0.5f, engine::Screen::height() * 0.8f};
      if (pressed_) {
        Release();
      } else {
        Press(top);
      }
      cooldown_ = 10;
    }
    return;
  }
  if (state != S::Playing) {
    Release();
    return;
  }
  PlayerMain* player = gm->playerMain.Get();
  LevelPrefab* level = gm->LevelManager()->currentLevel();
  engine::Transform* goal = level ? level->GoalTransform() : nullptr;
  if (!goal && level) {
    level->SetMissingReference();
    goal = level->GoalTransform();
  }
  if (!player || !player->spineRigidbody || player->isDead()) {
    Release();
    return;
  }
  Vector3 target = goal ? goal->position() : player->spineRigidbody->position() + Vector3(5, 3, 0);
  if (!goal && level) {
    // A level without a ball or toilet goal: aim at the first goal object under the clear container.
    for (auto& flag : gm->goalFlags()) {
      if (auto* c = dynamic_cast<engine::Component*>(flag.Get())) {
        target = c->transform().position();
        break;
      }
    }
  }
  Vector3 spine = player->spineRigidbody->position();
  PlayerControlBase* control = gm->LevelManager()->PlayerControl();
  if (dynamic_cast<PlayerControl19a*>(control) || !control) {
    HoldAndDrag(spine, target);
  } else if (dynamic_cast<PlayerControl_LazyJump*>(control)) {
    Gesture(spine, target, 1);
  } else if (dynamic_cast<PlayerControl_GunSprint033*>(control)) {
    Gesture(spine, target, 3);
  } else if (auto* sprint = dynamic_cast<PlayerControl_GunSprint*>(control)) {
    // A tap dashes toward the goal after a landing, else the way the body is turned: wait for a good one.
    bool towardGoal = true;
    if (!sprint->isLanded() && !player->UpperRigidbodies().empty() && player->UpperRigidbodies()[0]) {
      bool right = player->UpperRigidbodies()[0]->transform().right().x < 0;
      towardGoal = right == (target.x > spine.x);
    }
    if (towardGoal || pressed_) Gesture(spine, target, 2);
  } else {
    Gesture(spine, target, 4);
  }
}

void AutoPlayer::HoldAndDrag(const Vector3& spine, const Vector3& goal) {
  Vector3 d = goal - spine;
  // Over the goal: let go and drop onto it.
  if (std::fabs(d.x) < 0.8f && d.y < -0.3f) {
    Release();
    return;
  }
  // Aim above the goal so the arc comes down on it; climb first when it is high.
  Vector3 aim = spine + Vector3(engine::Mathf::Clamp(d.x, -4.0f, 4.0f), std::max(d.y + 2.5f, 1.5f), 0);
  Vector2 screen = ToScreen(aim);
  if (!pressed_) {
    if (cooldown_-- > 0) return;
    Press(screen);
  } else {
    Move(screen);
  }
}

void AutoPlayer::Gesture(const Vector3& spine, const Vector3& goal, int scheme) {
  Vector3 d = goal - spine;
  ++framesInGesture_;
  if (pressed_) {
    int hold = scheme == 1 ? 6 : scheme == 2 ? 2 : scheme == 3 ? 15 : 50;
    if (scheme == 1) {
      // A swipe: move from the press point toward the goal, up-weighted.
      Vector2 dir = engine::Math::Normalized(Vector2(engine::Mathf::Clamp(d.x, -4.0f, 4.0f), std::max(d.y + 3.0f, 2.0f)));
      Move(pressAt_ + dir * (40.0f * static_cast<float>(framesInGesture_)));
    }
    if (framesInGesture_ >= hold) {
      Release();
      cooldown_ = scheme == 4 ? 20 : 45;
    }
    return;
  }
  if (cooldown_-- > 0) return;
  Press({engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f});
}
