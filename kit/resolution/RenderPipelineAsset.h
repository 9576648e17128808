#pragma once
#include <memory>
#include <string>

#include "engine/core/Reflection.h"

namespace Vexlo::HyperCasual {

/// One quality tier of the renderer, authored as a data asset under
/// "Vexlo/Quality/". Resolution control picks a tier by its shadow-map size,
/// then sets the tier's anti-aliasing, cascades and shadow distance and makes
/// it the renderer's active settings.
struct RenderPipelineAsset {
  std::string name;
  /// Pixels per side of the main light's shadow map.
  int mainLightShadowmapResolution = 2048;
  /// 1, 2 or 4.
  int msaaSampleCount = 1;
  /// 1 or 2.
  int shadowCascadeCount = 1;
  float shadowDistance = 64;
  float renderScale = 1;
  REFLECT(name, mainLightShadowmapResolution, msaaSampleCount, shadowCascadeCount, shadowDistance, renderScale)

  /// The resource it was read from ("" for one made in code).
  std::string path;

  /// A private, changeable copy of the asset at `path`; null (and a log line)
  /// when there is no such asset.
  static std::shared_ptr<RenderPipelineAsset> Load(const std::string& path);
};

}  // namespace Vexlo::HyperCasual

namespace engine {
/// In scene data a tier is named by its resource path.
template <>
struct FieldCodec<std::shared_ptr<Vexlo::HyperCasual::RenderPipelineAsset>> {
  static void Write(Json& out, const std::shared_ptr<Vexlo::HyperCasual::RenderPipelineAsset>& asset) {
    if (!asset) {
      json::SetNull(out);
    } else if (!asset->path.empty()) {
      json::SetString(out, asset->path);
    } else {
      WriteValue(out, *asset);
    }
  }
  static void Read(const Json& in, std::shared_ptr<Vexlo::HyperCasual::RenderPipelineAsset>& asset, ReadContext& ctx) {
    if (json::IsNull(in)) {
      asset.reset();
    } else if (json::IsString(in)) {
      std::string path = json::String(in);
      asset = Vexlo::HyperCasual::RenderPipelineAsset::Load(path);
      if (!asset) ctx.Fail("no quality asset at \"" + path + "\"");
    } else if (json::IsObject(in)) {
      asset = std::make_shared<Vexlo::HyperCasual::RenderPipelineAsset>();
      ReadValue(in, *asset, ctx);
    } else {
      ctx.Fail("expected the resource path of a quality asset");
    }
  }
};
}  // namespace engine
