#include "game/app/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/framework/GameManager.h"
#include "game/framework/LevelManager.h"
#include "game/framework/UIHandler.h"
#include "game/player/PlayerControl19a.h"
#include "game/player/PlayerControl_GunSprint.h"
#include "game/player/PlayerControl_GunSprint033.h"
#include "game/player/PlayerControl_Korogarimasu.h"
#include "game/player/PlayerControl_LazyJump.h"

namespace game {

using engine::Vector2;
using engine::Vector3;
using State = PlayerMain::PlayerState;

namespace {
float Width() { return static_cast<float>(engine::Screen::width()); }
float Height() { return static_cast<float>(engine::Screen::height()); }

/// Where a finger can press during play: on the glass, clear of its edges
/// and of the banner at the bottom.
Vector2 OnGlass(Vector2 s) {
  return {engine::Mathf::Clamp(s.x, Width() * 0.05f, Width() * 0.95f),
          engine::Mathf::Clamp(s.y, Height() * 0.2f, Height() * 0.95f)};
}

Vector2 ToScreen(const Vector3& world) {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return {Width() * 0.5f, Height() * 0.5f};
  Vector3 s = camera->WorldToScreenPoint(world);
  return OnGlass({s.x, s.y});
}

AutoPlayer::Scheme SchemeOf(PlayerControlBase* control) {
  using S = AutoPlayer::Scheme;
  if (dynamic_cast<PlayerControl_LazyJump*>(control)) return S::Swipe;
  if (dynamic_cast<PlayerControl_GunSprint033*>(control)) return S::AimAndFire;
  if (dynamic_cast<PlayerControl_GunSprint*>(control)) return S::TapToDash;
  if (dynamic_cast<PlayerControl_Korogarimasu*>(control)) return S::Roll;
  return S::HoldAndDrag;
}

/// The price an upgrade button shows ("-120$"), or none when it cannot be read.
std::optional<int> ShownPrice(const engine::Text* text) {
  if (!text) return std::nullopt;
  std::string digits;
  for (char c : text->text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  return std::stoi(digits);
}

Vector2 CentreOf(engine::Button& button) {
  auto* rect = button.gameObject().GetComponent<engine::RectTransform>();
  if (!rect) return {Width() * 0.5f, Height() * 0.1f};
  Vector3 corners[4];
  rect->GetWorldCorners(corners);
  return {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
}

struct Throw {
  float angle;  // degrees above the horizontal, toward the goal; negative: away from it
  float range;  // the horizontal travel it is expected to give
};

/// What a full swipe at an angle does, as a player learns it in the first
/// hops: how far the character travels and how high its feet rise.
struct ThrowFeel {
  float angle, travel, rise;
};
constexpr ThrowFeel kThrows[] = {{30, 4.6f, 1.0f}, {40, 4.2f, 1.3f}, {50, 3.5f, 1.6f}, {60, 2.5f, 1.8f},
                                 {70, 2.2f, 2.2f}, {80, 1.2f, 2.3f}, {88, 0.4f, 2.35f}};
}  // namespace

namespace {
/// The swipe a person would try from what they learned of the throw: onto
/// the goal in one throw when one clears what stands between, else a hop
/// that comes down short of the obstacle (or of the goal) to try from closer.
Throw PlanThrow(const Sight& sight, float gain) {
  // The character's spine stands about a unit above its feet.
  float feet = sight.player.y - (sight.lying ? 0.2f : 1.0f);
  Vector3 d = sight.target() - sight.player;
  float dx = std::fabs(d.x);
  std::optional<float> top = sight.highestBetween();
  float need = std::max(top ? *top - feet + 0.3f : 0.0f, d.y + 0.3f);
  std::optional<float> face = sight.nearestFaceBetween();
  // Close in on an obstacle only so far that a steep throw still clears its edge.
  float limit = face ? *face - 1.5f : dx - 0.3f;
  Throw onto{0, 0}, approach{0, 0}, climb{0, 0};
  float bestMiss = 1e9f, bestClimb = 1e9f;
  // A step on the way: come down on top of it, a little past its edge.
  std::optional<engine::Bounds> step = sight.nearestBetween();
  float stepNeed = step ? step->max().y - feet + 0.3f : 0.0f;
  float stepAim = face && step ? *face + std::min(1.5f, step->size().x * 0.5f) : 0.0f;
  for (float angle = 30; angle <= 88; angle += 2) {
    const ThrowFeel* hi = std::find_if(std::begin(kThrows), std::end(kThrows), [&](const ThrowFeel& f) { return f.angle >= angle; });
    const ThrowFeel* lo = hi == std::begin(kThrows) ? hi : hi - 1;
    float t = hi->angle > lo->angle ? (angle - lo->angle) / (hi->angle - lo->angle) : 0.0f;
    float travel = (lo->travel + (hi->travel - lo->travel) * t) * gain;
    float rise = lo->rise + (hi->rise - lo->rise) * t;
    float lands = sight.player.x + (d.x >= 0 ? travel : -travel);
    if (sight.Dangerous(lands)) continue;
    if (rise >= need && std::fabs(travel - dx) < bestMiss) {
      bestMiss = std::fabs(travel - dx);
      onto = {angle, travel};
    }
    if (step && rise >= stepNeed && std::fabs(travel - stepAim) < bestClimb) {
      bestClimb = std::fabs(travel - stepAim);
      climb = {angle, travel};
    }
    if (travel <= limit && travel > approach.range) approach = {angle, travel};
  }
  if (bestMiss < 0.8f) return onto;
  if (step && bestClimb < std::min(0.8f, step->size().x * 0.4f)) return climb;
  // Right under an obstacle's edge: a small hop back gives room for the throw.
  if (face && *face < 1.0f) return {-70, 2.2f};
  if (approach.range > 0.3f) return approach;
  // Nowhere safe within reach: the longest throw, to get past what lies ahead.
  return bestMiss < 1e9f ? onto : Throw{30, kThrows[0].travel * gain};
}
}  // namespace

void AutoPlayer::NewLevel(bool changed, double now) {
  levelSince_ = now;
  sight_.Clear(changed);
  finger_.Lift();
  boughtThisLevel_ = false;
  tapping_ = false;
  swipeEnd_.reset();
  jumpFrom_.reset();
}

void AutoPlayer::Update() {
  GameManager* gm = GameManager::instance();
  if (!gm || !gm->LevelManager()) return;
  double now = engine::Time::unscaledTime();
  finger_.Advance(now, engine::Time::unscaledDeltaTime());
  using S = GameManager::GameState;
  S state = gm->gameState();
  long long level = gm->LevelManager()->pureLevelIndex();
  bool changed = level != level_;
  if (changed || (state == S::ChangeLevel && lastState_ != static_cast<int>(S::ChangeLevel))) NewLevel(changed, now);
  level_ = level;
  lastState_ = static_cast<int>(state);
  if (state == S::Pause) {
    if (gm->LevelManager()->isStrentghenFart()) Shop(now);
    return;
  }
  if (state != S::Playing) {
    finger_.Lift();
    return;
  }
  // Wedged somewhere it cannot fart its way out of, a person starts the level again.
  if (now - levelSince_ > kRestartAfterSeconds && PressRestart(now)) return;
  sight_.Look(now);
  const Sight* seen = sight_.Recalled(now);
  if (!seen || seen->state == State::Dead || seen->state == State::Clear) {
    finger_.TryRelease(now);
    return;
  }
  Play(*seen, now);
}

void AutoPlayer::Shop(double now) {
  if (finger_.down()) {
    finger_.TryRelease(now);
    return;
  }
  GameManager* gm = GameManager::instance();
  UIHandler* hud = gm->uiHandler();
  if (!boughtThisLevel_ && hud) {
    struct Offer {
      engine::Button* button;
      engine::Text* price;
    };
    Offer offers[] = {{hud->FartForceButton(), hud->fartForceSpendText.Get()},
                      {hud->FartIntervalButton(), hud->fartIntervalSpendText.Get()},
                      {hud->FartRangeButton(), hud->fartRangeSpendText.Get()}};
    engine::Button* cheapest = nullptr;
    int best = 0;
    for (auto& offer : offers) {
      if (!offer.button || !offer.button->interactable || !offer.button->gameObject().activeInHierarchy()) continue;
      std::optional<int> price = ShownPrice(offer.price);
      if (price && (!cheapest || *price < best)) {
        cheapest = offer.button;
        best = *price;
      }
    }
    if (!cheapest) {
      boughtThisLevel_ = true;
      return;
    }
    finger_.AimAt(CentreOf(*cheapest));
    if (finger_.TryPress(now)) boughtThisLevel_ = true;
    return;
  }
  // Then the tap that starts the level, well above the shop's buttons.
  finger_.AimAt({Width() * 0.5f, Height() * 0.7f});
  finger_.TryPress(now);
}

bool AutoPlayer::PressRestart(double now) {
  engine::Button* button = GameManager::instance()->LevelManager()->resetButton.Get();
  if (tapping_ || !button || !button->interactable || !button->gameObject().activeInHierarchy()) return false;
  if (finger_.down()) {
    finger_.TryRelease(now);
    return true;
  }
  finger_.AimAt(CentreOf(*button));
  if (finger_.TryPress(now)) tapping_ = true;
  return true;
}

void AutoPlayer::Tap(double now) {
  if (!finger_.down()) {
    if (finger_.TryPress(now)) tapping_ = true;
  }
}

void AutoPlayer::Play(const Sight& sight, double now) {
  if (tapping_) {
    if (finger_.TryRelease(now)) tapping_ = false;
    return;
  }
  switch (SchemeOf(GameManager::instance()->LevelManager()->PlayerControl())) {
    case Scheme::HoldAndDrag: HoldAndDrag(sight, now); break;
    case Scheme::Swipe: Swipe(sight, now); break;
    case Scheme::TapToDash: TapToDash(sight, now); break;
    case Scheme::AimAndFire: AimAndFire(sight, now); break;
    case Scheme::Roll: Roll(sight, now); break;
  }
}

void AutoPlayer::HoldAndDrag(const Sight& sight, double now) {
  // Held on and going nowhere (the rubber cup stuck to a wall): a person lets go.
  bool still = finger_.down() && glm::length(sight.velocity) < 0.3f;
  if (!still) heldStillSince_.reset();
  else if (!heldStillSince_) heldStillSince_ = now;
  else if (now - *heldStillSince_ > kLetGoWhenStuckSeconds && finger_.TryRelease(now)) {
    heldStillSince_.reset();
    return;
  }
  Vector3 d = sight.target() - sight.player;
  // Where the character will be by the time a change of mind takes effect.
  float ahead = d.x - sight.velocity.x * 0.3f;
  // Over the goal, or heading there: let go and drop onto it.
  if (std::fabs(ahead) < 0.9f && d.y < -0.3f) {
    // Come down there and still not through (beside a toilet, or in its bowl before the
    // lid opened): a person hops up and comes down on it again.
    if (!finger_.down() && sight.resting() && now - finger_.releasedAt() > kHopAgainAfterSeconds) {
      finger_.AimAt(ToScreen(sight.player + Vector3(0, 2.5f, 0)));
      finger_.TryPress(now);
      return;
    }
    finger_.TryRelease(now);
    return;
  }
  // Aim above the goal so the arc comes down on it; climb over what stands in the way first.
  float up = std::max(d.y + 2.0f, 1.2f);
  float side = engine::Mathf::Clamp(ahead, -4.0f, 4.0f);
  if (std::optional<float> top = sight.highestBetween(); top && sight.player.y < *top + 1.0f) {
    up = std::max(up, *top + 2.5f - sight.player.y);
    side = engine::Mathf::Clamp(d.x, -1.0f, 1.0f);
  }
  // A hazard high up (a jet on the wall): a person stops farting well short of its height.
  if (std::optional<float> roof = sight.DangerAbove()) {
    float rising = std::max(sight.velocity.y, 0.0f) * 0.4f;
    if (sight.player.y + rising > *roof - 2.0f) {
      finger_.TryRelease(now);
      return;
    }
    up = std::max(std::min(up, *roof - 2.0f - sight.player.y), 0.5f);
  }
  finger_.AimAt(ToScreen(sight.player + Vector3(side, up, 0)));
  if (!finger_.down()) finger_.TryPress(now);
}

void AutoPlayer::Swipe(const Sight& sight, double now) {
  if (swipeEnd_) {
    // The swipe under way: along it, and off the glass at its end.
    finger_.AimAt(*swipeEnd_);
    if (finger_.arrived() && finger_.TryRelease(now)) swipeEnd_.reset();
    return;
  }
  if (finger_.down()) {
    finger_.TryRelease(now);
    return;
  }
  // Wait until the character rests and that picture has been seen after the last throw.
  if (!sight.resting() || sight.time < finger_.releasedAt() + 0.3) return;
  if (jumpFrom_) {
    // Learn from the last throw how far a swipe really carries.
    float travelled = std::fabs(sight.player.x - jumpFrom_->x);
    if (jumpPlanned_ > 1.0f) throwGain_ = engine::Mathf::Clamp(throwGain_ * std::sqrt(travelled / jumpPlanned_), 0.6f, 1.4f);
    jumpFrom_.reset();
  }
  Vector3 d = sight.target() - sight.player;
  float side = d.x >= 0 ? 1.0f : -1.0f;
  Throw plan = PlanThrow(sight, throwGain_);
  float bestAngle = plan.angle, bestRange = plan.range;
  if (bestAngle < 0) {
    side = -side;
    bestAngle = -bestAngle;
  }
  float rad = bestAngle * engine::Mathf::Deg2Rad;
  Vector2 dir{side * std::cos(rad), std::sin(rad)};
  // Start low on the glass so the whole swipe fits on it.
  Vector2 start = OnGlass({Width() * (0.5f - 0.2f * dir.x), Height() * 0.3f});
  float length = Height() * 0.18f;
  if (!finger_.arrived() || glm::length(finger_.position() - start) > 4.0f) {
    finger_.AimAt(start);
    return;
  }
  if (!finger_.TryPress(now)) return;
  swipeEnd_ = start + dir * length;
  // Only a throw with nothing in its way tells how far a swipe carries.
  std::optional<float> face = sight.nearestFaceBetween();
  bool open = plan.angle > 0 && !sight.lying && (!face || *face > bestRange + 1.0f);
  if (open) jumpFrom_ = sight.player;
  jumpPlanned_ = bestRange;
}

bool AutoPlayer::Settled(const Sight& sight, double now) const {
  if (sight.resting()) return true;
  // A ball that keeps rocking on the ground: after a while a player goes on anyway.
  bool calm = sight.state == State::Idle || sight.state == State::Wait;
  double lastTouch = std::max(finger_.pressedAt(), finger_.releasedAt());
  return calm && std::fabs(sight.velocity.y) < 2.0f && now - lastTouch > 1.5;
}

void AutoPlayer::TapToDash(const Sight& sight, double now) {
  if (finger_.down()) return;
  // Each tap reacts to what the last one did.
  if (sight.time < finger_.pressedAt()) return;
  Vector3 d = sight.target() - sight.player;
  finger_.AimAt({Width() * 0.5f, Height() * 0.45f});
  if (Settled(sight, now)) {
    // On the ground the dash always heads for the goal.
    Tap(now);
    return;
  }
  if (sight.state != State::Idle) return;
  // Right above the goal: fall onto it.
  if (std::fabs(d.x) < 1.0f && d.y < 0) return;
  // In the air the dash follows the body: tap when it is turned toward the goal.
  bool dashesRight = sight.lowerRight.x < 0;
  bool needRise = d.y > -0.5f || (sight.highestBetween() && sight.player.y < *sight.highestBetween() + 1.0f);
  if (dashesRight == (d.x > 0) && (needRise || sight.velocity.y < 0)) Tap(now);
}

void AutoPlayer::AimAndFire(const Sight& sight, double now) {
  Vector3 d = sight.target() - sight.player;
  // The shot flies along the arrow, the opposite of the spine's right axis,
  // with a lift; the body spins in the level's plane, so the arrow sweeps
  // round: wait until it points to the goal's side and not into the ground.
  Vector3 aim = -sight.spineRight;
  float sideways = aim.x * (d.x >= 0 ? 1.0f : -1.0f);
  // Where a body in the air comes down, roughly.
  bool fallsOnDanger = !sight.resting() && sight.Dangerous(sight.player.x + sight.velocity.x * 0.4f);
  if (finger_.down()) {
    double held = now - finger_.pressedAt();
    // Judge only an arrow seen while holding; give up on a wait that goes on too long.
    // Saving a fall onto danger wants a shot that lifts well clear of it.
    bool onTarget = sideways > 0.6f && aim.y > (fallsOnDanger ? 0.3f : -0.3f);
    if ((sight.time > finger_.pressedAt() && onTarget) || held > 2.5) finger_.TryRelease(now);
    return;
  }
  if (!sight.resting() && sight.state != State::Idle) return;
  if (sight.time < finger_.releasedAt() + 0.2) return;
  // In the air, a person lets the body come down unless it would fall on danger.
  if (!sight.resting() && !fallsOnDanger) return;
  // Right above the goal: let it drop.
  if (std::fabs(d.x) < 0.8f && d.y < 0 && !sight.resting()) return;
  finger_.AimAt({Width() * 0.5f, Height() * 0.45f});
  finger_.TryPress(now);
}

void AutoPlayer::Roll(const Sight& sight, double now) {
  Vector3 d = sight.target() - sight.player;
  if (finger_.down()) {
    // The ball rolls on after the release: let go once it will coast onto the goal.
    float ahead = d.x - sight.velocity.x * 0.8f;
    bool over = std::fabs(ahead) < 0.7f || ahead * d.x < 0;
    bool toward = sight.velocity.x * (d.x > 0 ? 1.0f : -1.0f) > 0.5f;
    if (toward) lastProgress_ = now;
    // Over the goal, or rolling the wrong way for a while: let go and start again from the ground.
    if (over || now - lastProgress_ > 1.2) finger_.TryRelease(now);
    return;
  }
  // A ball that keeps bouncing in a corner never settles: after a while a player presses anyway.
  bool waitedLong = now - std::max(finger_.pressedAt(), finger_.releasedAt()) > 3.0;
  if ((!Settled(sight, now) && !waitedLong) || sight.time < finger_.releasedAt() + 0.2) return;
  finger_.AimAt({Width() * 0.5f, Height() * 0.45f});
  if (finger_.TryPress(now)) lastProgress_ = now;
}

}  // namespace game
