#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "game/sound/SEProvider.h"

namespace game {

/// Plays numbered clips of a provider on one audio source, at a random pitch;
/// called from controls and animation events.
class SEManager : public engine::Behaviour {
 public:
  engine::AssetRef<SEProvider> seProvider;
  engine::Ref<engine::AudioSource> audioSource;
  REFLECT(seProvider, audioSource)

  /// Clip `index` once at linear `volume`, pitch drawn from [0.1, 1.1].
  void PlaySE(int index, float volume);
};

}  // namespace game
