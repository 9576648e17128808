#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

/// An RGBA8 image kept on the CPU; the renderer uploads it when it draws and
/// again whenever `version` changes. Rows run bottom to top, like screen y.
class Texture2D {
 public:
  Texture2D(int width, int height) : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height) * 4, 255) {}
  /// Every pixel set to one colour.
  Texture2D(int width, int height, std::array<std::uint8_t, 4> rgba) : width_(width), height_(height) {
    pixels_.resize(static_cast<std::size_t>(width * height) * 4);
    for (std::size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], rgba.data(), 4);
  }
  int width() const { return width_; }
  int height() const { return height_; }
  std::vector<std::uint8_t>& pixels() { return pixels_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  /// Call after changing pixels.
  void MarkChanged() { ++version_; }
  std::uint64_t version() const { return version_; }
  bool linearFilter = true;
  std::string name;

 private:
  int width_, height_;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t version_ = 1;
};

/// A rectangle of a texture (in texture pixels) drawn as an image.
struct Sprite {
  std::shared_ptr<Texture2D> texture;
  Vector2 rectMin{0, 0}, rectMax{0, 0};  // empty: the whole texture
  std::string name;
};

}  // namespace engine
