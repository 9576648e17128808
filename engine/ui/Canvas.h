#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/StructureStamp.h"

namespace engine {

class Graphic;
class GraphicRaycaster;
class CanvasGroup;
class CanvasScaler;
struct IMeshModifier;

/// A mesh modifier on a graphic's object, with the behaviour it is (to ask
/// whether it is enabled), or null when it is not a behaviour.
struct CanvasMeshModifier {
  IMeshModifier* modifier = nullptr;
  Behaviour* behaviour = nullptr;
};

/// A graphic as a canvas draws it this frame.
struct CanvasEntry {
  Graphic* graphic = nullptr;
  /// Draw position within the root canvas: later is in front.
  int depth = 0;
  /// The sorting order in force (the root's, or a nested canvas's override).
  int sortingOrder = 0;
  /// Product of the canvas groups' alphas above it.
  float alpha = 1;
  /// No canvas group above it turns ray casts off.
  bool raycastsAllowed = true;
  /// The graphic ray caster answering for it: the nearest canvas above it that has one.
  GraphicRaycaster* caster = nullptr;
  /// The graphic's rectangle object and, from this call's layout pass, its rectangle.
  RectTransform* rectTransform = nullptr;
  Rect rect;
  /// The mesh modifiers on the graphic's object, in component order (Canvas::Modifiers).
  int firstModifier = 0, modifierCount = 0;
};

/// A screen-space UI layer drawn over the 3D scene. A root canvas covers the
/// whole screen: its rectangle is the screen in canvas units (pixels divided
/// by the scale factor) and its world units are screen pixels. Canvases nested
/// in another are part of the root's drawing; one with overrideSorting draws
/// its subtree at its own sortingOrder.
class Canvas : public Behaviour {
 public:
  Canvas();
  ~Canvas() override;

  int sortingOrder = 0;
  bool overrideSorting = false;
  /// Canvas units to pixels when the object has no CanvasScaler.
  float scaleFactor = 1;
  REFLECT(sortingOrder, overrideSorting, scaleFactor)

  bool isRootCanvas() const;
  Canvas& rootCanvas();
  /// The scale in force: the root's scaler's, or its scaleFactor.
  float effectiveScaleFactor() const;
  /// Root canvases draw in increasing sorting order, then hierarchy order;
  /// this is the root's place in that order (-1 when it is not drawn).
  int renderOrder() const;
  int effectiveSortingOrder() const;

  /// Lays out this root canvas's tree and lists its graphics in draw order.
  /// The list holds plain pointers: use it at once, before anything can be destroyed.
  /// The tree is walked again only after the scene's structure changed; the
  /// layout, sorting and canvas groups' values are brought up to date on every call.
  const std::vector<CanvasEntry>& Rebuild();
  /// The mesh modifiers of an entry of the last Rebuild.
  const CanvasMeshModifier* Modifiers(const CanvasEntry& entry) const { return modifiers_.data() + entry.firstModifier; }

  static const std::vector<Canvas*>& All();
  /// Active, enabled root canvases in draw order.
  static std::vector<Canvas*> SortedRootCanvases();
  /// Lays out every root canvas now (reading positions right after changing anchors).
  static void ForceUpdateCanvases();

 private:
  /// An active object of the tree as the last walk found it, in walk order.
  struct Node {
    RectTransform* rectTransform = nullptr;
    int parent = -1;  // index in nodes_; -1 for the root
    Canvas* nested = nullptr;  // an enabled nested canvas on the object
    int firstGroup = 0, groupCount = 0;  // its enabled canvas groups, in groups_
    int firstEntry = 0, entryCount = 0;  // its enabled graphics, in entries_
  };
  /// What a node hands down to its children in a layout pass.
  struct NodeState {
    Rect rect;
    float alpha = 1;
    bool raycasts = true;
    int sortingOrder = 0;
  };

  void Walk(GameObject& object, int parent, GraphicRaycaster* caster);
  int AddNode(GameObject& object, int parent, GraphicRaycaster* caster);
  void Relayout();

  std::vector<CanvasEntry> entries_;
  std::vector<CanvasMeshModifier> modifiers_;
  std::vector<Node> nodes_;
  std::vector<CanvasGroup*> groups_;
  std::vector<NodeState> states_;
  const Scene* walkedScene_ = nullptr;
  std::uint64_t walkedVersion_ = 0;
  // The canvases above this one and the root's scaler, as the hierarchy stands.
  void RefreshLookups() const;
  mutable StructureStamp lookups_;
  mutable bool isRoot_ = true;
  mutable Canvas* root_ = nullptr;
  mutable const CanvasScaler* rootScaler_ = nullptr;
};

/// Scales a root canvas with the screen: with ScaleWithScreenSize, a canvas
/// designed at the reference resolution keeps its proportions on any screen,
/// matching the width (0), the height (1) or a blend (log-space) of the two.
class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1080, 1920};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;
  /// The scale for ConstantPixelSize.
  float scaleFactor = 1;
  REFLECT(uiScaleMode, referenceResolution, screenMatchMode, matchWidthOrHeight, scaleFactor)

  float ComputeScaleFactor(Vector2 screenSize) const;
};

/// Fades, and switches off interaction and ray casts for, a whole subtree.
class CanvasGroup : public Behaviour {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
  REFLECT(alpha, interactable, blocksRaycasts, ignoreParentGroups)

  /// Whether the groups above `object` (itself included) allow interaction.
  static bool AllowsInteraction(const GameObject& object);

  /// A group on an object or its ancestors, `level` objects up from it.
  struct Above {
    const CanvasGroup* group;
    int level;
  };
  /// Every canvas group on `object` and above it, nearest first, enabled or not.
  static void CollectAbove(const GameObject& object, std::vector<Above>& out);
  /// The same decision from such a list, read with the groups' present flags.
  static bool AllowsInteraction(const std::vector<Above>& groups);
};

}  // namespace engine
