/*
 * Applies the tween shortcuts to UI components: colour, alpha, fill, anchored position and size.
 * The first test runs them all at once on a small canvas and compares the final fields exactly;
 * the second destroys the graphic midway and expects silence.
 */
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/engine/tween/TweenFixture.h"

namespace tween_test {
namespace {

using engine::Color;
using engine::Ease;
using engine::Tween;
using engine::Vector2;
using engine::Vector3;

TEST_F(TweenTest, UiGraphicsTintFadeFillAndMove) {
  engine::GameObject& canvas = scene().CreateGameObject("Canvas");
  canvas.AddComponent<engine::Canvas>();
  engine::GameObject& icon = scene().CreateGameObject("Icon", &canvas);
  engine::Image& image = icon.AddComponent<engine::Image>();
  engine::GameObject& label = scene().CreateGameObject("Label", &canvas);
  engine::Text& text = label.AddComponent<engine::Text>();
  text.color = Color(0.2f, 0.4f, 0.6f, 1.0f);
  engine::CanvasGroup& group = canvas.AddComponent<engine::CanvasGroup>();
  engine::RectTransform& rect = engine::RectTransform::Ensure(icon);
  // Tweens begin from the current value, so the fill is emptied first to give the tween a distance
  // to cover.
  image.fillAmount = 0.0f;

  Tween::ColorTo(image, Color(1, 0, 0, 0.5f), 0.5f);
  Tween::Fade(text, 0.0f, 0.5f).SetEase(Ease::Linear);
  Tween::Fade(group, 0.25f, 0.5f);
  Tween::FillAmount(image, 1.0f, 0.5f);
  Tween::AnchorMove(rect, {120, -40}, 0.5f).SetEase(Ease::OutBack);
  Tween::SizeDelta(rect, {64, 32}, 0.5f);
  // Two yoyo runs of 0.5 s go up to 1.2 and back, so the scale ends at 1 after a full second,
  // later than the other tweens.
  Tween::Scale(icon.transform(), 1.2f, 0.5f).SetLoops(2, engine::LoopType::Yoyo);
  // 16 frames, about 0.267 s of 0.5 s, leave the linear fade at an alpha near 0.47.
  Seconds(0.25);
  EXPECT_GT(text.color.a, 0.0f);
  EXPECT_LT(text.color.a, 1.0f);
  EXPECT_EQ(text.color.r, 0.2f);  // a fade leaves the colour itself alone
  Seconds(1.0);
  EXPECT_EQ(image.color, Color(1, 0, 0, 0.5f));
  EXPECT_EQ(text.color, Color(0.2f, 0.4f, 0.6f, 0.0f));
  EXPECT_EQ(group.alpha, 0.25f);
  EXPECT_EQ(image.fillAmount, 1.0f);
  EXPECT_EQ(rect.anchoredPosition, Vector2(120, -40));
  EXPECT_EQ(rect.sizeDelta, Vector2(64, 32));
  EXPECT_EQ(icon.transform().localScale(), Vector3(1.0f));
}

// Both callbacks set the same flag, so neither OnComplete nor OnKill may run once the image's
// object is destroyed.
TEST_F(TweenTest, AUiTweenEndsQuietlyWhenItsGraphicGoes) {
  engine::GameObject& icon = scene().CreateGameObject("Icon");
  engine::Image& image = icon.AddComponent<engine::Image>();
  bool called = false;
  auto h = Tween::ColorTo(image, Color::Red(), 1.0f).OnComplete([&] { called = true; }).OnKill([&] { called = true; });
  Seconds(0.2);
  scene().DestroyImmediate(icon);
  Seconds(1.0);
  EXPECT_FALSE(h.IsActive());
  EXPECT_FALSE(called);
  EXPECT_TRUE(logged_.empty());
}

}  // namespace
}  // namespace tween_test
