/*
 * Checks what the UI hands to the renderer: after a frame, UiDrawList holds one quad per visible
 * graphic, in drawing order, with corners in screen pixels. Tests build canvases by hand or from a
 * JSON template, run a frame, and compare the quads' order, corners and colours. The expected
 * numbers assume a screen of 1080 by 1920, whose centre is (540, 960). The list is refilled by
 * each frame, so a quad has to be read before the next one runs.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/core/Json.h"
#include "engine/core/Template.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using namespace uitest;

class DrawTest : public UiTest {};

namespace {
// Copies the colours out in drawing order, so that a test can identify each quad by the colour it
// gave its image.
std::vector<Color> QuadColors() {
  std::vector<Color> out;
  for (auto& q : UiDrawList::quads()) out.push_back(q.color);
  return out;
}
}  // namespace

TEST_F(DrawTest, CanvasesDrawInSortingOrderAndHierarchyOrderWithinEach) {
  // Made first but with the higher sorting order, so it must still come last; creation order alone
  // would put red in front of the list.
  GameObject& top = MakeCanvas("Top", 10);
  MakeImage(top, "TopImage", {0, 0}, {10, 10}).GetComponent<Image>()->color = Color::Red();
  GameObject& hud = MakeCanvas("Hud", 0);
  GameObject& back = MakeImage(hud, "Back", {0, 0}, {10, 10});
  back.GetComponent<Image>()->color = Color::Green();
  // A child draws after its parent and therefore on top of it, which gives green before blue.
  MakeImage(back, "Front", {0, 0}, {10, 10}).GetComponent<Image>()->color = Color::Blue();
  GameObject& hidden = MakeImage(hud, "Hidden", {0, 0}, {10, 10});
  hidden.SetActive(false);
  Frames(1);
  EXPECT_EQ(QuadColors(), (std::vector<Color>{Color::Green(), Color::Blue(), Color::Red()}));
  EXPECT_EQ(UiDrawList::quads()[2].sortOrder, 10);

  // The list is refilled each frame, not appended to.
  Frames(1);
  EXPECT_EQ(UiDrawList::quads().size(), 3u);
  // Disabling just the Canvas component is enough to drop its images, though their objects stay
  // active.
  top.GetComponent<Canvas>()->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(UiDrawList::quads().size(), 2u);
}

// The panel's centre is (640, 1010), and half its size is (100, 50), so the corners are (540, 960)
// and (740, 1060). Index 0 is the lowest corner and index 2 the one opposite.
TEST_F(DrawTest, QuadCornersAreScreenPixelsAndGroupsFade) {
  GameObject& canvas = MakeCanvas();
  GameObject& panel = MakeImage(canvas, "Panel", {100, 50}, {200, 100});
  auto& group = panel.AddComponent<CanvasGroup>();
  group.alpha = 0.5f;
  Frames(1);
  ASSERT_EQ(UiDrawList::quads().size(), 1u);
  const UiQuad& q = UiDrawList::quads()[0];
  EXPECT_EQ(q.corners[0], Vector2(540 + 100 - 100, 960 + 50 - 50));
  EXPECT_EQ(q.corners[2], Vector2(540 + 100 + 100, 960 + 50 + 50));
  // The group sits on the panel itself, so its alpha also applies to the graphic on its own
  // object.
  EXPECT_FLOAT_EQ(q.color.a, 0.5f);
  EXPECT_FALSE(q.texture);

  group.alpha = 0;
  Frames(1);
  EXPECT_TRUE(UiDrawList::quads().empty()) << "invisible quads are not sent";
}

TEST_F(DrawTest, FilledImageShowsItsShare) {
  GameObject& canvas = MakeCanvas();
  GameObject& bar = MakeImage(canvas, "Bar", {0, 0}, {400, 40});
  auto& image = *bar.GetComponent<Image>();
  image.type = Image::Type::Filled;
  image.fillAmount = 0.25f;
  Frames(1);
  ASSERT_EQ(UiDrawList::quads().size(), 1u);
  // A quarter of the 400 wide bar.
  EXPECT_FLOAT_EQ(UiDrawList::quads()[0].corners[1].x - UiDrawList::quads()[0].corners[0].x, 100.0f);
  image.fillOrigin = 1;
  Frames(1);
  // With the other origin the filled part ends at the bar's right edge, which is 200 to the right
  // of the centre.
  EXPECT_FLOAT_EQ(UiDrawList::quads()[0].corners[1].x, 540.0f + 200.0f);
}

// Builds a whole HUD from text and checks that references, layout and input work as they would for
// one made in code. The reference resolution equals the screen, so template units are pixels.
TEST_F(DrawTest, HudBuiltFromATemplate) {
  const char* hud = R"({
    "name": "Hud",
    "components": [
      {"type": "Canvas", "sortingOrder": 1},
      {"type": "CanvasScaler", "referenceResolution": {"x": 1080, "y": 1920}, "matchWidthOrHeight": 0},
      {"type": "GraphicRaycaster"}
    ],
    "children": [
      {"name": "Money", "components": [
        {"type": "RectTransform", "anchorMin": {"x": 1, "y": 1}, "anchorMax": {"x": 1, "y": 1},
         "pivot": {"x": 1, "y": 1}, "anchoredPosition": {"x": -40, "y": -40}, "sizeDelta": {"x": 400, "y": 100}},
        {"type": "Text", "text": "1000 $", "fontSize": 64, "alignment": 5, "color": "#ffd700"}
      ]},
      {"name": "ForceButton", "components": [
        {"type": "RectTransform", "anchorMin": {"x": 0.5, "y": 0}, "anchorMax": {"x": 0.5, "y": 0},
         "anchoredPosition": {"x": -300, "y": 200}, "sizeDelta": {"x": 250, "y": 250}},
        {"type": "Image", "color": "#3060c0"},
        {"type": "Button", "colors": {"fadeDuration": 0}, "targetGraphic": "ForceButton:Image"}
      ], "children": [
        {"name": "Level", "components": [
          {"type": "RectTransform", "anchorMin": {"x": 0, "y": 0}, "anchorMax": {"x": 1, "y": 1},
           "sizeDelta": {"x": 0, "y": 0}},
          {"type": "Text", "text": "Lv.0", "fontSize": 48, "alignment": 4, "raycastTarget": false}
        ]}
      ]},
      {"name": "FpsToggle", "components": [
        {"type": "RectTransform"},
        {"type": "Image"},
        {"type": "Toggle", "isOn": true}
      ]}
    ]
  })";
  MakeEventSystem();
  auto result = InstantiateJson(scene(), Json::parse(hud), "Hud.json");
  ASSERT_TRUE(result.errors.empty()) << result.errors.front();
  GameObject* button = scene().Find("Hud/ForceButton");
  ASSERT_TRUE(button);
  auto* b = button->GetComponent<Button>();
  // The template names the graphic as "ForceButton:Image", object and component type; it has to
  // resolve to the real component.
  EXPECT_EQ(b->targetGraphic.Get(), button->GetComponent<Image>());
  EXPECT_TRUE(scene().Find("Hud/FpsToggle")->GetComponent<Toggle>()->isOn());
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  // The label on the button is not a hit target; the button under it takes the tap.
  Tap({540 - 300, 200});
  EXPECT_EQ(clicks, 1);

  Vector3 corners[4];
  scene().Find("Hud/Money")->GetComponent<RectTransform>()->GetWorldCorners(corners);
  // Anchor and pivot are both the top right corner, so the text's own top right corner is the
  // screen's moved by (-40, -40).
  EXPECT_EQ(corners[2], Vector3(1080 - 40, 1920 - 40, 0));

  // A clone keeps the layout.
  GameObject& copy = scene().Clone(*scene().Find("Hud/Money"), scene().Find("Hud"));
  // No frame runs between the clone and the reading of its corners, so the layout is brought up to
  // date by hand.
  Canvas::ForceUpdateCanvases();
  copy.GetComponent<RectTransform>()->GetWorldCorners(corners);
  EXPECT_EQ(corners[2], Vector3(1080 - 40, 1920 - 40, 0));
  EXPECT_EQ(copy.GetComponent<Text>()->text, "1000 $");

  std::vector<std::string> bad;
  // Each component has one bad field. Errors are collected rather than thrown, so both show up in
  // one pass.
  auto broken = InstantiateJson(scene(), Json::parse(R"({"name": "X", "components": [
      {"type": "Image", "sprite": "UI/NoSuchSprite"}, {"type": "Text", "fontSize": "big"}]})"), "Broken.json");
  EXPECT_EQ(broken.errors.size(), 2u) << "a missing sprite and a wrong field kind are reported";
  EXPECT_TRUE(broken.root) << "and the rest is still built";
}

TEST_F(DrawTest, ShadowAndOutlineDrawCopiesBehindTheGraphic) {
  GameObject& canvas = MakeCanvas();
  GameObject& label = MakeImage(canvas, "Label", {0, 0}, {10, 10});
  label.GetComponent<Image>()->color = {1, 1, 1, 0.5f};
  auto& shadow = label.AddComponent<Shadow>();
  shadow.effectDistance = {3, -2};
  Frames(1);
  auto& quads = UiDrawList::quads();
  ASSERT_EQ(quads.size(), 2u);
  // The image's lowest corner is (535, 955). The shadow comes first in the list, which puts it
  // behind, and is moved by the effect distance to (538, 953).
  EXPECT_EQ(quads[0].corners[0], Vector2(535 + 3, 955 - 2));
  EXPECT_EQ(quads[0].color, Color(0, 0, 0, 0.25f)) << "the copy takes the graphic's alpha";
  EXPECT_EQ(quads[1].color, Color(1, 1, 1, 0.5f));

  shadow.SetEnabled(false);
  label.AddComponent<Outline>();
  Frames(1);
  // The outline adds four copies to the graphic itself; the disabled shadow adds none.
  EXPECT_EQ(UiDrawList::quads().size(), 5u);
}

// Canvases, parents' rectangles and mesh modifiers are remembered between
// frames; each change to the hierarchy must still show in the next frame.
TEST_F(DrawTest, DrawingFollowsReparentingAndComponentsComingAndGoing) {
  GameObject& wide = MakeCanvas("Wide");
  GameObject& small = scene().CreateGameObject("Small");
  // Each unit of this canvas covers two pixels, so the same screen is only 540 units wide.
  small.AddComponent<Canvas>().scaleFactor = 2;
  GameObject& panel = MakeImage(wide, "Panel", {0, 0}, {0, 0});
  auto& rt = *panel.GetComponent<RectTransform>();
  // Anchors at opposite corners with zero size make the panel as large as its parent, so a stale
  // parent rectangle shows up at once in its width.
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  Frames(1);
  ASSERT_EQ(UiDrawList::quads().size(), 1u);
  EXPECT_EQ(panel.GetComponent<Image>()->canvas(), wide.GetComponent<Canvas>());
  EXPECT_EQ(UiDrawList::quads()[0].corners[2], Vector2(1080, 1920)) << "stretched over the whole screen";

  // Passing false keeps the local layout values, so the anchors stretch the panel over its new
  // canvas.
  panel.transform().SetParent(&small.transform(), false);
  Frames(1);
  EXPECT_EQ(panel.GetComponent<Image>()->canvas(), small.GetComponent<Canvas>());
  EXPECT_FLOAT_EQ(rt.rect().width, 540.0f) << "the new canvas's units are two pixels";

  auto& scaler = small.AddComponent<CanvasScaler>();
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  // The scaler overrides the canvas's own factor of 2: 1080 / 4 = 270 units.
  scaler.scaleFactor = 4;
  Frames(1);
  EXPECT_FLOAT_EQ(small.GetComponent<Canvas>()->effectiveScaleFactor(), 4.0f);
  EXPECT_FLOAT_EQ(rt.rect().width, 270.0f);
  // Destroying the scaler must also undo its factor; the scaler reference is dead from here on.
  scene().DestroyImmediate(scaler);
  Frames(1);
  EXPECT_FLOAT_EQ(rt.rect().width, 540.0f) << "back to the canvas's own scale factor";

  auto& shadow = panel.AddComponent<Shadow>();
  Frames(1);
  EXPECT_EQ(UiDrawList::quads().size(), 2u) << "a shadow added later draws";
  scene().DestroyImmediate(shadow);
  Frames(1);
  EXPECT_EQ(UiDrawList::quads().size(), 1u) << "and goes with its component";
}
