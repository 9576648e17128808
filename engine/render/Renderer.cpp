/*
 * Keeps the registry of live renderers and decides when a renderer owns its material. Construction
 * appends to a list held by the current Services, destruction takes the entry out, and All() hands
 * that list to the draw loop. instanced_ records whether material_ belongs to this renderer alone,
 * so material() copies at most once per assignment.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Services.h"

namespace engine {

namespace {
std::vector<Renderer*>& Registry() {
  struct Renderers {
    std::vector<Renderer*> all;
  };
  return Services::Current().Get<Renderers>().all;
}
}  // namespace

Renderer::Renderer() {
  auto& all = Registry();
  registryIndex_ = all.size();
  all.push_back(this);
}

Renderer::~Renderer() {
  auto& all = Registry();
  // Swap-remove keeps removal O(1) with a few hundred renderers coming and going per level.
  if (registryIndex_ < all.size() && all[registryIndex_] == this) {
    // With four entries and index 1 leaving, entry 3 moves to slot 1 and learns its new index. The
    // last entry is written onto itself and popped.
    Renderer* last = all.back();
    all[registryIndex_] = last;
    last->registryIndex_ = registryIndex_;
    all.pop_back();
  }
}

const std::vector<Renderer*>& Renderer::All() { return Registry(); }

Material& Renderer::material() {
  if (!instanced_) {
    auto copy = material_ ? std::make_shared<Material>(*material_) : std::make_shared<Material>("Lit");
    if (material_) copy->name = (material_->name.empty() ? material_->shaderName() : material_->name) + " (Instance)";
    material_ = std::move(copy);
    instanced_ = true;
  }
  return *material_;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  material_ = std::move(material);
  instanced_ = false;
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
  material_ = std::move(material);
  // A null material stays unowned, so the next material() call builds a fresh "Lit" one instead of
  // dereferencing null.
  instanced_ = material_ != nullptr;
}

std::shared_ptr<Material> DefaultLineMaterial() {
  struct LineMaterial {
    std::shared_ptr<Material> material = [] {
      auto m = std::make_shared<Material>("Unlit");
      m->name = "Default-Line";
      m->SetRenderQueue(3000);
      return m;
    }();
  };
  return Services::Current().Get<LineMaterial>().material;
}

}  // namespace engine
