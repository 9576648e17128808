/*
 * Looks up sound clips by index, answering a bad index with a log line instead of an exception.
 */
#include "game/sound/SEProvider.h"

#include "engine/core/Log.h"

namespace game {

std::shared_ptr<engine::AudioClip> SEProvider::GetSEClip(int index) const {
  // With 3 clips, indexes 0 to 2 pass.
  if (index < 0 || index >= static_cast<int>(seClips.size())) {
    engine::Log::Error("SEProvider.GetSEClip: index " + std::to_string(index) + " is out of range (" +
                       std::to_string(seClips.size()) + " clips)");
    return nullptr;
  }
  return seClips[index];
}

}  // namespace game
