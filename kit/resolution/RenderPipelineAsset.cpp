#include "kit/resolution/RenderPipelineAsset.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace Vexlo::HyperCasual {

std::shared_ptr<RenderPipelineAsset> RenderPipelineAsset::Load(const std::string& path) {
  auto shared = engine::Resources::LoadData<RenderPipelineAsset>(path);
  if (!shared) {
    engine::Log::Error("RenderPipelineAsset: no quality asset at \"" + path + "\"");
    return nullptr;
  }
  // Resolution control changes its tier's knobs; the cached asset stays as authored.
  auto copy = std::make_shared<RenderPipelineAsset>(*shared);
  copy->path = path;
  if (copy->name.empty()) copy->name = path.substr(path.find_last_of('/') + 1);
  return copy;
}

}  // namespace Vexlo::HyperCasual
