#pragma once
#include <functional>

namespace Vexlo {
class SoundManager;
}

namespace Vexlo::HyperCasual {

/// Where the game's sound players find the running game's services. The game
/// manager sets both when it starts (its system service's sound manager and
/// its A/B tests' SeVersion); unset, players are silent and read version 0.
struct SoundServices {
  static inline std::function<Vexlo::SoundManager*()> soundManager;
  static inline std::function<int()> seVersion;

  static Vexlo::SoundManager* CurrentSoundManager() { return soundManager ? soundManager() : nullptr; }
  static int CurrentSeVersion() { return seVersion ? seVersion() : 0; }
  static void Clear() {
    soundManager = nullptr;
    seVersion = nullptr;
  }
};

}  // namespace Vexlo::HyperCasual
