#pragma once
#include <filesystem>
#include <string>

namespace Vexlo::HyperCasual {

/// Where the kit's whole-file writes live: the app's persistent data folder.
class SaveDataPathUtil {
 public:
  /// The running engine's data folder (the default user data folder when no
  /// engine runs).
  static std::filesystem::path GetFolderPath();
  /// The data folder joined with `relativePath`. Throws std::invalid_argument
  /// for a path that would leave the folder (absolute, or climbing with ".."),
  /// so no caller can be steered into writing elsewhere.
  static std::filesystem::path MakeFullPath(const std::string& relativePath);
};

}  // namespace Vexlo::HyperCasual
