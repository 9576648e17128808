/*
 * Paints small particle textures on the CPU from formulas. Draw samples two functions per pixel,
 * one for alpha and one for grey, and Edge turns a signed inside-outside value into a soft border.
 * ParticleSpriteTexture keeps the results in function statics, all filled on its first call, so
 * callers asking for the same sprite share one texture.
 */
#include "engine/render/ParticleSprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "engine/core/Math.h"

namespace engine {

namespace {

constexpr int kSize = 64;

/// coverage(x, y) in -1..1 gives alpha, shade(x, y) the grey level.
std::shared_ptr<Texture2D> Draw(const char* name, const std::function<float(float, float)>& coverage,
                                const std::function<float(float, float)>& shade) {
  auto texture = std::make_shared<Texture2D>(kSize, kSize);
  texture->name = name;
  auto& pixels = texture->pixels();
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Samples at pixel centres, which keeps the range symmetric: x = 0 gives -0.984 and x = 63
      // gives 0.984.
      float u = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1, v = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
      auto* p = &pixels[static_cast<std::size_t>((y * kSize + x) * 4)];
      auto grey = static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(shade(u, v)) * 255));
      p[0] = p[1] = p[2] = grey;
      p[3] = static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(coverage(u, v)) * 255));
    }
  }
  texture->MarkChanged();
  return texture;
}

/// 1 inside, 0 outside, a soft band of `soft` across the edge of a distance field.
float Edge(float inside, float soft) { return Mathf::Clamp01(0.5f + inside / soft); }

float Puff(float u, float v) {
  // Four overlapping balls make a lumpy cloud; rows run bottom to top.
  const std::array<std::array<float, 3>, 4> balls = {{{-0.35f, -0.2f, 0.5f}, {0.35f, -0.15f, 0.52f},
                                                      {0.0f, 0.22f, 0.6f}, {0.05f, -0.35f, 0.5f}}};
  float inside = -1;
  for (auto& b : balls) inside = std::max(inside, b[2] - std::hypot(u - b[0], v - b[1]));
  return Edge(inside, 0.25f);
}

float Star(float u, float v) {
  float r = std::hypot(u, v), a = std::atan2(u, v);
  // Folds the angle, measured from straight up, into the offset from the nearest of five arms, -36
  // to 36 degrees.
  float arm = std::fmod(std::fabs(a) + Mathf::PI / 5, 2 * Mathf::PI / 5) - Mathf::PI / 5;
  // On an arm's axis the cosine is 1 and the reach 0.92; halfway between arms, 36 * 2.5 = 90
  // degrees makes it 0 and the reach 0.42.
  float reach = 0.42f + 0.5f * std::pow(std::cos(arm * 2.5f), 6.0f);
  return Edge(reach - r, 0.12f);
}

}  // namespace

std::shared_ptr<Texture2D> ParticleSpriteTexture(ParticleSprite sprite) {
  static const std::shared_ptr<Texture2D> puff =
      Draw("particle puff", Puff, [](float u, float v) { return 0.82f + 0.18f * (v - u * 0.3f); });
  // Scaling v by 1.4 makes the chip wider than high: its edge lies at 0.7 sideways but at 0.5
  // upwards, as 0.5 * 1.4 = 0.7.
  static const std::shared_ptr<Texture2D> square = Draw(
      "particle square",
      [](float u, float v) { return Edge(0.7f - std::max(std::fabs(u), std::fabs(v) * 1.4f), 0.1f); },
      [](float, float) { return 1.0f; });
  static const std::shared_ptr<Texture2D> star = Draw("particle star", Star, [](float, float) { return 1.0f; });
  switch (sprite) {
    case ParticleSprite::Puff: return puff;
    case ParticleSprite::Square: return square;
    case ParticleSprite::Star: return star;
    case ParticleSprite::Dot: break;
  }
  return nullptr;
}

}  // namespace engine
