#pragma once
#include <memory>

#include "engine/render/Texture.h"

namespace engine {

/// Built-in particle images, drawn once on the CPU: a soft dot (the
/// renderer's own default), a cloud puff shaded from above, a confetti chip
/// and a star.
enum class ParticleSprite { Dot = 0, Puff = 1, Square = 2, Star = 3 };

/// Null for the dot, which the renderer supplies itself.
std::shared_ptr<Texture2D> ParticleSpriteTexture(ParticleSprite sprite);

}  // namespace engine
