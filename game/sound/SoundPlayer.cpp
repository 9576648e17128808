/*
 * Chooses the sound entries that apply to the current sound-effect version and plays them through
 * the shared sound manager. Enabling the component makes the choice and, unless manual is set,
 * plays at once. Collision and trigger messages instead go through ContactPlay, which filters them
 * and closes the canPlay gate; ManualUpdate has to be called regularly to open it again.
 */
#include "game/sound/SoundPlayer.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/sound/SoundServices.h"
#include "kit/sound/SoundManager.h"

namespace Vexlo::HyperCasual {

REGISTER_COMPONENT(SoundPlayer)

void SoundPlayer::OnEnable() {
  SelectEntries();
  if (!manual) Play();
}

void SoundPlayer::SelectEntries() {
  // Made once: the install's version does not change while it runs.
  if (!activeEntries.empty()) return;
  int version = SoundServices::CurrentSeVersion();
  for (const Entry& entry : entries) {
    // Versions are cumulative: at version 1, entries with leastVersion 0 and 1 are both kept and
    // one with 2 is left out.
    if (entry.leastVersion <= version) activeEntries.push_back(entry);
  }
}

// Does not consult canPlay, so direct calls are not held back by the contact interval.
std::vector<int> SoundPlayer::Play() {
  std::vector<int> channels;
  Vexlo::SoundManager* manager = SoundServices::CurrentSoundManager();
  if (!manager) return channels;
  for (const Entry& entry : activeEntries) {
    // Skipped entries add no channel, so positions in the result can differ from those in
    // activeEntries.
    if (entry.clipNames.empty()) continue;
    const std::string& name = entry.clipNames[engine::Random::Range(0, static_cast<int>(entry.clipNames.size()))];
    float volume = engine::Random::Range(entry.volumeMin, entry.volumeMax);
    float pitch = engine::Random::Range(entry.pitchMin, entry.pitchMax);
    float delay = engine::Random::Range(entry.delayMin, entry.delayMax);
    // Stop-same: a variant still sounding restarts on its channel instead of layering.
    channels.push_back(manager->PlaySe(name, volume, false, true, pitch, delay, false));
  }
  return channels;
}

void SoundPlayer::ManualUpdate() {
  if (canPlay) return;
  intervalCounter += engine::Time::deltaTime();
  // The excess is dropped: with an interval of 0.5 and frames of 0.2, the third call reaches 0.6,
  // re-arms and restarts from 0.
  if (intervalCounter >= playInterval) {
    intervalCounter = 0;
    canPlay = true;
  }
}

void SoundPlayer::HandleCollisionEnter(engine::GameObject& other) {
  if (isPlayOnCollision) ContactPlay(other);
}

void SoundPlayer::HandleTriggerEnter(engine::GameObject& other) {
  if (isPlayOnTrigger) ContactPlay(other);
}

void SoundPlayer::OnCollisionEnter(const engine::Collision& collision) {
  // The other side may be gone by the time its message arrives.
  if (auto* other = collision.gameObject.Get()) HandleCollisionEnter(*other);
}

void SoundPlayer::OnTriggerEnter(engine::Collider& other) { HandleTriggerEnter(other.gameObject()); }

void SoundPlayer::ContactPlay(engine::GameObject& other) {
  if (!canPlay) return;
  // The object behind the last contact sound stays silent until a different one has played.
  if (beforeCollisionTransform.Get() == &other.transform()) return;
  for (const std::string& tag : allowCollisionTag) {
    if (!tag.empty() && !other.CompareTag(tag)) return;
  }
  for (const std::string& tag : notCollisionTag) {
    if (!tag.empty() && other.CompareTag(tag)) return;
  }
  Play();
  canPlay = false;
  beforeCollisionTransform = &other.transform();
}

}  // namespace Vexlo::HyperCasual
