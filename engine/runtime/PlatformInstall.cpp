/*
 * Connects the platform's systems to an engine through one PlatformConfig: its render, input and
 * audio parts are first bound to command-line options, then handed to the matching installers.
 */
#include "engine/runtime/PlatformInstall.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/audio/AudioOptions.h"
#include "engine/camera/CameraBrain.h"
#include "engine/input/InputSystem.h"
#include "engine/particles/ParticleSystemManager.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void AddPlatformOptions(OptionList& options, PlatformConfig& config) {
  AddRenderOptions(options, config.render);
  AddInputOptions(options, config.input);
  AddAudioOptions(options, config.audio);
}

// The config is only read here, so option values have to be in it before this call.
void InstallPlatform(Engine& engine, const PlatformConfig& config) {
  // Tweens first: making the tween system ends tweens left from an earlier engine.
  InstallTweens(engine);
  // Physics takes no settings from the config.
  engine.AddSystem<PhysicsSystem>();
  InstallParticles(engine);
  InstallAnimation(engine);
  InstallVirtualCameras(engine);
  InstallRendering(engine, config.render);
  InstallInput(engine, config.input);
  InstallUi(engine);
  InstallAudio(engine, config.audio);
}

}  // namespace engine
