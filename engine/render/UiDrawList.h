#pragma once
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Services.h"
#include "engine/render/Texture.h"

namespace engine {

/// One textured, tinted quad of the screen-space UI, in screen pixels (y up).
struct UiQuad {
  Vector2 corners[4];  // bottom-left, bottom-right, top-right, top-left
  Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Color color = Color::White();
  std::shared_ptr<Texture2D> texture;  // null: plain colour
  /// Drawn in increasing order; quads of one order keep their submission order.
  int sortOrder = 0;
};

/// What the UI submits each frame for the renderer to draw over the 3D scene.
/// Cleared by the renderer after it draws a frame.
class UiDrawList {
 public:
  static void Add(const UiQuad& quad) { quads().push_back(quad); }
  static std::vector<UiQuad>& quads() { return Services::Current().Get<Quads>().submitted; }
  static void Clear() { quads().clear(); }

 private:
  struct Quads {
    std::vector<UiQuad> submitted;
  };
};

}  // namespace engine
