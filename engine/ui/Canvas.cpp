/*
 * Turns a tree of UI objects into a flat, ordered list of graphics with their rectangles, alphas
 * and sorting orders. Rebuild does this in two stages: Walk and AddNode record the hierarchy in
 * flat arrays when its structure has changed, then Relayout computes the changing values from
 * those arrays on every call. Canvases enter a shared registry on construction, from which the
 * root canvases are picked and sorted. The scaler supplies the pixels per canvas unit, and the
 * group functions decide whether an object may be interacted with.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Services.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Shadow.h"

namespace engine {

REGISTER_COMPONENT(Canvas)
REGISTER_COMPONENT(CanvasScaler)
REGISTER_COMPONENT(CanvasGroup)

namespace {

// The list belongs to the current Services and holds plain pointers, which the Canvas constructor
// adds and the destructor removes.
std::vector<Canvas*>& Registry() {
  struct Canvases {
    std::vector<Canvas*> all;
  };
  return Services::Current().Get<Canvases>().all;
}

/// Root index, then sibling indices: the object's place in a depth-first walk.
std::vector<int> HierarchyPath(const GameObject& object) {
  std::vector<int> path;
  const Transform* t = &object.transform();
  while (t->parent()) {
    path.push_back(t->GetSiblingIndex());
    t = t->parent();
  }
  path.push_back(t->gameObject().scene().RootIndexOf(t->gameObject()));
  // Collected from the object upwards, so it is reversed to put the root first. An object with
  // sibling index 2 under the root with index 1 gives {1, 2}.
  std::reverse(path.begin(), path.end());
  return path;
}

GraphicRaycaster* ActiveCaster(const GameObject& object) {
  for (auto* caster : object.GetComponents<GraphicRaycaster>()) {
    if (caster->enabled()) return caster;
  }
  return nullptr;
}

}  // namespace

Canvas::Canvas() { Registry().push_back(this); }
Canvas::~Canvas() { std::erase(Registry(), this); }

const std::vector<Canvas*>& Canvas::All() { return Registry(); }

// Caches the root and its scaler until the scene stamp no longer holds. It is const so that const
// queries can call it, hence the mutable fields.
void Canvas::RefreshLookups() const {
  if (lookups_.Holds(scene())) return;
  root_ = const_cast<Canvas*>(this);
  isRoot_ = true;
  for (GameObject* go = gameObject().parentObject(); go; go = go->parentObject()) {
    if (auto* c = go->GetComponent<Canvas>()) {
      // No break here: the loop goes on to the top, so the last canvas found, the outermost one,
      // stays as the root.
      root_ = c;
      isRoot_ = false;
    }
  }
  rootScaler_ = root_->GetComponent<CanvasScaler>();
  lookups_.Take(scene());
}

bool Canvas::isRootCanvas() const {
  RefreshLookups();
  return isRoot_;
}

Canvas& Canvas::rootCanvas() {
  RefreshLookups();
  return *root_;
}

float Canvas::effectiveScaleFactor() const {
  RefreshLookups();
  const Canvas& root = *root_;
  float scale = root.scaleFactor;
  if (const CanvasScaler* scaler = rootScaler_) {
    scale = scaler->ComputeScaleFactor({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
  }
  // A zero or broken scale would divide the screen by zero.
  return std::isfinite(scale) && scale > 1e-4f ? scale : 1.0f;
}

// The nearest canvas that overrides sorting decides, or else the root; nested canvases without an
// override are passed over.
int Canvas::effectiveSortingOrder() const {
  for (const GameObject* go = &gameObject(); go; go = go->parentObject()) {
    const Canvas* c = go->GetComponent<Canvas>();
    if (!c) continue;
    if (c->overrideSorting || c->isRootCanvas()) return c->sortingOrder;
  }
  return sortingOrder;
}

std::vector<Canvas*> Canvas::SortedRootCanvases() {
  struct Keyed {
    Canvas* canvas;
    std::vector<int> path;
  };
  std::vector<Keyed> roots;
  for (Canvas* c : Registry()) {
    if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back({c, HierarchyPath(c->gameObject())});
  }
  // Paths are built once before sorting, as the comparison needs them repeatedly. They compare
  // element by element, so {0, 3} comes before {1}, and a parent before its descendants.
  std::stable_sort(roots.begin(), roots.end(), [](const Keyed& a, const Keyed& b) {
    if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
    return a.path < b.path;
  });
  std::vector<Canvas*> out;
  for (auto& k : roots) out.push_back(k.canvas);
  return out;
}

int Canvas::renderOrder() const {
  const Canvas& root = const_cast<Canvas*>(this)->rootCanvas();
  auto sorted = SortedRootCanvases();
  auto it = std::find(sorted.begin(), sorted.end(), &root);
  return it == sorted.end() ? -1 : static_cast<int>(it - sorted.begin());
}

const std::vector<CanvasEntry>& Canvas::Rebuild() {
  // A canvas that is not an active root drops its lists, so no pointers from an earlier walk
  // remain in them. A nested canvas then hands the call to its root; an inactive root returns an
  // empty list.
  if (!isRootCanvas() || !isActiveAndEnabled()) {
    entries_.clear();
    nodes_.clear();
    walkedScene_ = nullptr;
    if (!isRootCanvas()) return rootCanvas().Rebuild();
    return entries_;
  }
  // The walk is all component look-ups; a pointer cast once per UI element
  // and frame adds up to the whole frame, so it is only redone when the
  // hierarchy may have changed. Everything else the walk read (positions,
  // sorting, group alphas) is a plain field and is read again below.
  const Scene& scene = gameObject().scene();
  if (walkedScene_ != &scene || walkedVersion_ != scene.structureVersion() || nodes_.empty()) {
    entries_.clear();
    nodes_.clear();
    groups_.clear();
    modifiers_.clear();
    GraphicRaycaster* caster = ActiveCaster(gameObject());
    int root = AddNode(gameObject(), -1, caster);
    // Copy: a graphic's layout never reparents, but handlers elsewhere might
    // between passes, and the walk must not depend on it.
    auto children = transform().children();
    for (Transform* child : children) Walk(child->gameObject(), root, caster);
    // Taken after the walk: the rectangles it added are part of what it saw.
    walkedScene_ = &scene;
    walkedVersion_ = scene.structureVersion();
  }
  Relayout();
  return entries_;
}

int Canvas::AddNode(GameObject& object, int parent, GraphicRaycaster* caster) {
  Node node;
  node.rectTransform = &RectTransform::Ensure(object);
  node.parent = parent;
  // Groups, entries and modifiers are stored as slices of shared arrays. With two groups already
  // stored and one enabled group here, firstGroup is 2 and groupCount 1. Slices stay contiguous
  // because children are added only after their parent is complete.
  node.firstGroup = static_cast<int>(groups_.size());
  for (auto* group : object.GetComponents<CanvasGroup>()) {
    if (group->enabled()) groups_.push_back(group);
  }
  node.groupCount = static_cast<int>(groups_.size()) - node.firstGroup;
  node.firstEntry = static_cast<int>(entries_.size());
  for (auto* graphic : object.GetComponents<Graphic>()) {
    if (!graphic->enabled()) continue;
    CanvasEntry e;
    e.graphic = graphic;
    // Taken before the push, so depth equals the entry's index in entries_.
    e.depth = static_cast<int>(entries_.size());
    e.caster = caster;
    e.rectTransform = node.rectTransform;
    e.firstModifier = static_cast<int>(modifiers_.size());
    for (auto* modifier : object.GetComponents<IMeshModifier>()) {
      // The cast is done during the walk and its result kept, so asking whether a modifier is
      // enabled needs no further cast.
      modifiers_.push_back({modifier, dynamic_cast<Behaviour*>(modifier)});
    }
    e.modifierCount = static_cast<int>(modifiers_.size()) - e.firstModifier;
    entries_.push_back(e);
  }
  node.entryCount = static_cast<int>(entries_.size()) - node.firstEntry;
  nodes_.push_back(node);
  return static_cast<int>(nodes_.size()) - 1;
}

// Goes depth first and adds an object before its children, which gives the draw order. It also
// puts each parent at a lower index than its children, and Relayout depends on that.
void Canvas::Walk(GameObject& object, int parent, GraphicRaycaster* caster) {
  if (!object.activeSelf()) return;
  Canvas* nested = object.GetComponent<Canvas>();
  if (nested) {
    // A disabled nested canvas hides its whole subtree.
    if (!nested->enabled()) return;
    // An enabled caster on a nested canvas takes over for its subtree; otherwise the one from
    // above stays in force.
    if (auto* own = ActiveCaster(object)) caster = own;
  }
  int index = AddNode(object, parent, caster);
  // Nodes are addressed by index because nodes_ can reallocate as it grows, which would leave a
  // kept reference dangling.
  nodes_[static_cast<std::size_t>(index)].nested = nested;
  auto children = object.transform().children();
  for (Transform* child : children) Walk(child->gameObject(), index, caster);
}

// One forward pass is enough, since a parent's state is finished before its children read it. A
// 1080 by 1920 screen at scale 2 gives the root a rectangle of 540 by 960 units.
void Canvas::Relayout() {
  float scale = effectiveScaleFactor();
  Vector2 size = Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / scale;
  states_.resize(nodes_.size());
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    const Node& node = nodes_[i];
    NodeState state;
    if (node.parent < 0) {
      node.rectTransform->ApplyRootLayout(size, scale);
      state.rect = node.rectTransform->rect();
      state.sortingOrder = sortingOrder;
    } else {
      // The reference stays valid because states_ got its full size before the loop.
      const NodeState& above = states_[static_cast<std::size_t>(node.parent)];
      state = above;
      if (node.nested && node.nested->overrideSorting) state.sortingOrder = node.nested->sortingOrder;
      state.rect = node.rectTransform->ApplyLayout(above.rect);
    }
    for (int g = node.firstGroup; g < node.firstGroup + node.groupCount; ++g) {
      const CanvasGroup* group = groups_[static_cast<std::size_t>(g)];
      // Such a group replaces what was inherited instead of multiplying it. Under a parent alpha
      // of 0.5, a group of 0.8 gives 0.4, but 0.8 when it ignores its parents.
      if (group->ignoreParentGroups) {
        state.alpha = group->alpha;
        state.raycasts = group->blocksRaycasts;
      } else {
        state.alpha *= group->alpha;
        state.raycasts = state.raycasts && group->blocksRaycasts;
      }
    }
    for (int k = node.firstEntry; k < node.firstEntry + node.entryCount; ++k) {
      CanvasEntry& e = entries_[static_cast<std::size_t>(k)];
      e.sortingOrder = state.sortingOrder;
      e.alpha = state.alpha;
      e.raycastsAllowed = state.raycasts;
      e.rect = state.rect;
    }
    states_[i] = state;
  }
}

void Canvas::ForceUpdateCanvases() {
  for (Canvas* c : SortedRootCanvases()) c->Rebuild();
}

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
  // Guards the divisions and logarithms below against zero and negative sizes.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  float w = screen.x / referenceResolution.x, h = screen.y / referenceResolution.y;
  // With a reference of 1080 by 1920 and a screen of 2160 by 1920, w is 2 and h is 1. Expand gives
  // 1, Shrink gives 2, and a half-way match gives about 1.41.
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(w, h);
    case ScreenMatchMode::Shrink: return std::max(w, h);
    case ScreenMatchMode::MatchWidthOrHeight:
    default: {
      // Blending in log space keeps a half-way match fair to both axes
      // (doubling one and halving the other gives 1).
      float t = Mathf::Clamp01(matchWidthOrHeight);
      return std::pow(2.0f, Mathf::LerpUnclamped(std::log2(w), std::log2(h), t));
    }
  }
}

void CanvasGroup::CollectAbove(const GameObject& object, std::vector<Above>& out) {
  out.clear();
  int level = 0;
  for (const GameObject* go = &object; go; go = go->parentObject(), ++level) {
    for (auto* group : go->GetComponents<CanvasGroup>()) out.push_back({group, level});
  }
}

// Needs the list nearest first, as CollectAbove builds it. One enabled group that is not
// interactable refuses at once; an empty list allows.
bool CanvasGroup::AllowsInteraction(const std::vector<Above>& groups) {
  int stopAfter = -1;
  for (const Above& g : groups) {
    // Only higher levels are cut off. If a group at level 2 ignores its parents, another group on
    // that same object still counts, while one at level 3 does not.
    if (stopAfter >= 0 && g.level > stopAfter) break;
    // A disabled group has no say at all: its ignoreParentGroups does not stop the search either.
    if (!g.group->enabled()) continue;
    if (!g.group->interactable) return false;
    if (g.group->ignoreParentGroups) stopAfter = g.level;
  }
  return true;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
  std::vector<Above> groups;
  CollectAbove(object, groups);
  return AllowsInteraction(groups);
}

}  // namespace engine
