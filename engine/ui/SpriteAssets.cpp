/*
 * Turns image files into shared sprites. Load tries the cache held by the current Services first,
 * and on a miss locates the file, has DecodeImage fill a texture and stores the sprite under the
 * requested path. Register writes to the same cache, so a registered name is found before any file
 * is looked for.
 */
#include "engine/ui/SpriteAssets.h"

#include <cstring>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Services.h"

// Kept private to this file so another module's copy of stb_image cannot clash.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO_OVERRIDE
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {
namespace {

std::map<std::string, std::shared_ptr<Sprite>>& Cache() {
  struct Sprites {
    std::map<std::string, std::shared_ptr<Sprite>> byPath;
  };
  return Services::Current().Get<Sprites>().byPath;
}

}  // namespace

std::shared_ptr<Texture2D> SpriteAssets::DecodeImage(const std::string& file, std::string& error) {
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for four channels whatever the file holds, which is why a row is w * 4 bytes;
  // `channels` reports the file's own count.
  stbi_uc* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
  if (!data) {
    error = stbi_failure_reason() ? stbi_failure_reason() : "unreadable image";
    return nullptr;
  }
  auto texture = std::make_shared<Texture2D>(w, h);
  auto& pixels = texture->pixels();
  // Image files run top to bottom; textures here run bottom to top.
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    // With h = 3, file row 0 lands in row 2 and file row 2 in row 0.
    std::memcpy(pixels.data() + static_cast<std::size_t>(h - 1 - y) * row, data + static_cast<std::size_t>(y) * row, row);
  }
  stbi_image_free(data);
  texture->MarkChanged();
  return texture;
}

std::shared_ptr<Sprite> SpriteAssets::Load(const std::string& path) {
  auto& cache = Cache();
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  // Failures below are not cached, so a later call for the same path searches and logs again.
  auto file = Resources::Locate(path, {".png", ".jpg"});
  if (!file) {
    Log::Error("no sprite image \"" + path + "\" (looked for .png and .jpg under the assets)");
    return nullptr;
  }
  std::string error;
  auto texture = DecodeImage(file->string(), error);
  if (!texture) {
    Log::Error("cannot read sprite image " + file->string() + ": " + error);
    return nullptr;
  }
  texture->name = path;
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = texture;
  sprite->rectMin = {0, 0};
  sprite->rectMax = {static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  sprite->name = path;
  cache[path] = sprite;
  return sprite;
}

void SpriteAssets::Register(const std::string& name, std::shared_ptr<Sprite> sprite) {
  // A sprite that already has a name keeps it, and that name is what the template codec writes
  // out, not the one registered here.
  if (sprite && sprite->name.empty()) sprite->name = name;
  Cache()[name] = std::move(sprite);
}

// Sprites still held elsewhere survive through their shared pointers, but a later Load of the same
// path creates a separate object.
void SpriteAssets::ClearCache() { Cache().clear(); }

}  // namespace engine
