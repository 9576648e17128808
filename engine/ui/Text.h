#pragma once
#include <memory>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {

/// A text label: UTF-8 text drawn with a font asset (Latin, Japanese and
/// Chinese through the font's fallback chain) in its rectangle.
class Text : public Graphic {
 public:
  std::string text;
  /// A font asset name under assets/Fonts.
  std::string font = "Default";
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  REFLECT_DERIVED(Graphic, text, font, fontSize, alignment, lineSpacing, horizontalOverflow, verticalOverflow)

  void PopulateMesh(UiMesh& mesh) override;
  /// The width the text needs on one line per paragraph, and the height it
  /// takes wrapped in the present width.
  float preferredWidth();
  float preferredHeight();
  /// The layout as last drawn (or laid out now if never drawn).
  const TextLayoutResult& layout();
  std::shared_ptr<Font> fontAsset();

 private:
  struct Key {
    std::string text, font;
    int fontSize = 0;
    TextAnchor alignment{};
    float lineSpacing = 0;
    HorizontalWrapMode horizontal{};
    VerticalWrapMode vertical{};
    Rect rect;
    float pixelsPerUnit = 0;
    bool operator==(const Key&) const = default;
  };
  /// Lays the text out again when anything it depends on changed.
  void EnsureLayout();
  void Relayout(const Key& key);

  std::shared_ptr<Font> font_;
  std::string fontName_;
  bool cached_ = false;
  Key key_;
  UiMesh mesh_;
  TextLayoutResult result_;
};

}  // namespace engine
