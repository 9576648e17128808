#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace engine {

class Template;

/// The app's resource store: files under the assets folder, named by their
/// path without extension ("Levels/Level3" is assets/Levels/Level3.json).
/// A missing resource is an empty result and a log line, never a crash.
class Resources {
 public:
  static void SetRoot(const std::filesystem::path& root);
  static const std::filesystem::path& Root();

  /// The file for a resource path, trying the extensions in order; no file
  /// outside the root is ever named (".." and absolute paths are refused).
  static std::optional<std::filesystem::path> Locate(const std::string& path,
                                                     const std::vector<std::string>& extensions);
  static bool Exists(const std::string& path, const std::vector<std::string>& extensions = {".json", ".txt"});
  /// Text assets: .txt, .json, .csv or the exact name.
  static std::optional<std::string> LoadText(const std::string& path);
  /// Parsed JSON; malformed text is logged with the file name and gives nothing.
  static std::optional<Json> LoadJson(const std::string& path);
  /// Resource paths (without extension) of every file under a folder with one
  /// of the extensions, sorted.
  static std::vector<std::string> ListAll(const std::string& folder, const std::vector<std::string>& extensions = {".json"});

  /// A data asset: a reflected record read from JSON, shared and cached per path.
  /// Unknown members and wrong kinds are logged; what is valid is kept.
  template <Reflected T>
  static std::shared_ptr<const T> LoadData(const std::string& path) {
    auto key = std::make_pair(std::type_index(typeid(T)), path);
    auto& cache = DataCache();
    if (auto it = cache.find(key); it != cache.end()) return std::static_pointer_cast<const T>(it->second);
    std::shared_ptr<T> record;
    bool found = ReadDataFile(path, [&record](const Json& in, ReadContext& ctx) {
      record = std::make_shared<T>();
      ReadValue(in, *record, ctx);
    });
    if (!found) return nullptr;
    cache[key] = record;
    return record;
  }
  template <Reflected T>
  static std::vector<std::pair<std::string, std::shared_ptr<const T>>> LoadAllData(const std::string& folder) {
    std::vector<std::pair<std::string, std::shared_ptr<const T>>> out;
    for (auto& path : ListAll(folder)) {
      if (auto data = LoadData<T>(path)) out.emplace_back(path, data);
    }
    return out;
  }
  static std::shared_ptr<const Template> LoadTemplate(const std::string& path);
  static void ClearCache();

 private:
  static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>>& DataCache();
  /// Hands the parsed file to `read` and logs what it reports; false when there is no such file.
  static bool ReadDataFile(const std::string& path, const std::function<void(const Json&, ReadContext&)>& read);
};

/// A data asset named by resource path in a field, loaded (and shared) on use.
template <Reflected T>
struct AssetRef {
  std::string path;
  std::shared_ptr<const T> Get() const { return path.empty() ? nullptr : Resources::LoadData<T>(path); }
  bool empty() const { return path.empty(); }
};
template <Reflected T>
struct FieldCodec<AssetRef<T>> {
  static constexpr bool kUnchangedOnFailure = true;
  static void Write(Json& out, const AssetRef<T>& ref) { json::WritePathOrNull(out, ref.path); }
  static void Read(const Json& in, AssetRef<T>& ref, ReadContext& ctx) {
    detail::ReadPath(in, ref.path, ctx, "expected an asset path (string)");
  }
};

}  // namespace engine
