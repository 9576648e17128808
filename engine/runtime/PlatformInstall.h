#pragma once
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Options.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderOptions.h"

namespace engine {

/// Everything an app's engine is told from its command line beyond the core.
struct PlatformConfig {
  RenderConfig render;
  InputConfig input;
  AudioConfig audio;
};

/// The platform's command-line options: window and screen, input, audio.
void AddPlatformOptions(OptionList& options, PlatformConfig& config);

/// Adds every platform system an app needs: physics, particles, animation,
/// tweens, virtual cameras, rendering (window or offscreen), input, UI, audio.
void InstallPlatform(Engine& engine, const PlatformConfig& config);

}  // namespace engine
