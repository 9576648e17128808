#pragma once
#include <string_view>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

struct TextLayoutSettings {
  Font* font = nullptr;
  int fontSize = 14;
  /// Screen pixels per layout unit (the canvas scale): glyphs are rasterised
  /// at the size they are seen at, and laid out in layout units.
  float pixelsPerUnit = 1;
  Rect rect;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  Color color = Color::White();
};

struct TextLayoutResult {
  int glyphQuads = 0;
  int lineCount = 0;
  /// Characters no face of the font has (drawn as missing-glyph boxes).
  int missingCharacters = 0;
  /// The width the text needs unwrapped, and the height it takes as laid out.
  float preferredWidth = 0;
  float preferredHeight = 0;
};

/// Lays out UTF-8 text in a rectangle: lines break at "\n" and, when
/// wrapping, at spaces or between CJK characters (a word longer than the line
/// breaks where it must). Appends one quad per inked glyph to `mesh` (which may be null).
TextLayoutResult LayoutText(std::string_view utf8, const TextLayoutSettings& settings, UiMesh* mesh);

}  // namespace engine
