/*
 * Checks the arithmetic that turns canvas units into screen pixels: first the scaler on its own,
 * then anchors, pivots, scale and rotation on real objects. Values are set, a layout pass is
 * forced with ForceUpdateCanvases, and world corners or positions are compared with sums worked
 * out by hand. The reference size is 1080 x 1920, at which one unit is one pixel.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"

using namespace uitest;

namespace {

// Corner 0 is taken as the lower left and corner 2 as the upper right, which describes the whole
// box only for a rectangle that is not rotated.
void ExpectCorners(RectTransform& rt, Vector2 min, Vector2 max) {
  Vector3 c[4];
  rt.GetWorldCorners(c);
  EXPECT_NEAR(c[0].x, min.x, 1e-3f);
  EXPECT_NEAR(c[0].y, min.y, 1e-3f);
  EXPECT_NEAR(c[2].x, max.x, 1e-3f);
  EXPECT_NEAR(c[2].y, max.y, 1e-3f);
}

}  // namespace

TEST(CanvasScalerTest, ScaleFollowsTheChosenAxis) {
  // Match 0 follows the width and 1 the height: 1080 x 2400 gives 1080 / 1080 = 1 or 2400 / 1920 =
  // 1.25. For 2160 x 960 the two ratios are 2 and 0.5; Expand takes the smaller and Shrink the
  // larger.
  struct Case {
    Vector2 screen;
    float match;
    CanvasScaler::ScreenMatchMode mode;
    float scale;
  } cases[] = {
      {{1080, 1920}, 0, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.0f},
      {{540, 960}, 0, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f},
      {{1080, 2400}, 0, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.0f},
      {{1080, 2400}, 1, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.25f},
      // Half-way in log space: twice as wide and half as tall balance out.
      {{2160, 960}, 0.5f, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.0f},
      {{2160, 960}, 0, CanvasScaler::ScreenMatchMode::Expand, 0.5f},
      {{2160, 960}, 0, CanvasScaler::ScreenMatchMode::Shrink, 2.0f},
  };
  for (auto& c : cases) {
    CanvasScaler scaler;
    scaler.matchWidthOrHeight = c.match;
    scaler.screenMatchMode = c.mode;
    EXPECT_NEAR(scaler.ComputeScaleFactor(c.screen), c.scale, 1e-5f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
  }
  CanvasScaler constant;
  constant.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  constant.scaleFactor = 3;
  EXPECT_FLOAT_EQ(constant.ComputeScaleFactor({100, 100}), 3.0f);
}

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, AnchorsPivotAndCanvasScalePlaceRectanglesInScreenPixels) {
  Screen::Configure({540, 960});  // half the reference: canvas units are half pixels
  GameObject& canvas = MakeCanvas();
  GameObject& corner = scene().CreateGameObject("Corner", &canvas);
  auto& rt = corner.AddComponent<RectTransform>();
  // Equal anchors make a point, so sizeDelta is the size itself; with the pivot at the same
  // corner, anchoredPosition is the distance between the two top-right corners.
  rt.anchorMin = rt.anchorMax = {1, 1};
  rt.pivot = {1, 1};
  rt.anchoredPosition = {-20, -40};
  rt.sizeDelta = {200, 100};
  GameObject& fill = scene().CreateGameObject("Fill", &corner);
  auto& fillRt = fill.AddComponent<RectTransform>();
  fillRt.anchorMin = {0, 0};
  // Anchors spread over the full width and the lower half of the parent: 200 - 20 = 180 wide and
  // 100 * 0.5 = 50 tall.
  fillRt.anchorMax = {1, 0.5f};
  fillRt.sizeDelta = {-20, 0};  // 10 units in from each side
  Canvas::ForceUpdateCanvases();

  EXPECT_NEAR(canvas.GetComponent<Canvas>()->effectiveScaleFactor(), 0.5f, 1e-6f);
  EXPECT_EQ(canvas.GetComponent<RectTransform>()->rect().size(), Vector2(1080, 1920));
  // Top-right corner of the screen, 20 x 40 canvas units in, 200 x 100 units large.
  ExpectCorners(rt, {540 - 10 - 100, 960 - 20 - 50}, {540 - 10, 960 - 20});
  // 180 x 50 units at scale 0.5 are 90 x 25 pixels: x from 435 to 525 and y from 890 to 915.
  ExpectCorners(fillRt, {540 - 10 - 100 + 5, 960 - 20 - 50}, {540 - 10 - 5, 960 - 20 - 25});
  EXPECT_EQ(fillRt.rect().size(), Vector2(180, 50));

  // A new screen size moves everything; the anchored positions stay.
  Screen::Configure({1080, 1920});
  Canvas::ForceUpdateCanvases();
  ExpectCorners(rt, {1080 - 20 - 200, 1920 - 40 - 100}, {1080 - 20, 1920 - 40});
  EXPECT_EQ(rt.anchoredPosition, Vector2(-20, -40));
}

TEST_F(LayoutTest, TransformMovedDirectlyBecomesTheAnchoredPosition) {
  GameObject& canvas = MakeCanvas();
  GameObject& label = MakeImage(canvas, "Label", {0, 0}, {100, 100});
  Canvas::ForceUpdateCanvases();
  auto& rt = *label.GetComponent<RectTransform>();
  EXPECT_EQ(label.transform().position(), Vector3(540, 960, 0));

  // Game code places a label at a screen point, as if it were any object.
  label.transform().SetPosition({100, 200, 0});
  // The pass takes the moved transform as the new truth and derives the anchored position from it,
  // instead of putting the label back at the centre.
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(label.transform().position(), Vector3(100, 200, 0));
  EXPECT_EQ(rt.anchoredPosition, Vector2(100 - 540, 200 - 960));

  // Unlike a write to the field, the setter moves the transform immediately: 540 + 10 and 960 +
  // 20.
  rt.SetAnchoredPosition({10, 20});
  EXPECT_EQ(label.transform().position(), Vector3(550, 980, 0)) << "applied at once, not at the next pass";
}

TEST_F(LayoutTest, ScaleAndRotationOfTheTransformApplyToTheRectangle) {
  GameObject& canvas = MakeCanvas();
  GameObject& box = MakeImage(canvas, "Box", {0, 0}, {200, 100});
  box.transform().SetLocalScale({2, 2, 1});
  Canvas::ForceUpdateCanvases();
  ExpectCorners(*box.GetComponent<RectTransform>(), {540 - 200, 960 - 100}, {540 + 200, 960 + 100});

  // Scale is reset so that the rotation is tested alone.
  box.transform().SetLocalScale({1, 1, 1});
  box.transform().SetLocalEulerAngles({0, 0, 90});
  Canvas::ForceUpdateCanvases();
  // The half extents change from 100 x 50 to 50 x 100, so 90 up is now inside and 90 to the right
  // is outside; unturned it would be the other way round.
  auto& rt = *box.GetComponent<RectTransform>();
  // Turned a quarter: 100 wide and 200 tall on screen.
  EXPECT_TRUE(rt.ContainsScreenPoint(Centre({0, 90})));
  EXPECT_FALSE(rt.ContainsScreenPoint(Centre({90, 0})));
}
