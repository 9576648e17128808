#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Services.h"
#include "engine/render/Texture.h"

namespace engine {

/// One camera-facing particle in world space.
struct ParticleBillboard {
  Vector3 position{0.0f};
  float size = 1.0f;  // world units, edge length
  Color color = Color::White();
  float rotation = 0.0f;  // degrees about the view direction
};

enum class ParticleBlend { Alpha, Additive };

/// The billboards of one emitter for one frame.
struct ParticleBatch {
  std::shared_ptr<Texture2D> texture;  // null: a soft round dot
  ParticleBlend blend = ParticleBlend::Alpha;
  int sortingOrder = 0;
  std::size_t first = 0, count = 0;  // range in ParticleDrawList::billboards()
};

/// What particle emitters submit each frame for the renderer to draw after
/// the scene's surfaces (depth-tested, not depth-writing, back to front).
/// Cleared by the render system at the end of each frame, drawn or not.
class ParticleDrawList {
 public:
  /// Starts an emitter's batch; Add() appends to the batch begun last.
  static void Begin(std::shared_ptr<Texture2D> texture = nullptr, ParticleBlend blend = ParticleBlend::Alpha,
                    int sortingOrder = 0) {
    ParticleBatch b;
    b.texture = std::move(texture);
    b.blend = blend;
    b.sortingOrder = sortingOrder;
    b.first = state().billboards.size();
    state().batches.push_back(std::move(b));
  }
  static void Add(const ParticleBillboard& billboard) {
    auto& s = state();
    if (s.batches.empty()) Begin();
    s.billboards.push_back(billboard);
    s.batches.back().count += 1;
  }
  static const std::vector<ParticleBatch>& batches() { return state().batches; }
  static const std::vector<ParticleBillboard>& billboards() { return state().billboards; }
  /// Keeps the capacity, so a steady particle load allocates nothing per frame.
  static void Clear() {
    state().batches.clear();
    state().billboards.clear();
  }

 private:
  struct State {
    std::vector<ParticleBatch> batches;
    std::vector<ParticleBillboard> billboards;
  };
  static State& state() { return Services::Current().Get<State>(); }
};

}  // namespace engine
