/*
 * Checks the quads that the debug text builds from a bitmap font atlas, and the vector formatting
 * beside it. A case makes a text under a canvas, sets its string, asks for the mesh and compares
 * positions and atlas cells with values worked out by hand. Quad 0 is the background and the
 * visible characters follow in reading order, so an empty string still gives one quad.
 */
#include <gtest/gtest.h>

#include "engine/ui/UiFixture.h"
#include "kit/debug/DebugText.h"
#include "kit/debug/LunaSupport.h"

namespace {
using namespace uitest;
using Vexlo::HyperCasual::DebugText;
using Vexlo::HyperCasual::LunaSupport;

constexpr float kCell = 1.0f / 16.0f;

struct QuadCase {
  Vector2 min, max;
  Vector2 uvMin, uvMax;
};

// Corners 0 and 2 are the lower left and upper right. Positions are compared exactly, texture
// coordinates within float tolerance.
void ExpectQuad(const UiMeshQuad& q, const QuadCase& want, const std::string& what) {
  EXPECT_EQ(q.corners[0], want.min) << what;
  EXPECT_EQ(q.corners[2], want.max) << what;
  EXPECT_FLOAT_EQ(q.uvs[0].x, want.uvMin.x) << what;
  EXPECT_FLOAT_EQ(q.uvs[0].y, want.uvMin.y) << what;
  EXPECT_FLOAT_EQ(q.uvs[2].x, want.uvMax.x) << what;
  EXPECT_FLOAT_EQ(q.uvs[2].y, want.uvMax.y) << what;
}

/// The atlas cell of code c: column c % 16, row c / 16 counted from the top.
QuadCase Glyph(int c, Vector2 topLeft) {
  // Rows count down while v grows upwards. For 'A', code 65, column 1 and row 4 give u 0.0625 and
  // top 0.75, so the cell spans v 0.6875 to 0.75.
  float u = static_cast<float>(c % 16) * kCell, top = 1 - static_cast<float>(c / 16) * kCell;
  return {{topLeft.x, topLeft.y - 32}, {topLeft.x + 16, topLeft.y}, {u, top - kCell}, {u + kCell, top}};
}

class DebugTextTest : public UiTest {
 protected:
  DebugText& MakeText(Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
    GameObject& canvas = MakeCanvas();
    GameObject& go = scene().CreateGameObject("Debug", &canvas);
    auto& rt = go.AddComponent<RectTransform>();
    rt.sizeDelta = size;
    rt.pivot = pivot;
    auto& text = go.AddComponent<DebugText>();
    text.fontTexture = SpriteAssets::Load("Vexlo/Debug/DebugFont");
    text.color = Color{1, 1, 0, 1};
    text.backGroundColor = Color{0, 0, 0, 0.5f};
    return text;
  }
  UiMesh Mesh(DebugText& text) {
    UiMesh mesh;
    Canvas::ForceUpdateCanvases();
    text.PopulateMesh(mesh);
    return mesh;
  }
};

TEST_F(DebugTextTest, ALineFeedStartsANewLineAtTheMarginAndSpacesOnlyAdvance) {
  DebugText& text = MakeText({200, 100});
  text.SetText("AB\n C");
  UiMesh mesh = Mesh(text);
  ASSERT_EQ(mesh.quads.size(), 4u) << "background, A, B, C: no quad for the line feed or the space";

  // The background spans the rectangle and samples the solid cell (code 127).
  ExpectQuad(mesh.quads[0], {{-100, -50}, {100, 50}, {0.96875f, 0.53125f}, {0.96875f, 0.53125f}}, "background");
  EXPECT_EQ(mesh.quads[0].color, (Color{0, 0, 0, 0.5f}));
  // Pen from the top-left corner inside the 8-pixel margin; 16 + 1 pixels a character; lines 36 apart.
  ExpectQuad(mesh.quads[1], Glyph('A', {-92, 42}), "A");
  // B is at -92 + 17 = -75. On the second line the space takes the same 17 pixels, so C starts at
  // -75 too, at height 42 - 36 = 6.
  ExpectQuad(mesh.quads[2], Glyph('B', {-75, 42}), "B");
  ExpectQuad(mesh.quads[3], Glyph('C', {-75, 6}), "C after the space on the second line");
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(mesh.quads[i].color, (Color{1, 1, 0, 1}));
  for (auto& q : mesh.quads) EXPECT_EQ(q.texture, text.fontTexture->texture);
}

TEST_F(DebugTextTest, AnOffCentrePivotKeepsTheTextInsideItsRectangle) {
  DebugText& text = MakeText({200, 100}, {0, 1});
  text.SetText("x");
  UiMesh mesh = Mesh(text);
  ASSERT_EQ(mesh.quads.size(), 2u);
  // The pivot puts the origin at the top left. Both texture corners are one point, the middle of
  // cell 127 in column 15, row 7: 15.5 / 16 = 0.96875 and 1 - 7.5 / 16 = 0.53125.
  ExpectQuad(mesh.quads[0], {{0, -100}, {200, 0}, {0.96875f, 0.53125f}, {0.96875f, 0.53125f}}, "background");
  ExpectQuad(mesh.quads[1], Glyph('x', {8, -8}), "x");
}

TEST_F(DebugTextTest, CharactersBeyondTheAtlasShowAsAQuestionMark) {
  DebugText& text = MakeText({400, 100});
  text.SetText("\xc3\xa9\xe2\x86\x92");  // é (in the atlas), → (not)
  UiMesh mesh = Mesh(text);
  // Five bytes but two characters, since the string is read as UTF-8, plus the background.
  ASSERT_EQ(mesh.quads.size(), 3u);
  ExpectQuad(mesh.quads[1], Glyph(0xe9, {-192, 42}), "e acute");
  ExpectQuad(mesh.quads[2], Glyph('?', {-175, 42}), "arrow");
}

TEST_F(DebugTextTest, ANewTextRebuildsTheMesh) {
  DebugText& text = MakeText({200, 100});
  text.SetText("A");
  EXPECT_EQ(Mesh(text).quads.size(), 2u);
  text.SetText("A B");
  EXPECT_EQ(Mesh(text).quads.size(), 3u);
  text.text = "";  // written directly, as a template does
  // The change must be noticed although SetText() was not called; only the background is left.
  EXPECT_EQ(Mesh(text).quads.size(), 1u);
}

TEST_F(DebugTextTest, TheAtlasKeepsTheBackgroundCellOpaque) {
  auto sprite = SpriteAssets::Load("Vexlo/Debug/DebugFont");
  ASSERT_TRUE(sprite && sprite->texture);
  const Texture2D& atlas = *sprite->texture;
  ASSERT_EQ(atlas.width() % 16, 0);
  int x = static_cast<int>(DebugText::kSolidU * static_cast<float>(atlas.width()));
  int y = static_cast<int>(DebugText::kSolidV * static_cast<float>(atlas.height()));
  // Four bytes a pixel, alpha last; 255 leaves the background's opacity to its own colour.
  EXPECT_EQ(atlas.pixels()[(static_cast<std::size_t>(y) * atlas.width() + x) * 4 + 3], 255);
}

struct FormatCase {
  std::string text, want;
};

TEST(LunaSupportTest, VectorsAsText) {
  // 2.25 at one digit gives 2.2 and 0.5 at none gives 0: exact ties go to the even digit. The
  // quaternion is built with w first but written with w last, hence the 1 at the end. N groups
  // thousands with commas.
  const FormatCase cases[] = {
      {LunaSupport::ToString(Vector2{1.5f, -2}, "F2"), "(1.50, -2.00)"},
      {LunaSupport::ToString(Vector3{1, 2.25f, -3}, "F1"), "(1.0, 2.2, -3.0)"},
      {LunaSupport::ToString(Vector3{0.1f, 2, 1234.5f}, ""), "(0.1, 2, 1234.5)"},
      {LunaSupport::ToString(Quaternion{1, 0, 0.5f, 0}, "F0"), "(0, 0, 0, 1)"},
      {LunaSupport::ToString(Vector2{1234.5f, 0}, "N1"), "(1,234.5, 0.0)"},
      {LunaSupport::ToString(Vector2{-1234567, 0}, "N0"), "(-1,234,567, 0)"},
  };
  for (auto& c : cases) EXPECT_EQ(c.text, c.want);
  // An unknown letter and a precision that is no number both throw instead of falling back to a
  // default format.
  EXPECT_THROW(LunaSupport::ToString(Vector2{1, 2}, "Q2"), std::invalid_argument);
  EXPECT_THROW(LunaSupport::ToString(Vector2{1, 2}, "Fx"), std::invalid_argument);
}

}  // namespace
