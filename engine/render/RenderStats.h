#pragma once

namespace engine {

/// What the last drawn frame took: draw calls by pass and the scene target's size.
struct RenderStats {
  int drawCalls = 0;
  int meshDraws = 0;
  int outlineDraws = 0;
  int shadowDraws = 0;
  int ribbons = 0;
  int particles = 0;
  int uiQuads = 0;
  int sceneWidth = 0, sceneHeight = 0, samples = 1;
};

}  // namespace engine
