/*
 * Keeps the active render quality and the list of levels in one state object per Services
 * instance. Single-setting changes go through ApplyChanged to Apply, which sanitizes the values,
 * stores them and searches for a matching level. Choosing a level copies it straight from the
 * list, whose entries were sanitized when set. Each of these routes raises the version, which
 * tells readers to look at the settings again.
 */
#include "engine/render/QualitySettings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Services.h"

namespace engine {

namespace {

// Medium must stay at index 1: state() and Reset() pick the starting level by that position.
std::vector<RenderQuality> BuiltinLevels() {
  RenderQuality low{"Low", 0.75f, 1, 1, 32.0f, 1024, true};
  RenderQuality medium{"Medium", 1.0f, 2, 1, 64.0f, 2048, true};
  RenderQuality high{"High", 1.0f, 4, 2, 128.0f, 4096, true};
  return {low, medium, high};
}

/// The current quality with one setting changed, applied as a whole so that
/// the level it now matches (if any) is found again.
template <class T>
void ApplyChanged(T RenderQuality::*setting, T value) {
  RenderQuality q = QualitySettings::current();
  q.*setting = value;
  QualitySettings::Apply(q);
}

}  // namespace

// The wrapper's initializer supplies the built-in levels with Medium active; a bare State would
// start with no levels and level -1.
QualitySettings::State& QualitySettings::state() {
  struct Quality {
    State s = [] {
      State init;
      init.levels = BuiltinLevels();
      init.current = init.levels[1];
      init.level = 1;
      return init;
    }();
  };
  return Services::Current().Get<Quality>().s;
}

RenderQuality QualitySettings::Sanitized(const RenderQuality& q) {
  RenderQuality out = q;
  // The negated range test lets NaN in as well. NaN and infinities become 1, while finite values
  // move to the nearer bound, so 3 becomes 2.
  if (!(out.renderScale >= 0.1f && out.renderScale <= 2.0f)) {
    out.renderScale = std::isfinite(out.renderScale) ? std::clamp(out.renderScale, 0.1f, 2.0f) : 1.0f;
  }
  if (out.msaaSamples != 1 && out.msaaSamples != 2 && out.msaaSamples != 4 && out.msaaSamples != 8) {
    int s = out.msaaSamples;
    // Rounds down to a supported count: 3 becomes 2, 6 becomes 4, 0 becomes 1.
    out.msaaSamples = s >= 8 ? 8 : s >= 4 ? 4 : s >= 2 ? 2 : 1;
  }
  out.shadowCascades = std::clamp(out.shadowCascades, 1, 2);
  // Catches NaN along with negative distances, since a comparison with NaN is false.
  if (!(out.shadowDistance >= 0.0f)) out.shadowDistance = 0.0f;
  out.shadowResolution = std::clamp(out.shadowResolution, 64, 8192);
  return out;
}

void QualitySettings::Apply(const RenderQuality& quality) {
  RenderQuality sane = Sanitized(quality);
  if (!(sane == quality)) {
    Log::Warning(
                 "quality settings out of range were adjusted: scale " + std::to_string(sane.renderScale) +
                 " msaa " + std::to_string(sane.msaaSamples) + " cascades " + std::to_string(sane.shadowCascades) +
                 " shadow map " + std::to_string(sane.shadowResolution));
  }
  auto& s = state();
  s.current = sane;
  s.level = -1;
  for (std::size_t i = 0; i < s.levels.size(); ++i) {
    // Equality includes the name. Medium with scale 0.5 leaves -1, and setting the scale back to 1
    // finds level 1 again, but Medium given High's numbers still matches nothing. Among identical
    // entries the last one wins.
    if (s.levels[i] == sane) s.level = static_cast<int>(i);
  }
  ++s.version;
}

void QualitySettings::SetRenderScale(float scale) { ApplyChanged(&RenderQuality::renderScale, scale); }
void QualitySettings::SetMsaaSamples(int samples) { ApplyChanged(&RenderQuality::msaaSamples, samples); }
void QualitySettings::SetShadowCascades(int cascades) { ApplyChanged(&RenderQuality::shadowCascades, cascades); }
void QualitySettings::SetShadowDistance(float distance) { ApplyChanged(&RenderQuality::shadowDistance, distance); }
void QualitySettings::SetShadowResolution(int pixels) { ApplyChanged(&RenderQuality::shadowResolution, pixels); }
void QualitySettings::SetShadows(bool enabled) { ApplyChanged(&RenderQuality::shadows, enabled); }

void QualitySettings::SetLevels(std::vector<RenderQuality> levels) {
  for (auto& l : levels) l = Sanitized(l);
  state().levels = std::move(levels);
}

std::vector<std::string> QualitySettings::names() {
  std::vector<std::string> out;
  for (auto& l : levels()) out.push_back(l.name);
  return out;
}

bool QualitySettings::SetQualityLevel(int index) {
  auto& s = state();
  if (index < 0 || index >= static_cast<int>(s.levels.size())) {
    Log::Error("no quality level " + std::to_string(index) + " (there are " + std::to_string(s.levels.size()) + ")");
    return false;
  }
  s.current = s.levels[static_cast<std::size_t>(index)];
  s.level = index;
  ++s.version;
  return true;
}

bool QualitySettings::SetQualityLevel(const std::string& name) {
  auto& s = state();
  for (std::size_t i = 0; i < s.levels.size(); ++i) {
    // The first level with this name is taken; the index overload does the actual change.
    if (s.levels[i].name == name) return SetQualityLevel(static_cast<int>(i));
  }
  std::string known;
  for (auto& l : s.levels) known += (known.empty() ? "" : ", ") + l.name;
  Log::Error("unknown quality level \"" + name + "\" (known: " + known + ")");
  return false;
}

void QualitySettings::Reset() {
  auto& s = state();
  s.levels = BuiltinLevels();
  s.current = s.levels[1];
  s.level = 1;
  s.pinned = false;
  // Counts on instead of restarting, so a reader holding the old number notices the reset.
  ++s.version;
}

}  // namespace engine
