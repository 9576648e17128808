#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace Vexlo::HyperCasual {

/// How game objects make sounds: each entry plays one random variant of its
/// clips on the sound manager, with random volume, pitch and delay. Entries
/// belong to sound-effect versions, so one object carries the sounds of every
/// A/B variant and plays those of the install's version.
class SoundPlayer : public engine::Behaviour {
 public:
  struct Entry {
    int leastVersion = 0;
    std::vector<std::string> clipNames;
    float volumeMin = 0, volumeMax = 0;  // dB
    float pitchMin = 1, pitchMax = 1;
    float delayMin = 0, delayMax = 0;  // seconds
    REFLECT(leastVersion, clipNames, volumeMin, volumeMax, pitchMin, pitchMax, delayMin, delayMax)
  };

  std::vector<Entry> entries;
  bool manual = false;
  bool isPlayOnCollision = false;
  bool isPlayOnTrigger = false;
  std::vector<std::string> allowCollisionTag;
  std::vector<std::string> notCollisionTag;
  float playInterval = 0.5f;
  REFLECT(entries, manual, isPlayOnCollision, isPlayOnTrigger, allowCollisionTag, notCollisionTag, playInterval)

  // Run-time state.
  bool canPlay = true;
  float intervalCounter = 0;
  std::vector<Entry> activeEntries;
  engine::Ref<engine::Transform> beforeCollisionTransform;

  void OnEnable() override;

  /// Plays every active entry; the sound manager's channel for each, in entry
  /// order (negative where nothing played). Empty without a sound manager.
  std::vector<int> Play();
  /// Re-arms contact plays once `playInterval` has passed.
  void ManualUpdate();

  /// A collision began on this body / another body entered this trigger,
  /// with the touching object; the physics messages below forward here.
  void HandleCollisionEnter(engine::GameObject& other);
  void HandleTriggerEnter(engine::GameObject& other);

  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void SelectEntries();
  void ContactPlay(engine::GameObject& other);
};

}  // namespace Vexlo::HyperCasual
