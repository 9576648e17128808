/*
 * Resolves where save files go, taking the data folder from the running engine or else from the
 * default config, and joins checked relative paths to it.
 */
#include "kit/data/SaveDataPathUtil.h"

#include <stdexcept>

#include "engine/core/Engine.h"

namespace Vexlo::HyperCasual {

std::filesystem::path SaveDataPathUtil::GetFolderPath() {
  if (auto* running = engine::Engine::TryInstance()) return running->dataDir();
  return engine::DefaultDataDir(engine::EngineConfig{}.appName);
}

std::filesystem::path SaveDataPathUtil::MakeFullPath(const std::string& relativePath) {
  std::filesystem::path relative(relativePath);
  if (relative.has_root_path()) {
    throw std::invalid_argument("SaveDataPathUtil.MakeFullPath: \"" + relativePath +
                                "\" is not a path inside the data folder");
  }
  // Normalising first exposes the net climb: "a/../b" becomes "b" and passes, while "a/../../b"
  // becomes "../b" and is refused.
  auto normal = relative.lexically_normal();
  if (!normal.empty() && *normal.begin() == "..") {
    throw std::invalid_argument("SaveDataPathUtil.MakeFullPath: \"" + relativePath + "\" leaves the data folder");
  }
  return GetFolderPath() / relative;
}

}  // namespace Vexlo::HyperCasual
