/*
 * Shows, hides and animates the banner by easing scale and alpha a share of the way to their
 * targets at each step. Show sets the starting values and ManualUpdate moves them on, called from
 * Update or, with autoUpdate off, by the owner. Whether the main image is enabled serves as the
 * visible state.
 */
#include "kit/cpi/LevelComplete.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace Vexlo::HyperCasual {

REGISTER_COMPONENT(LevelComplete)

namespace {

/// The share of the remaining distance covered in `dt` at `speed`: the same
/// curve whatever the frame rate.
float Approach(float speed, float dt) { return 1.0f - std::exp(-speed * dt); }

void SetUniformScale(engine::Image& image, float scale) { image.transform().SetLocalScale({scale, scale, scale}); }

}  // namespace

void LevelComplete::Start() { Hide(); }

void LevelComplete::Update() {
  if (autoUpdate) ManualUpdate(engine::Time::deltaTime());
}

void LevelComplete::Show() {
  // Both images must be set here, while Hide accepts unset ones.
  main->SetEnabled(true);
  main->color = engine::Color::White();
  // Brings back the alpha that an earlier fade took away.
  back->color = engine::Color::White();
  if (animationEnabled) {
    SetUniformScale(*main, 0);
    SetUniformScale(*back, 0);
    back->SetEnabled(true);
  } else {
    // Without animation the back image would never fade, so it stays off and the main image gets
    // its full size at once.
    back->SetEnabled(false);
    SetUniformScale(*main, 1);
  }
}

void LevelComplete::Hide() {
  if (auto* image = main.Get()) image->SetEnabled(false);
  if (auto* image = back.Get()) image->SetEnabled(false);
}

bool LevelComplete::Visible() const {
  auto* image = main.Get();
  return image && image->enabled();
}

void LevelComplete::ManualUpdate(float dt) {
  auto* mainImage = main.Get();
  if (!mainImage || !mainImage->enabled() || !animationEnabled) return;
  float m = mainImage->transform().localScale().x;
  // At speed 16 and a dt of 1/60 the share is 1 - e^-0.267 = 0.23, so the scale goes 0, 0.23, 0.41
  // and closes in on 1 without passing it.
  SetUniformScale(*mainImage, m + (1 - m) * Approach(mainScaleSpeed, dt));
  engine::Image& backImage = *back;
  float b = backImage.transform().localScale().x;
  SetUniformScale(backImage, b + (backMaxScale - b) * Approach(backScaleSpeed, dt));
  float a = backImage.color.a;
  backImage.color = engine::Color{1, 1, 1, a - a * Approach(backAlphaDecaySpeed, dt)};
}

}  // namespace Vexlo::HyperCasual
