#pragma once
#include <memory>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/SpriteAssets.h"

namespace Vexlo::HyperCasual {

/// A minimal text graphic for debug overlays: fixed-width characters from a
/// bitmap atlas (a 16 x 16 grid of cells, the cell of code c in column c mod
/// 16 and row c div 16 from the top) on a plain background. No font engine,
/// no layout beyond line feeds, so it costs nearly nothing to redraw.
class DebugText : public engine::Graphic {
 public:
  /// The centre of the cell of character 127, which the atlas keeps opaque:
  /// the background samples it so it needs no texture of its own.
  static constexpr float kSolidU = 0.96875f;
  static constexpr float kSolidV = 0.53125f;

  /// The atlas image; its whole texture is the grid.
  std::shared_ptr<engine::Sprite> fontTexture;
  engine::Color backGroundColor{0, 0, 0, 0.5f};
  std::string text;
  float charWidth = 16;
  float charSpace = 1;
  float lineHeight = 36;
  float margin = 8;
  REFLECT_DERIVED(Graphic, fontTexture, backGroundColor, text, charWidth, charSpace, lineHeight, margin)

  const std::string& Text() const { return text; }
  void SetText(std::string value);

  void PopulateMesh(engine::UiMesh& mesh) override;
  /// The quads for `text` in a rectangle: the background first, then one
  /// quad per visible character.
  void BuildMesh(engine::UiMesh& mesh, const engine::Rect& rect) const;

 private:
  struct Key {
    std::string text;
    engine::Rect rect;
    engine::Color color, background;
    float charWidth = 0, charSpace = 0, lineHeight = 0, margin = 0;
    const engine::Texture2D* texture = nullptr;
    bool operator==(const Key&) const = default;
  };
  Key CurrentKey(const engine::Rect& rect) const;

  bool dirty_ = true;
  Key key_;
  engine::UiMesh mesh_;
};

}  // namespace Vexlo::HyperCasual
