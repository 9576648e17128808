/*
 * Helpers for the render tests: a headless engine configuration, solid textures to draw with, and
 * pixel reading and comparison in 0 to 255 integers. Tests convert an expected Color, read a pixel
 * and compare the two by distance, so small rounding differences can be tolerated.
 */
#pragma once
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "support/HeadlessConfig.h"
#include "support/TempDir.h"

namespace engine::testing {

using testsupport::TempDir;

inline EngineConfig HeadlessConfig(const std::filesystem::path& dataDir) {
  return testsupport::HeadlessConfigIn(dataDir, LogLevel::Information);
}

// Channels are int, not bytes, so differences can go negative without wrapping.
struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};

/// A pixel of a picture whose rows run bottom to top (screen y).
inline Rgba PixelAt(const Texture2D& t, int x, int y) {
  // Four bytes per pixel: at width 4, pixel (1, 2) starts at byte 36. The coordinates must lie
  // inside the picture.
  const auto* p = &t.pixels()[static_cast<std::size_t>((y * t.width() + x) * 4)];
  return {p[0], p[1], p[2], p[3]};
}

// The largest single channel difference; alpha is ignored.
inline int Distance(const Rgba& a, const Rgba& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

inline Rgba ToRgba(const Color& c) {
  return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
          static_cast<int>(std::lround(c.b * 255)), static_cast<int>(std::lround(c.a * 255))};
}

inline std::string Describe(const Rgba& c) {
  return fmt::format("({}, {}, {}, {})", c.r, c.g, c.b, c.a);
}

inline std::shared_ptr<Texture2D> SolidTexture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
  auto t = std::make_shared<Texture2D>(w, h);
  for (std::size_t i = 0; i < t->pixels().size(); i += 4) {
    t->pixels()[i] = r;
    t->pixels()[i + 1] = g;
    t->pixels()[i + 2] = b;
    t->pixels()[i + 3] = a;
  }
  // The bytes were written directly, so the change has to be announced by hand.
  t->MarkChanged();
  return t;
}

}  // namespace engine::testing
