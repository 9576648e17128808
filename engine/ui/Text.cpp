/*
 * Keeps a laid-out mesh for a label and copies it out when the graphic is populated. PopulateMesh,
 * layout and the preferred sizes all go through EnsureLayout, which calls Relayout only when the
 * text, its settings, the rectangle or the canvas scale differ from key_. Colour is left out of
 * the key because PopulateMesh sets it on each copied quad.
 */
#include "engine/ui/Text.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Canvas.h"

namespace engine {

REGISTER_COMPONENT(Text)

std::shared_ptr<Font> Text::fontAsset() {
  // A null font_ also leads here, so a font that was not found is requested again at the next
  // layout.
  if (!font_ || fontName_ != font) {
    font_ = Font::Get(font);
    fontName_ = font;
  }
  return font_;
}

void Text::EnsureLayout() {
  Rect rect = rectTransform().rect();
  Canvas* c = canvas();
  float pixelsPerUnit = c ? c->effectiveScaleFactor() : 1.0f;
  // Compared in place: a key built every frame would copy the text every frame.
  if (cached_ && key_.text == text && key_.font == font && key_.fontSize == fontSize && key_.alignment == alignment &&
      key_.lineSpacing == lineSpacing && key_.horizontal == horizontalOverflow && key_.vertical == verticalOverflow &&
      key_.rect == rect && key_.pixelsPerUnit == pixelsPerUnit) {
    return;
  }
  // A new layout input must be added to Key, to the comparison above and to Relayout, or changing
  // it leaves the old mesh showing.
  Key k;
  k.text = text;
  k.font = font;
  k.fontSize = fontSize;
  k.alignment = alignment;
  k.lineSpacing = lineSpacing;
  k.horizontal = horizontalOverflow;
  k.vertical = verticalOverflow;
  k.rect = rect;
  k.pixelsPerUnit = pixelsPerUnit;
  Relayout(k);
}

void Text::Relayout(const Key& key) {
  TextLayoutSettings s;
  auto f = fontAsset();
  s.font = f.get();
  s.fontSize = key.fontSize;
  s.pixelsPerUnit = key.pixelsPerUnit;
  s.rect = key.rect;
  s.alignment = key.alignment;
  s.lineSpacing = key.lineSpacing;
  s.horizontalOverflow = key.horizontal;
  s.verticalOverflow = key.vertical;
  // LayoutText appends to the mesh, so the previous quads must go first.
  mesh_.Clear();
  result_ = LayoutText(key.text, s, &mesh_);
  key_ = key;
  cached_ = true;
}

void Text::PopulateMesh(UiMesh& mesh) {
  EnsureLayout();
  for (const UiMeshQuad& q : mesh_.quads) {
    mesh.quads.push_back(q);
    mesh.quads.back().color = color;
  }
}

const TextLayoutResult& Text::layout() {
  EnsureLayout();
  return result_;
}

float Text::preferredWidth() { return layout().preferredWidth; }
float Text::preferredHeight() { return layout().preferredHeight; }

}  // namespace engine
