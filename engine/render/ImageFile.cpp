#include <filesystem>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

// Static, so another module's copy of the writer cannot clash with this one.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

bool SavePng(const Texture2D& picture, const std::filesystem::path& path) {
  const int w = picture.width(), h = picture.height();
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  if (w <= 0 || h <= 0 || picture.pixels().size() < row * static_cast<std::size_t>(h)) {
    Log::Error("cannot write " + path.string() + ": the picture is empty");
    return false;
  }
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // Pictures run bottom to top like screen y; PNG rows run top to bottom.
  std::vector<unsigned char> flipped(row * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const unsigned char* src = picture.pixels().data() + static_cast<std::size_t>(h - 1 - y) * row;
    std::copy(src, src + row, flipped.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row));
  }
  if (!stbi_write_png(path.string().c_str(), w, h, 4, flipped.data(), static_cast<int>(row))) {
    Log::Error("could not write the picture to " + path.string());
    return false;
  }
  return true;
}

}  // namespace engine
