/*
 * Tracks how long the device has been offline and runs the window that holds the game meanwhile.
 * ManualUpdate polls the network, sums offline time and moves animCurrent towards animGoal;
 * TryShow compares the sum with the tolerance, opens the frame and sets the goal to 1. A later
 * poll that finds the network sets the goal to 0, and ApplyAnimation switches the frame off once
 * the fade ends, which releases CoTryShow. ManualStart has to come first, since the initial
 * tolerance is too large to be exceeded.
 */
#include "kit/review/NoConnectionWindow.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Vexlo::HyperCasual {

REGISTER_COMPONENT(NoConnectionWindow)

namespace {
// Below this the fade counts as finished.
constexpr float kHiddenBelow = 1.0f / 512.0f;
}  // namespace

const char* NoConnectionWindow::MessageFor(SystemLanguage language) {
  switch (language) {
    case SystemLanguage::Chinese:
    case SystemLanguage::ChineseSimplified: return "读取数据失败\n请检查您的网络连接状态";
    case SystemLanguage::Japanese: return "データを読み込めません\n接続を確認してください";
    default: return "Can't load data\nCheck your connection";
  }
}

NoConnectionWindow* NoConnectionWindow::Instantiate(engine::Transform* parent) {
  engine::Scene& scene = engine::Engine::Instance().scene();
  auto result = engine::Instantiate(scene, kTemplate, parent ? &parent->gameObject() : nullptr);
  if (!result.root) {
    engine::Log::Error(std::string("NoConnectionWindow: no template at ") + kTemplate);
    return nullptr;
  }
  auto* window = result.root->GetComponentInChildren<NoConnectionWindow>(true);
  if (!window) {
    engine::Log::Error(std::string("NoConnectionWindow: the template ") + kTemplate + " has no NoConnectionWindow");
    // Removes the fresh instance, so that a template without the component leaves nothing behind
    // in the scene.
    scene.Destroy(*result.root);
  }
  return window;
}

bool NoConnectionWindow::Visible() const {
  auto* frame = frameTransform.Get();
  return frame && frame->gameObject().activeSelf();
}

void NoConnectionWindow::ManualStart(float tolerance) {
  // With goal and value both 0, the ApplyAnimation call below hides the window at once.
  animCurrent = 0;
  animGoal = 0;
  torrelanceSeconds = std::floor(tolerance);
  ApplyAnimation();
}

void NoConnectionWindow::ManualUpdate(float dt) {
  // At most the whole way in one frame: a slow frame (dt above 1/16 s) must
  // not overshoot, or the value would swing ever wider.
  animCurrent += (animGoal - animCurrent) * std::min(dt * 16.0f, 1.0f);
  if (Visible()) ApplyAnimation();

  checkTimer += dt;
  if (checkTimer >= checkInterval) {
    if (DeviceStatus::IsNetworkReachable()) {
      animGoal = 0;
      disconnection = 0;
    } else {
      // Adds the time that really passed, not checkInterval, so a check arriving after 1.3 s
      // counts 1.3. A single successful check resets the sum.
      disconnection += checkTimer;
    }
    checkTimer = 0;
  }
}

void NoConnectionWindow::ApplyAnimation() {
  if (auto* dimmer = blackScreen.Get()) dimmer->color = engine::Color(0, 0, 0, animCurrent * 0.5f);
  if (auto* frame = frameTransform.Get()) frame->SetLocalScale({animCurrent * 0.75f, animCurrent * 0.75f, 1.0f});
  if (auto* pulse = icon.Get()) {
    const float t = static_cast<float>(engine::Time::unscaledTime());
    // The sine is mapped to a red level between 0.5 and 1, one pulse every two seconds, on
    // unscaled time.
    pulse->color = engine::Color(0.5f + (std::sin(3.14159265f * t) + 1.0f) * 0.25f, 0.25f, 0.25f, 1.0f);
  }
  // The goal is tested too because a window just opened also starts near 0 and would otherwise be
  // switched off on its first frame.
  if (animGoal == 0 && animCurrent < kHiddenBelow) {
    if (auto* dimmer = blackScreen.Get()) dimmer->SetEnabled(false);
    if (auto* frame = frameTransform.Get()) frame->gameObject().SetActive(false);
  }
}

bool NoConnectionWindow::TryShow() {
  if (DeviceStatus::IsNetworkReachable()) return false;
  engine::Log::Info(fmt::format("CheckConnection : {} <> {}", disconnection, torrelanceSeconds));
  // Strictly more than the tolerance: 3 s offline against a tolerance of 3 does not show the
  // window yet.
  if (!(disconnection > torrelanceSeconds)) return false;
  if (auto* dimmer = blackScreen.Get()) dimmer->SetEnabled(true);
  if (auto* frame = frameTransform.Get()) frame->gameObject().SetActive(true);
  animGoal = 1;
  if (auto* label = text.Get()) label->text = MessageFor(DeviceStatus::Language());
  return true;
}

engine::Routine NoConnectionWindow::CoTryShow() {
  // The routine belongs to whoever awaits it; a handle notices if the window goes.
  engine::Ref<NoConnectionWindow> self(this);
  // The result is not needed: if the window is not due and not open, the loop ends at once, and
  // one already open from an earlier call is waited for as well.
  TryShow();
  while (self && self->Visible()) co_await engine::NextFrame();
}

}  // namespace Vexlo::HyperCasual
