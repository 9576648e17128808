/*
 * Checks text from decoding to drawing: UTF-8 decoding, glyph lookup through a chain of font
 * faces, line breaking, alignment, truncation, and the quads that reach the draw list. Layout
 * tests pass settings straight to LayoutText and inspect its result or the mesh; the component
 * tests go through a canvas and a frame. The last two tests watch how many atlas pages the font
 * holds as sizes keep changing. Tests share the font cached under "Default", so what one leaves in
 * the atlas can be there for the next.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "UiFixture.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

using namespace uitest;

namespace {

// Turns the UV box into a texel rectangle, excluding its right and bottom end, and counts pixels
// whose alpha is above 128. The index takes byte 3 of four per pixel, computed as size_t so that a
// large page does not overflow int.
int InkedPixels(const Texture2D& texture, Vector2 uvMin, Vector2 uvMax) {
  int x0 = static_cast<int>(uvMin.x * texture.width()), x1 = static_cast<int>(uvMax.x * texture.width());
  int y0 = static_cast<int>(uvMin.y * texture.height()), y1 = static_cast<int>(uvMax.y * texture.height());
  int inked = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (texture.pixels()[(static_cast<std::size_t>(y) * texture.width() + x) * 4 + 3] > 128) ++inked;
    }
  }
  return inked;
}

// Keeps a plain pointer to the font, so the font must outlive the settings. Fields not set here
// keep their defaults.
TextLayoutSettings Settings(Font& font, Rect rect, int size = 40) {
  TextLayoutSettings s;
  s.font = &font;
  s.fontSize = size;
  s.rect = rect;
  return s;
}

}  // namespace

TEST(TextLayoutTest, GameTextsProduceOneQuadPerInkedGlyph) {
  auto font = Font::Get("Default");
  ASSERT_GE(font->faceCount(), 2) << "the Latin and the CJK face";
  // Spaces and newlines make no quad: "No internet connection" has 22 characters, two of them
  // spaces, which leaves 20.
  struct Case {
    const char* text;
    int inked;  // characters that leave ink
  } cases[] = {
      {"No internet connection", 20},
      {"インターネット接続がありません", 15},
      {"没有网络连接", 6},
      {"Lv.12", 5},
      {"1234 $", 5},
      {"データを読み込めません\n接続を確認してください", 22},
      {"读取数据失败\n请检查您的网络连接状态", 17},
  };
  for (auto& c : cases) {
    UiMesh mesh;
    auto result = LayoutText(c.text, Settings(*font, {0, 0, 2000, 400}), &mesh);
    EXPECT_EQ(result.glyphQuads, c.inked) << c.text;
    EXPECT_EQ(static_cast<int>(mesh.quads.size()), c.inked) << c.text;
    EXPECT_EQ(result.missingCharacters, 0) << c.text;
    for (auto& q : mesh.quads) {
      // Asserted, not just expected, because the next line dereferences the texture.
      ASSERT_TRUE(q.texture) << c.text;
      EXPECT_GT(InkedPixels(*q.texture, q.uvs[0], q.uvs[2]), 0) << c.text << ": an empty glyph bitmap";
    }
  }
}

TEST(TextLayoutTest, CjkCharacterComesFromTheFallbackFaceWithInk) {
  // The face index tells which font file drew a glyph: 0 is the first face, 1 the fallback.
  auto font = Font::Get("Default");
  const Glyph& latin = font->GetGlyph(U'A', 48);
  const Glyph& kana = font->GetGlyph(U'ネ', 48);
  const Glyph& han = font->GetGlyph(U'网', 48);
  EXPECT_EQ(latin.face, 0);
  EXPECT_EQ(kana.face, 1);
  EXPECT_EQ(han.face, 1);
  ASSERT_TRUE(han.texture);
  EXPECT_GT(han.size.x, 20);
  EXPECT_GT(han.size.y, 20);
  // A dense ideograph inks a good share of its box.
  EXPECT_GT(InkedPixels(*han.texture, han.uvMin, han.uvMax), static_cast<int>(han.size.x * han.size.y * 0.15f));
  EXPECT_GT(han.advance, latin.advance) << "ideographs are full width";
}

TEST(TextLayoutTest, LinesBreakAtNewlinesSpacesAndBetweenCjkCharacters) {
  auto font = Font::Get("Default");
  // A null mesh asks for measurements alone; no quads are collected.
  auto lines = [&](const char* text, float width) {
    return LayoutText(text, Settings(*font, {0, 0, width, 1000}), nullptr).lineCount;
  };
  EXPECT_EQ(lines("Can't load data\nCheck your connection", 2000), 2);
  EXPECT_EQ(lines("No internet connection", 2000), 1);
  float oneLine = LayoutText("No internet connection", Settings(*font, {0, 0, 2000, 100}), nullptr).preferredWidth;
  // At 70 % of its one-line width the text must wrap, and two lines are enough.
  EXPECT_EQ(lines("No internet connection", oneLine * 0.7f), 2);
  // 100 / 40 leaves room for two full-width characters, and six characters then need three lines.
  EXPECT_EQ(lines("没有网络连接", 100), 3) << "two ideographs of 40 units a line";
  EXPECT_GE(lines("Supercalifragilistic", 100), 4) << "a word longer than the line breaks where it must";

  TextLayoutSettings overflow = Settings(*font, {0, 0, 100, 1000});
  overflow.horizontalOverflow = HorizontalWrapMode::Overflow;
  EXPECT_EQ(LayoutText("No internet connection", overflow, nullptr).lineCount, 1);
}

TEST(TextLayoutTest, AlignmentPlacesTheBlockInTheRectangle) {
  auto font = Font::Get("Default");
  // Lays the text out in a rectangle centred on the origin, with y pointing up, and returns the
  // box around its quads. The extremes start out of range so that the first quad replaces them.
  auto bounds = [&](TextAnchor anchor) {
    TextLayoutSettings s = Settings(*font, {-500, -100, 1000, 200});
    s.alignment = anchor;
    UiMesh mesh;
    LayoutText("1234 $", s, &mesh);
    Vector2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
    for (auto& q : mesh.quads) {
      min = glm::min(min, q.corners[0]);
      max = glm::max(max, q.corners[2]);
    }
    return std::make_pair(min, max);
  };
  auto [ulMin, ulMax] = bounds(TextAnchor::UpperLeft);
  EXPECT_NEAR(ulMin.x, -500, 10);
  EXPECT_LT(ulMax.y, 100);
  // The top of the ink lies within one font size, 40 units, of the rectangle's upper edge at 100.
  EXPECT_GT(ulMax.y, 100 - 40);
  auto [mcMin, mcMax] = bounds(TextAnchor::MiddleCenter);
  EXPECT_NEAR((mcMin.x + mcMax.x) * 0.5f, 0, 6);
  EXPECT_NEAR((mcMin.y + mcMax.y) * 0.5f, 0, 12);
  auto [lrMin, lrMax] = bounds(TextAnchor::LowerRight);
  EXPECT_NEAR(lrMax.x, 500, 10);
  EXPECT_GT(lrMin.y, -100 - 15) << "only descenders may dip below";
}

TEST(TextLayoutTest, TruncationKeepsTheLinesThatFitAndAlwaysTheFirst) {
  auto font = Font::Get("Default");
  TextLayoutSettings s = Settings(*font, {0, 0, 1000, 100});
  EXPECT_EQ(LayoutText("a\nb\nc\nd", s, nullptr).lineCount, 2);
  // Too low for even one line of size 40, yet the first is still kept.
  s.rect.height = 5;
  EXPECT_EQ(LayoutText("a\nb\nc\nd", s, nullptr).lineCount, 1);
  s.verticalOverflow = VerticalWrapMode::Overflow;
  EXPECT_EQ(LayoutText("a\nb\nc\nd", s, nullptr).lineCount, 4);
}

TEST(TextLayoutTest, MalformedUtf8DrawsReplacementsNotGarbage) {
  // The literals are split because a hex escape takes in all hex digits that follow: "\xffb" would
  // be read as a single escape, and so would "\x81c".
  std::u32string decoded = DecodeUtf8("a\xff" "b\xe3\x81" "c\xc0\xaf");
  // A replacement stands for one bad byte, not for one bad sequence: the cut-off pair e3 81 gives
  // two, and the overlong c0 af also two.
  EXPECT_EQ(decoded, (std::u32string{U'a', U'\uFFFD', U'b', U'\uFFFD', U'\uFFFD', U'c', U'\uFFFD', U'\uFFFD'}));
  EXPECT_EQ(DecodeUtf8("接続"), U"接続");
}

class TextComponentTest : public UiTest {};

TEST_F(TextComponentTest, LabelIsDrawnAtTheCanvasScaleWithCrispGlyphs) {
  Screen::Configure({540, 960});
  GameObject& canvas = MakeCanvas();
  GameObject& go = scene().CreateGameObject("Money", &canvas);
  auto& rt = go.AddComponent<RectTransform>();
  rt.sizeDelta = {600, 120};
  auto& text = go.AddComponent<Text>();
  text.text = "1234 $";
  text.fontSize = 80;
  text.alignment = TextAnchor::MiddleCenter;
  text.color = {1, 0.8f, 0, 1};
  Frames(1);
  auto& quads = UiDrawList::quads();
  ASSERT_EQ(quads.size(), 5u);
  for (auto& q : quads) {
    EXPECT_EQ(q.color, text.color);
    // Rasterised at 40 pixels (80 units at scale 0.5): a digit is about 30 pixels tall on screen.
    float h = q.corners[2].y - q.corners[0].y;
    EXPECT_GT(h, 20);
    EXPECT_LT(h, 40);
    // UV width times the page size is the glyph's width in texels. Equality with the width on
    // screen means the bitmap is drawn without resampling.
    float w = q.corners[2].x - q.corners[0].x, uw = (q.uvs[2].x - q.uvs[0].x) * Font::kPageSize;
    EXPECT_NEAR(w, uw, 0.01f) << "one texel per screen pixel";
  }
  EXPECT_GT(text.preferredWidth(), 150);
  EXPECT_LT(text.preferredWidth(), 320);

  text.text = "Lv.12";
  Frames(1);
  EXPECT_EQ(UiDrawList::quads().size(), 5u) << "a changed text is laid out again";
}

TEST(TextLayoutTest, FallbackFacesAreReadOnlyWhenACharacterFallsThrough) {
  std::vector<std::string> warnings;
  auto subscription = Log::Subscribe([&](const std::string& text, const std::string&, LogLevel level) {
    if (level == LogLevel::Warning) warnings.push_back(text);
  });
  // The middle entry cannot be read, on purpose. It should cost nothing until a character missing
  // from the first face makes the font try the rest.
  Font font("Chain", {{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
                      {"/nonexistent/missing.ttf", 0},
                      {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0}});
  EXPECT_EQ(font.GetGlyph(U'A', 32).face, 0);
  EXPECT_TRUE(font.HasCharacter(U'z'));
  EXPECT_TRUE(warnings.empty()) << "Latin text needs no fallback face";

  const Glyph& kana = font.GetGlyph(U'ネ', 32);
  // The index counts faces that were loaded, not places in the chain, so the third entry becomes
  // face 1.
  EXPECT_EQ(kana.face, 1) << "the unreadable face is skipped, the CJK face draws it";
  EXPECT_TRUE(kana.texture);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("cannot read /nonexistent/missing.ttf"), std::string::npos);
  EXPECT_EQ(font.faceCount(), 2);
  Log::Unsubscribe(subscription);
}

// A text drawn at ever new sizes (a scale tween over a long session) must
// not grow the atlas without end, and what was laid out before stays inked.
TEST(TextLayoutTest, TextAtEverNewSizesKeepsTheAtlasBounded) {
  auto font = Font::Get("Default");
  UiMesh first;
  // Laid out once and kept. Its quads are examined after 369 further sizes, to show that making
  // room in the atlas does not wipe glyphs a mesh still refers to.
  LayoutText("1234 $", Settings(*font, {0, 0, 2000, 400}, 30), &first);
  ASSERT_FALSE(first.quads.empty());
  std::size_t most = 0;
  for (int size = 31; size < 400; ++size) {
    UiMesh mesh;
    auto result = LayoutText("Lv.12 1234 $ 没有网络连接", Settings(*font, {0, 0, 8000, 1000}, size), &mesh);
    EXPECT_EQ(result.missingCharacters, 0) << size;
    // Taken after every layout, so a peak in the middle of the run counts even if pages are let go
    // later.
    most = std::max(most, font->pages().size());
  }
  EXPECT_LE(most, Font::kMaxAtlasPages + 1);
  for (auto& q : first.quads) EXPECT_GT(InkedPixels(*q.texture, q.uvs[0], q.uvs[2]), 0);
}

// Resolution control steps the render resolution up and down on a phone that
// runs hot; each step draws every text at new sizes. The glyphs of the old
// sizes are let go once the atlas needs a second page, where they filled five
// pages before (the showcase soak grew by a page every half hour of play).
TEST(TextLayoutTest, ResolutionStepsKeepTheAtlasToTwoPages) {
  // Saved because the loop changes the global screen state, which is put back at the end.
  Screen::State saved = Screen::Mutable();
  // Starts from an empty atlas, so pages left by earlier tests are not counted.
  Font::ClearCache();
  auto font = Font::Get("Default");
  std::size_t most = 0;
  for (int step = 0; step < 300; ++step) {
    // Runs from 0.4 to 0.998, so a text of size 84 is drawn at about 34 to 84 pixels, a little
    // larger at each step.
    float scale = 0.4f + 0.002f * static_cast<float>(step);
    Screen::SetResolution(static_cast<int>(1080 * scale), static_cast<int>(1920 * scale), false);
    UiMesh mesh;
    auto s = Settings(*font, {0, 0, 4000, 1000}, 84);
    s.pixelsPerUnit = scale;
    LayoutText("LEVEL 12 CLEAR! +150 $ Nice! Great! Awesome! Amazing! TAP TO START, SETTINGS", s, &mesh);
    ASSERT_FALSE(mesh.quads.empty());
    most = std::max(most, font->pages().size());
  }
  EXPECT_LE(most, 2u);
  // At one resolution the atlas grows as before: no text is inked again every frame.
  Font::ClearCache();
  // Fetched again after the cache was cleared, so that the count starts from a new font.
  font = Font::Get("Default");
  most = 0;
  // Here the size changes but the resolution does not, so old glyphs are kept and the atlas is
  // expected to pass two pages.
  for (int size = 31; size < 200; ++size) {
    LayoutText("LEVEL 12 CLEAR! +150 $", Settings(*font, {0, 0, 8000, 1000}, size), nullptr);
    most = std::max(most, font->pages().size());
  }
  EXPECT_GT(most, 2u);
  Screen::Configure(saved);
  // Drops the pages filled here, so that later tests do not inherit them.
  Font::ClearCache();
}
