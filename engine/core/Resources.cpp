/*
 * Turns extensionless resource paths into files under one root folder, reads them as text or JSON,
 * and keeps parsed results for sharing. Loaders go through Locate, which refuses paths that leave
 * the root, and then ReadFile. The root and both caches sit together in a ResourceState taken from
 * the current Services, so changing the root must also empty the caches.
 */
#include "engine/core/Resources.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/Services.h"
#include "engine/core/Template.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

struct ResourceState {
  fs::path root = FARTGAME_SOURCE_ASSETS_DIR;
  std::map<std::string, std::shared_ptr<const Template>> templates;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> data;
};

ResourceState& State() { return Services::Current().Get<ResourceState>(); }
fs::path& RootPath() { return State().root; }
std::map<std::string, std::shared_ptr<const Template>>& TemplateCache() { return State().templates; }

// Compares whole path parts, so "a/../b" is refused while "a..b" passes. An empty path is refused
// too.
bool SafeRelative(const std::string& path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
  for (auto& part : fs::path(path)) {
    if (part == "..") return false;
  }
  return true;
}

std::optional<std::string> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Cache keys hold no root, so entries from the old folder would otherwise answer for the new one.
// Callers keep the shared records they already hold.
void Resources::SetRoot(const fs::path& root) {
  RootPath() = root;
  ClearCache();
}

const fs::path& Resources::Root() { return RootPath(); }

std::optional<fs::path> Resources::Locate(const std::string& path, const std::vector<std::string>& extensions) {
  if (!SafeRelative(path)) return std::nullopt;
  std::error_code ec;
  for (auto& ext : extensions) {
    fs::path candidate = RootPath() / (path + ext);
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  // The bare path comes last: "Levels/Level3" with ".json" tries Levels/Level3.json before a file
  // named just Level3.
  fs::path exact = RootPath() / path;
  if (fs::is_regular_file(exact, ec)) return exact;
  return std::nullopt;
}

bool Resources::Exists(const std::string& path, const std::vector<std::string>& extensions) {
  return Locate(path, extensions).has_value();
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
  auto file = Locate(path, {".txt", ".json", ".csv"});
  if (!file) return std::nullopt;
  return ReadFile(*file);
}

std::optional<Json> Resources::LoadJson(const std::string& path) {
  auto file = Locate(path, {".json"});
  if (!file) return std::nullopt;
  auto text = ReadFile(*file);
  if (!text) return std::nullopt;
  try {
    return Json::parse(*text);
  } catch (const std::exception& e) {
    Log::Error(path + ".json: malformed JSON: " + e.what());
    return std::nullopt;
  }
}

std::vector<std::string> Resources::ListAll(const std::string& folder, const std::vector<std::string>& extensions) {
  std::vector<std::string> out;
  // An empty folder means the whole root, although SafeRelative refuses empty paths.
  if (!folder.empty() && !SafeRelative(folder)) return out;
  fs::path dir = RootPath() / folder;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    auto ext = it->path().extension().string();
    if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) continue;
    // Lexically: a linked file (an assets folder mirrored with links) keeps its name under the root.
    auto relative = it->path().lexically_relative(RootPath());
    // Strips only the last extension: Levels/a.b.json under the root is listed as "Levels/a.b".
    relative.replace_extension();
    out.push_back(relative.generic_string());
  }
  // Directory iteration has no specified order; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

std::shared_ptr<const Template> Resources::LoadTemplate(const std::string& path) {
  auto& cache = TemplateCache();
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  auto json = LoadJson(path);
  // A failed load is not cached, so the next call tries the file again.
  if (!json) return nullptr;
  auto tmpl = std::make_shared<Template>(path, std::move(*json));
  cache[path] = tmpl;
  return tmpl;
}

void Resources::ClearCache() {
  DataCache().clear();
  TemplateCache().clear();
}

// The type in the key lets LoadData cast the untyped pointer back; one file read as two types
// gives two records.
std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>>& Resources::DataCache() {
  return State().data;
}

}  // namespace engine
