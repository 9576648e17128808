#pragma once
#include <cstdint>

#include "engine/core/Scene.h"

namespace engine {

/// The scene structure a cached look-up was made in. Looking a component up
/// by type casts every component on the way, and per-frame code asks the same
/// questions every frame (the UI: my canvas, my parent's rectangle; a camera:
/// the colliders of its confiner), so the answers are kept until the hierarchy
/// changes: objects or components added or destroyed, reparenting, activation
/// or enabled flags.
class StructureStamp {
 public:
  bool Holds(const Scene& scene) const { return scene_ == &scene && version_ == scene.structureVersion(); }
  void Take(const Scene& scene) {
    scene_ = &scene;
    version_ = scene.structureVersion();
  }

 private:
  const Scene* scene_ = nullptr;
  std::uint64_t version_ = 0;
};

}  // namespace engine
