/*
 * Runs the UI's two points in a frame: at frame start the current event system ticks, and at
 * render Submit refills UiDrawList. Submit first refreshes the active selectables, then rebuilds
 * the sorted root canvases, and turns each graphic's modified mesh into tinted, transformed quads.
 * That order lets a change made by a refresh show in the same frame.
 */
#include "engine/ui/UiSystem.h"

#include <cmath>

#include "engine/core/ErrorBoundary.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/events/EventSystem.h"

namespace engine {

void UiEventSystemUpdater::OnFrameStart() { EventSystem::TickCurrent(); }

void UiRenderSystem::Submit() {
  UiDrawList::Clear();
  // Weak handles are copied first because a refresh may destroy selectables or change the list
  // being walked.
  std::vector<Ref<Selectable>> selectables;
  for (Selectable* s : Selectable::All()) selectables.emplace_back(s);
  for (auto& ref : selectables) {
    Selectable* s = ref.Get();
    if (s && s->isActiveAndEnabled()) Guarded(s, "RefreshVisuals", [&] { s->RefreshVisuals(); });
  }

  UiMesh mesh;
  for (Canvas* canvas : Canvas::SortedRootCanvases()) {
    const auto& entries = canvas->Rebuild();
    float scale = canvas->effectiveScaleFactor();
    for (const CanvasEntry& e : entries) {
      Graphic* g = e.graphic;
      mesh.Clear();
      Guarded(g, "PopulateMesh", [&] { g->PopulateMesh(mesh); });
      const CanvasMeshModifier* modifiers = canvas->Modifiers(e);
      for (int k = 0; k < e.modifierCount; ++k) {
        IMeshModifier* modifier = modifiers[k].modifier;
        Behaviour* behaviour = modifiers[k].behaviour;
        // A modifier without a behaviour always runs, and its errors are logged against the
        // graphic instead.
        if (behaviour && !behaviour->enabled()) continue;
        Guarded(behaviour ? static_cast<const Object*>(behaviour) : g, "ModifyMesh", [&] { modifier->ModifyMesh(mesh); });
      }
      if (mesh.quads.empty()) continue;
      Color tint = g->tint();
      tint.a *= e.alpha;
      const Matrix4& m = g->transform().localToWorldMatrix();
      // Corners are rounded to whole pixels only when the matrix has no rotation or skew and
      // scales by the canvas factor; rounding other quads would distort them. The tolerance is
      // relative: at scale 2 each axis may be off by 0.0002.
      bool snappable = std::fabs(m[0][0] - scale) <= 1e-4f * scale && std::fabs(m[1][1] - scale) <= 1e-4f * scale &&
                       m[0][1] == 0.0f && m[1][0] == 0.0f;
      for (const UiMeshQuad& q : mesh.quads) {
        UiQuad out;
        out.color = {q.color.r * tint.r, q.color.g * tint.g, q.color.b * tint.b, q.color.a * tint.a};
        if (out.color.a <= 0.0f) continue;
        for (int i = 0; i < 4; ++i) {
          Vector4 p = m * Vector4(q.corners[i], 0.0f, 1.0f);
          out.corners[i] = {p.x, p.y};
          if (q.pixelSnap && snappable) out.corners[i] = {std::round(p.x), std::round(p.y)};
          out.uvs[i] = q.uvs[i];
        }
        out.texture = q.texture;
        out.sortOrder = e.sortingOrder;
        UiDrawList::Add(out);
      }
    }
  }
}

void UiRenderSystem::OnRender() { Submit(); }

void UiRenderSystem::OnShutdown() { UiDrawList::Clear(); }

void InstallUi(Engine& engine) {
  // Looking each system up first makes a repeated call harmless: nothing is added twice.
  if (!engine.GetSystem<UiEventSystemUpdater>()) engine.AddSystem<UiEventSystemUpdater>();
  if (!engine.GetSystem<UiRenderSystem>()) engine.AddSystem<UiRenderSystem>();
}

}  // namespace engine
