#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Reflection.h"

namespace game {

/// A data asset listing sound clips by index, for SEManager.
struct SEProvider {
  std::vector<std::shared_ptr<engine::AudioClip>> seClips;
  REFLECT(seClips)

  /// The clip at `index`; out of range (or an empty slot): a log line and null.
  std::shared_ptr<engine::AudioClip> GetSEClip(int index) const;
};

}  // namespace game
