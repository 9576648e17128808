/*
 * Fetches a clip by index from the provider asset, then sets up and starts the one audio source
 * with it.
 */
#include "game/sound/SEManager.h"

#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"

namespace game {

REGISTER_COMPONENT(SEManager)

void SEManager::PlaySE(int index, float volume) {
  auto provider = seProvider.Get();
  if (!provider) throw engine::MissingReferenceError("SEManager.PlaySE: no seProvider \"" + seProvider.path + "\"");
  auto clip = provider->GetSEClip(index);
  // An out-of-range index was already logged by GetSEClip, so there is nothing to add.
  if (!clip) return;
  engine::AudioSource& source = *audioSource;
  source.SetClip(clip);
  source.SetVolume(volume);
  source.SetPitch(engine::Random::Range(0.1f, 1.1f));
  source.SetLoop(false);
  source.Play();
}

}  // namespace game
