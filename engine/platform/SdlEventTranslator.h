#pragma once
#include <cstdint>
#include <map>

#include "engine/platform/PlatformEvent.h"

union SDL_Event;

namespace engine {

/// SDL's events as platform events. Holds the map from SDL's finger ids
/// (large, arbitrary) to the small ones readers expect, so one translator
/// serves one window's event stream.
class SdlEventTranslator {
 public:
  /// False for events with no engine meaning, for SDL's mouse copies of
  /// touches (they would press twice) and its touch copies of the mouse.
  bool Translate(const SDL_Event& event, PlatformEvent& out);

 private:
  int FingerIndex(std::int64_t finger, bool create);

  std::map<std::int64_t, int> fingers_;
};

}  // namespace engine
