#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"

namespace engine {

class Mesh;

/// One mesh placed in the world, as a renderer hands it to the draw loop.
struct RenderPart {
  const Mesh* mesh = nullptr;
  Matrix4 localToWorld{1.0f};
};

/// One point of a camera-facing strip (lines, trails), in world space.
struct RibbonPoint {
  Vector3 position{0.0f};
  float width = 1;
  Color color;
};

/// What draws something in the world: its material, its world bounds and
/// whether the main camera sees it. Visibility changes reach the object's
/// behaviours as OnBecameVisible / OnBecameInvisible, headless too.
class Renderer : public Behaviour {
 public:
  Renderer();
  ~Renderer() override;

  /// This renderer's own material: on first use a copy of the shared one is
  /// made and used from then on (so sharedMaterial() returns it too), and
  /// changes to it touch no other renderer.
  Material& material();
  /// The material as assigned, possibly used by many renderers.
  const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
  void SetSharedMaterial(std::shared_ptr<Material> material);
  /// Assigns a material as this renderer's own (no copy is made on material()).
  void SetMaterial(std::shared_ptr<Material> material);
  bool hasInstancedMaterial() const { return instanced_; }

  bool castShadows = true;
  bool receiveShadows = true;
  /// Blended renderers of a higher order draw later.
  int sortingOrder = 0;

  /// The world-space box around what this renderer draws.
  Bounds bounds() const { return ComputeBounds(); }
  /// Seen by the main camera's view volume in the last drawn or culled frame.
  bool isVisible() const { return visible_; }

  enum class Kind { Mesh, Ribbon };
  virtual Kind kind() const = 0;
  /// Meshes and their world matrices (Kind::Mesh).
  virtual void AppendParts(std::vector<RenderPart>&) const {}
  /// Strip points in world space, start first (Kind::Ribbon).
  virtual void AppendRibbon(std::vector<RibbonPoint>&) const {}
  /// Nothing to draw (no mesh, no points): never visible.
  virtual bool empty() const = 0;

  /// Every live renderer, in creation order except where one was removed.
  static const std::vector<Renderer*>& All();

  template <class Visitor>
  void VisitFields(Visitor& visitor) {
    visitor("material", material_);
    visitor("castShadows", castShadows);
    visitor("receiveShadows", receiveShadows);
    visitor("sortingOrder", sortingOrder);
  }

 protected:
  virtual Bounds ComputeBounds() const = 0;

 private:
  friend class RenderSystem;
  std::shared_ptr<Material> material_;
  bool instanced_ = false;
  bool visible_ = false;
  std::size_t registryIndex_ = 0;
};

/// The material lines and trails use when given none: unlit white, blended.
std::shared_ptr<Material> DefaultLineMaterial();

}  // namespace engine
