#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Services.h"

namespace engine {

/// One set of render-pipeline knobs: what a quality tier, or the resolution
/// control's current choice, asks of the renderer.
struct RenderQuality {
  std::string name;
  /// Resolution of the 3D scene relative to the screen (the UI stays sharp).
  float renderScale = 1.0f;
  /// Anti-aliasing samples: 1, 2, 4 (or 8 where the GPU has them).
  int msaaSamples = 1;
  /// 1 or 2 shadow cascades of the main light.
  int shadowCascades = 1;
  /// How far from the camera shadows are drawn, world units.
  float shadowDistance = 64.0f;
  /// Edge length of each cascade's shadow map, pixels.
  int shadowResolution = 2048;
  bool shadows = true;
  REFLECT(name, renderScale, msaaSamples, shadowCascades, shadowDistance, shadowResolution, shadows)
  friend bool operator==(const RenderQuality&, const RenderQuality&) = default;
};

/// The renderer's active quality, swappable at run time, and the named
/// levels to pick from. Values out of range are brought into range (and
/// logged) rather than refused.
class QualitySettings {
 public:
  static const RenderQuality& current() { return state().current; }
  /// Makes these the active settings.
  static void Apply(const RenderQuality& quality);
  static void SetRenderScale(float scale);
  static void SetMsaaSamples(int samples);
  static void SetShadowCascades(int cascades);
  static void SetShadowDistance(float distance);
  static void SetShadowResolution(int pixels);
  static void SetShadows(bool enabled);

  /// The named levels, lowest first: "Low", "Medium", "High" unless replaced.
  static const std::vector<RenderQuality>& levels() { return state().levels; }
  static void SetLevels(std::vector<RenderQuality> levels);
  static std::vector<std::string> names();
  /// The level last chosen by index or name (-1 after a direct change).
  static int GetQualityLevel() { return state().level; }
  static bool SetQualityLevel(int index);
  /// False (and logged) for an unknown name; the settings stay as they were.
  static bool SetQualityLevel(const std::string& name);

  /// Set when the person running the app chose the quality (`--quality`):
  /// whatever adapts quality by itself then leaves it alone for the run.
  static bool pinned() { return state().pinned; }
  static void SetPinned(bool pinned) { state().pinned = pinned; }

  /// Back to the built-in levels with "Medium" active, not pinned.
  static void Reset();
  /// Changes whenever the active settings change.
  static std::uint64_t version() { return state().version; }

  /// Brought into range: samples to 1/2/4/8, cascades to 1..2, scale to
  /// 0.1..2, distance to >= 0, resolution to 64..8192.
  static RenderQuality Sanitized(const RenderQuality& quality);

 private:
  struct State {
    std::vector<RenderQuality> levels;
    RenderQuality current;
    int level = -1;
    std::uint64_t version = 1;
    bool pinned = false;
  };
  static State& state();
};

/// Scene-wide lighting: the light every surface gets from all around.
struct RenderSettings {
  static Color& ambientLight() { return Services::Current().Get<Lighting>().ambient; }

 private:
  struct Lighting {
    Color ambient{0.4f, 0.4f, 0.45f, 1.0f};
  };
};

}  // namespace engine
