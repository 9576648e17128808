/*
 * Turns UTF-8 text into positioned glyph quads and measurements. LayoutText decodes the text and
 * splits it at newlines, BreakParagraph cuts each paragraph into lines, and the lines that fit are
 * placed from the top down, with y pointing up. A Line is an index range into the decoded text, so
 * that text must stay unchanged until placing is done. Measurer scales advances and kerning from
 * raster pixels to layout units, so widths compare directly with the rectangle.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

/// Scripts written without spaces: a line may break between any two of them.
bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) ||  // radicals, kana, CJK symbols, unified ideographs
         (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul
         (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
         (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
         (c >= 0x20000 && c <= 0x2FFFF);
}

/// Punctuation that must not start a line (it stays with the character before).
bool NoBreakBefore(char32_t c) {
  switch (c) {
    case U'、': case U'。': case U'，': case U'．': case U'！': case U'？': case U'）': case U'」':
    case U'』': case U'ー': case U'ッ': case U'っ': case U'ャ': case U'ゃ': case U'ュ': case U'ゅ':
    case U'ョ': case U'ょ': case U'ァ': case U'ぁ': case U'ィ': case U'ぃ': case U'ゥ': case U'ぅ':
    case U'ェ': case U'ぇ': case U'ォ': case U'ぉ': case U'：': case U'；':
      return true;
    default:
      return false;
  }
}

struct Line {
  std::size_t begin, end;  // [begin, end) in the code points
};

class Measurer {
 public:
  Measurer(const TextLayoutSettings& s, const std::u32string& text, int raster, float k)
      : s_(s), text_(text), raster_(raster), k_(k) {}
  float Advance(std::size_t i) const {
    float a = s_.font->GetGlyph(text_[i], raster_).advance;
    return a * k_;
  }
  float Kern(std::size_t i) const {
    if (i == 0) return 0;
    return s_.font->Kerning(text_[i - 1], text_[i], raster_) * k_;
  }
  /// Width of [begin, end) without trailing spaces.
  float Width(std::size_t begin, std::size_t end) const {
    while (end > begin && IsSpace(text_[end - 1])) --end;
    // Kerning is skipped at `begin`, because the character before it is not part of this range.
    float w = 0;
    for (std::size_t i = begin; i < end; ++i) w += Advance(i) + (i > begin ? Kern(i) : 0);
    return w;
  }

 private:
  // Both are references, so the settings and the decoded text must outlive the Measurer.
  const TextLayoutSettings& s_;
  const std::u32string& text_;
  int raster_;
  float k_;
};

void BreakParagraph(const std::u32string& text, std::size_t begin, std::size_t end, bool wrap, float width,
                    const Measurer& m, std::vector<Line>& lines) {
  // Greedy breaking: each pass emits one line holding as much as fits from `start`. An empty
  // paragraph still emits one empty line, which keeps blank lines in the height.
  std::size_t start = begin;
  while (true) {
    if (!wrap) {
      lines.push_back({start, end});
      return;
    }
    float lineWidth = 0;
    std::size_t lastBreak = start;
    std::size_t i = start;
    bool broke = false;
    for (; i < end; ++i) {
      char32_t c = text[i];
      // This runs before the width test so that a CJK character that overflows can itself move to
      // the next line, even after Latin text.
      if (i > start && IsCjk(c) && !NoBreakBefore(c)) lastBreak = std::max(lastBreak, i);
      float advance = m.Advance(i) + (i > start ? m.Kern(i) : 0);
      // Spaces may hang past the edge without causing a break. Requiring i > start puts at least
      // one character on each line, so the loop advances even at zero width. The small tolerance
      // absorbs rounding.
      if (!IsSpace(c) && lineWidth + advance > width + 1e-3f && i > start) {
        // With characters 10 wide and a width of 50, "aa bbb" overflows at index 5 and is cut at
        // 3, after the space; "aabbbb" has no break point and is cut at 5, inside the word.
        std::size_t cut = lastBreak > start ? lastBreak : i;
        lines.push_back({start, cut});
        start = cut;
        while (start < end && IsSpace(text[start])) ++start;
        broke = true;
        break;
      }
      lineWidth += advance;
      // The break falls after the space or hyphen, so a hyphen stays at the end of its line.
      if (IsSpace(c) || c == U'-') lastBreak = i + 1;
      else if (IsCjk(c) && !(i + 1 < end && NoBreakBefore(text[i + 1]))) lastBreak = i + 1;
    }
    if (!broke) {
      lines.push_back({start, end});
      return;
    }
    if (start >= end) return;
  }
}

}  // namespace

TextLayoutResult LayoutText(std::string_view utf8, const TextLayoutSettings& s, UiMesh* mesh) {
  TextLayoutResult result;
  // Without a usable font or a positive size the mesh is left untouched.
  if (!s.font || !s.font->HasFace() || s.fontSize <= 0) return result;
  std::u32string text;
  for (char32_t c : DecodeUtf8(utf8)) {
    // Dropping carriage returns makes a CR LF pair count as one line break.
    if (c != U'\r') text.push_back(c);
  }

  float ppu = s.pixelsPerUnit > 0 && std::isfinite(s.pixelsPerUnit) ? s.pixelsPerUnit : 1.0f;
  // Size 14 at 1.5 pixels per unit rasterises at 21, and k is 14 / 21, so an advance of 12 raster
  // pixels becomes 8 units. The lower clamp keeps the division for k away from zero; above 512 the
  // glyphs are enlarged through k.
  int raster = std::clamp(static_cast<int>(std::lround(static_cast<float>(s.fontSize) * ppu)), 1, 512);
  // Layout units per raster pixel: glyphs drawn at the seen size, placed in canvas units.
  float k = static_cast<float>(s.fontSize) / static_cast<float>(raster);
  Measurer m(s, text, raster, k);

  std::vector<Line> lines;
  bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
  std::size_t paragraph = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // The extra pass at text.size() closes the last paragraph, so "a\n" gives two lines, the
    // second empty.
    if (i == text.size() || text[i] == U'\n') {
      BreakParagraph(text, paragraph, i, wrap, s.rect.width, m, lines);
      float unwrapped = m.Width(paragraph, i);
      result.preferredWidth = std::max(result.preferredWidth, unwrapped);
      paragraph = i + 1;
    }
  }

  float ascent = s.font->ascent(raster) * k;
  float descent = s.font->descent(raster) * k;
  float lineHeight = s.font->lineHeight(raster) * k * s.lineSpacing;
  auto blockHeight = [&](std::size_t n) {
    // Line spacing counts only between lines: three lines with lineHeight 20, ascent 15 and
    // descent -5 take 2 * 20 + 20 = 60.
    return n == 0 ? 0.0f : static_cast<float>(n - 1) * lineHeight + (ascent - descent);
  };
  // Taken before truncation, so it reports the height the whole text needs.
  result.preferredHeight = blockHeight(lines.size());
  if (s.verticalOverflow == VerticalWrapMode::Truncate && blockHeight(lines.size()) > s.rect.height + 1e-3f &&
      lines.size() > 1) {
    // Lines that do not fit are dropped; the first always shows, so a box a
    // little too small still says something.
    std::size_t fit = 1;
    while (fit < lines.size() && blockHeight(fit + 1) <= s.rect.height + 1e-3f) ++fit;
    lines.resize(fit);
  }
  result.lineCount = static_cast<int>(lines.size());

  // Relies on TextAnchor being numbered row by row: 7 gives 7 / 3 = 2 (lower) and 7 % 3 = 1
  // (centre).
  int vertical = static_cast<int>(s.alignment) / 3;    // 0 upper, 1 middle, 2 lower
  int horizontal = static_cast<int>(s.alignment) % 3;  // 0 left, 1 centre, 2 right
  float height = blockHeight(lines.size());
  float top = vertical == 0 ? s.rect.yMax() : (vertical == 1 ? s.rect.center().y + height * 0.5f : s.rect.yMin() + height);

  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    float baseline = top - ascent - static_cast<float>(li) * lineHeight;
    float w = m.Width(line.begin, line.end);
    float x = horizontal == 0 ? s.rect.xMin() : (horizontal == 1 ? s.rect.center().x - w * 0.5f : s.rect.xMax() - w);
    for (std::size_t i = line.begin; i < line.end; ++i) {
      if (i > line.begin) x += m.Kern(i);
      const Glyph& g = s.font->GetGlyph(text[i], raster);
      // A missing character is counted, yet it still advances x and may draw a quad.
      if (g.face < 0 || (g.face == 0 && g.glyphIndex == 0 && !IsSpace(text[i]))) ++result.missingCharacters;
      if (g.texture && g.size.x > 0 && g.size.y > 0) {
        Vector2 min{x + g.offset.x * k, baseline + g.offset.y * k};
        Vector2 max = min + g.size * k;
        if (mesh) {
          mesh->AddRect(min, max, s.color, g.texture, g.uvMin, g.uvMax);
          mesh->quads.back().pixelSnap = true;
        }
        // Counted without a mesh too, so a measuring call reports the same number.
        ++result.glyphQuads;
      }
      x += g.advance * k;
    }
  }
  return result;
}

}  // namespace engine
