/*
 * Turns a string into textured quads, one per drawn character over a background rectangle.
 * PopulateMesh rebuilds through BuildMesh only when an input of the drawing changed, and otherwise
 * appends the quads cached in mesh_. SetText marks the cache stale directly; writes to the public
 * fields are caught by comparing keys.
 */
#include "kit/debug/DebugText.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Font.h"

namespace Vexlo::HyperCasual {

REGISTER_COMPONENT(DebugText)

namespace {
constexpr float kCell = 1.0f / 16.0f;
/// Characters beyond the atlas show as a question mark.
constexpr char32_t kMissing = U'?';
}  // namespace

void DebugText::SetText(std::string value) {
  text = std::move(value);
  dirty_ = true;
}

DebugText::Key DebugText::CurrentKey(const engine::Rect& rect) const {
  return Key{text,      rect,      color,      backGroundColor, charWidth,
             charSpace, lineHeight, margin, fontTexture ? fontTexture->texture.get() : nullptr};
}

void DebugText::PopulateMesh(engine::UiMesh& mesh) {
  engine::Rect rect = rectTransform().rect();
  Key key = CurrentKey(rect);
  // dirty_ starts true, so the first call builds even if the key equals the default one.
  if (dirty_ || !(key == key_)) {
    mesh_.Clear();
    BuildMesh(mesh_, rect);
    key_ = std::move(key);
    dirty_ = false;
  }
  mesh.quads.insert(mesh.quads.end(), mesh_.quads.begin(), mesh_.quads.end());
}

void DebugText::BuildMesh(engine::UiMesh& mesh, const engine::Rect& rect) const {
  std::shared_ptr<engine::Texture2D> atlas = fontTexture ? fontTexture->texture : nullptr;
  engine::Vector2 solid{kSolidU, kSolidV};
  mesh.AddRect(rect.min(), rect.max(), backGroundColor, atlas, solid, solid);

  // The pen starts at the top-left corner inside the margin; characters hang
  // down from it.
  float startX = rect.xMin() + margin;
  float x = startX;
  float y = rect.yMax() - margin;
  for (char32_t c : engine::DecodeUtf8(text)) {
    if (c == U'\n') {
      x = startX;
      y -= lineHeight;
      continue;
    }
    // Space and control codes draw no quad but still move the pen.
    if (c >= 33) {
      if (c > 255) c = kMissing;
      float u = static_cast<float>(c % 16) * kCell;
      // Rows count from the top while v grows upwards: 'A' (65) is column 1, row 4, so u starts at
      // 0.0625 and v spans 0.6875 to 0.75.
      float vTop = 1.0f - static_cast<float>(c / 16) * kCell;
      mesh.AddRect({x, y - 2 * charWidth}, {x + charWidth, y}, color, atlas, {u, vTop - kCell}, {u + kCell, vTop});
    }
    x += charWidth + charSpace;
  }
}

}  // namespace Vexlo::HyperCasual
