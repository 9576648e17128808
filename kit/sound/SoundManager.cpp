/*
 * Plays sound effects on a pool of channels and music on a pair that takes turns, with clips
 * loaded by name through a cache. A play request asks ClipManager for a Clip, which may still be
 * loading, and hands it to a Channel, which waits for the load and the delay before it starts its
 * audio source. Nothing moves on without ManualUpdate: it collects finished loads, then steps
 * delays, fades and end detection. Channels hold clips by raw pointer and count themselves in
 * referenceCount, which keeps trimming from destroying a clip in use. ManualStart has to come
 * first; before it, play requests do nothing.
 */
#include "kit/sound/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace Vexlo {

REGISTER_COMPONENT(SoundManager)

// ---------------------------------------------------------------- Clip

SoundManager::Clip::Clip(engine::AudioClipRequest request, std::string name, bool native)
    : loadRequest(std::move(request)), useNativeAudio(native), Name(std::move(name)) {}

// Runs its body once per clip: either result, AudioClip or Exception, makes Loading() false, so a
// failure is also logged only once.
void SoundManager::Clip::ManualUpdate() {
  if (!Loading() || !loadRequest.isDone()) return;
  if (!loadRequest.hasAsset()) {
    Exception = "can't load asset name=" + Name;
  } else if (auto clip = loadRequest.audioClip()) {
    AudioClip = std::move(clip);
  } else {
    Exception = "the asset is not AudioClip type=" + loadRequest.assetTypeName();
  }
  if (Exception) engine::Log::Exception(*Exception, engine::CurrentStackText());
}

// Afterwards Loading() reads true again although no load is running, so both callers destroy the
// clip straight away.
void SoundManager::Clip::Unload() {
  AudioClip.reset();
  // The finished request holds the decoded clip too.
  loadRequest = {};
}

// ---------------------------------------------------------------- ClipManager

SoundManager::ClipManager::ClipManager(const std::string& assetRootPath, int size)
    : cacheSize(size), rootPath(assetRootPath.empty() ? std::string() : assetRootPath + "/") {}

SoundManager::ClipManager::~ClipManager() { Dispose(); }

SoundManager::Clip* SoundManager::ClipManager::Find(const std::string& name) const {
  auto it = clips.find(name);
  return it == clips.end() ? nullptr : it->second.get();
}

// A cached clip moves to the front of the ranking; splice relinks its node, so the stored ListNode
// stays valid. A clip whose load failed is returned as it is, and the name is not tried again
// until that entry has been unloaded.
SoundManager::Clip* SoundManager::ClipManager::Load(const std::string& name, bool useNativeAudio) {
  if (Clip* clip = Find(name)) {
    rankedClips.splice(rankedClips.begin(), rankedClips, clip->ListNode);
    return clip;
  }
  auto owned = std::make_unique<Clip>(engine::AudioClipRequest::Start(rootPath + name), name, useNativeAudio);
  Clip* clip = owned.get();
  rankedClips.push_front(clip);
  clip->ListNode = rankedClips.begin();
  clips.emplace(name, std::move(owned));
  return clip;
}

void SoundManager::ClipManager::ManualUpdate() {
  for (Clip* clip : rankedClips) clip->ManualUpdate();
  // From the least recently requested; clips in use or still loading are
  // passed over, so the cache may stay above its size.
  auto it = rankedClips.end();
  // Walks from the back, with `it` marking the last clip passed over. With a size of 2 and A, B, C
  // ranked in that order, C in use and B idle: C is skipped, B is unloaded, and the loop ends with
  // A and C.
  while (static_cast<int>(rankedClips.size()) > cacheSize && it != rankedClips.begin()) {
    auto current = std::prev(it);
    Clip* clip = *current;
    if (clip->referenceCount <= 0 && !clip->Loading()) {
      Unload(*clip);  // erases `current` only; `it` stays valid
    } else {
      it = current;
    }
  }
}

// Gives back one reference first, then unloads if none is left. A clip still loading stays cached
// and is left to a later trim or UnloadUnused.
void SoundManager::ClipManager::TryUnload(const std::string& name) {
  Clip* clip = Find(name);
  if (!clip) return;
  --clip->referenceCount;
  if (clip->referenceCount <= 0 && !clip->Loading()) Unload(*clip);
}

void SoundManager::ClipManager::UnloadUnused() {
  for (auto it = rankedClips.begin(); it != rankedClips.end();) {
    // The iterator has to step on before Unload erases the node it came from.
    Clip* clip = *it++;
    if (!clip->Referenced() && !clip->Loading()) Unload(*clip);
  }
}

// The reference is dangling once this returns. The list node goes before the map entry, because
// ListNode is stored in the clip that the map owns.
void SoundManager::ClipManager::Unload(Clip& clip) {
  clip.Unload();
  rankedClips.erase(clip.ListNode);
  clips.erase(clip.Name);  // destroys the clip
}

// Ignores reference counts, so channels must have let go of their clips before this runs.
void SoundManager::ClipManager::Dispose() {
  for (auto& [name, clip] : clips) clip->Unload();
  rankedClips.clear();
  clips.clear();
}

// ---------------------------------------------------------------- Channel

SoundManager::Channel::Channel(engine::AudioSource& audioSource) : source(audioSource) {}

// Empty for an idle channel, and an empty optional never equals a string, so the name comparisons
// in PlaySe, StopSe and RequestBgm need no separate check.
std::optional<std::string> SoundManager::Channel::ClipName() const {
  if (!Clip) return std::nullopt;
  return Clip->Name;
}

bool SoundManager::Channel::Looping() const {
  engine::AudioSource* src = Source();
  return src && src->loop();
}

// From 0 dB to -80 dB in 2 s gives -40 dB/s. A duration of 0 gives minus infinity, which ends the
// sound at the next step of non-zero length.
float SoundManager::Channel::FadeOutSpeed(float from, float silenceDb, float duration) {
  float speed = (silenceDb - from) / duration;
  // A sound already at or below the threshold would otherwise fade "out"
  // upwards (or not at all) and never stop: it stops at the next step instead.
  if (!(speed < 0)) speed = -std::numeric_limits<float>::infinity();
  return speed;
}

void SoundManager::Channel::ApplyVolume(float decibels) {
  if (engine::AudioSource* src = Source()) src->SetVolume(SoundManager::FromDecibel(decibels));
}

void SoundManager::Channel::RequestPlay(SoundManager::Clip* clip, float baseVolume, float volumeModifier, bool loop,
                                        float pitch, float startDelay, float fadeDuration, bool startWithPaused,
                                        float silenceDb, bool /*useNativeAudio*/, DateTime now) {
  // A missing or failed clip leaves the channel untouched, so whatever plays there goes on.
  if (!clip || clip->Exception) return;
  // Has to run before Clip is replaced, since it gives back the reference on the old clip.
  StopImmediately();
  BaseVolume = Volume = std::min(baseVolume, 0.0f);
  if (engine::AudioSource* src = Source()) {
    src->SetLoop(loop);
    src->SetPitch(pitch);
  }
  Clip = clip;
  ++clip->referenceCount;
  playRequested = true;

  float start = baseVolume;
  fadeSpeed = 0;
  if (fadeDuration != 0) {
    // From -80 dB to 0 dB in 2 s gives +40 dB/s.
    float speed = (baseVolume - silenceDb) / fadeDuration;
    // Only a real fade-in starts from silence; one that could never rise starts at its level.
    if (speed > 0) {
      start = silenceDb;
      fadeSpeed = speed;
    }
  }
  ApplyVolume(start + volumeModifier);
  fadedVolume = start;
  paused = startWithPaused;
  delay = startDelay;

  // A step of zero length starts the sound within this call if the clip is loaded, no delay is set
  // and the channel is not paused.
  ManualUpdate(0, volumeModifier, silenceDb);

  if (loop) {
    // The latest possible time keeps PlaySe from ever choosing a looping channel to take over.
    EstimatedEndTime = DateTime::max();
  } else {
    // Length() is 0 while the clip is loading, so the estimate is then simply `now`.
    EstimatedEndTime =
        now + std::chrono::duration_cast<DateTime::duration>(std::chrono::duration<double>(clip->Length()));
  }
}

void SoundManager::Channel::ManualUpdate(float deltaTime, float volumeModifier, float silenceDb) {
  // A pause freezes everything: the delay, the start, the fade and the end detection. Reserved
  // music waits in this state.
  if (paused) return;
  engine::AudioSource* src = Source();
  if (playRequested) {
    // Tests the delay as it was before this step, so the sound starts on the first update after it
    // has run out. The delay also counts down during loading, so the two waits overlap rather than
    // add up.
    float taken = delay;
    delay -= deltaTime;
    if (taken > 0 || (Clip && Clip->Loading())) return;
    playRequested = false;
    if (Clip && Clip->AudioClip && src) {
      src->SetClip(Clip->AudioClip);
      src->Play();
      Playing = true;
    } else {
      StopImmediately();  // failed meanwhile: the channel is free again
      return;
    }
  }
  if (!Playing) return;
  if (!src) {
    StopImmediately();
    return;
  }
  // The check on deltaTime matters for instant stops: an infinite speed times zero would be NaN.
  if (fadeSpeed != 0 && deltaTime > 0) {
    // Clamping turns the minus infinity of an instant stop into silenceDb, which the next test
    // takes as the end of the fade.
    fadedVolume = std::clamp(fadedVolume + fadeSpeed * deltaTime, silenceDb, 0.0f);
    if (fadeSpeed < 0 && fadedVolume <= silenceDb) {
      StopImmediately();
      return;
    }
    // A fade-in ends at the requested level rather than rising on to full scale.
    if (fadeSpeed > 0 && fadedVolume >= BaseVolume) {
      fadedVolume = BaseVolume;
      fadeSpeed = 0;
    }
  }
  if (src->isPlaying()) {
    // The modifier is added afresh on each step, so a change of master or group volume reaches
    // sounds already playing.
    float v = fadedVolume + volumeModifier;
    if (v != Volume) {
      Volume = v;
      ApplyVolume(v);
    }
    // A source that is not playing counts as finished only after its time has been seen to move,
    // or when it reports having played to the end. Otherwise one that has yet to get going would
    // be stopped at once.
    if (src->time() != 0) actuallyStarted = true;
  } else if (actuallyStarted || src->playedToEnd()) {
    StopImmediately();
  }
}

// Can be called repeatedly: clearing Clip ensures that its reference is given back just once. The
// pause and fade fields keep their values until RequestPlay sets them.
void SoundManager::Channel::StopImmediately() {
  if (engine::AudioSource* src = Source()) {
    src->Stop();
    src->SetClip(nullptr);
  }
  Playing = false;
  if (Clip) {
    --Clip->referenceCount;
    Clip = nullptr;
  }
  playRequested = false;
  actuallyStarted = false;
}

// Only sets the speed; ManualUpdate does the fading and the stop, so even a duration of 0 takes
// effect at the next update rather than here.
void SoundManager::Channel::Stop(float fadeDuration, float silenceDb) {
  fadeSpeed = FadeOutSpeed(BaseVolume, silenceDb, fadeDuration);
}

void SoundManager::Channel::SetPitch(float pitch) {
  if (engine::AudioSource* src = Source()) src->SetPitch(pitch);
}

void SoundManager::Channel::Dispose() {
  StopImmediately();
  if (engine::AudioSource* src = Source()) {
    engine::GameObject& object = src->gameObject();
    // An object already on its way out, as when the scene is torn down, must not be destroyed a
    // second time.
    if (!object.destroyPending()) object.scene().Destroy(object);
  }
  source.Reset();
}

// ---------------------------------------------------------------- SoundManager

SoundManager::SoundManager() = default;

SoundManager::~SoundManager() {
  // Channels hold clips by pointer: they go before the clip manager.
  seChannels_.clear();
  bgmChannels_.clear();
  clipManager_.reset();
}

// 1 gives 0 dB and 0.1 gives -20 dB. FromDecibel reverses this, and turns the lowest float back
// into 0.
float SoundManager::ToDecibel(float value) {
  return value > 0 ? 20.0f * std::log10(value) : std::numeric_limits<float>::lowest();
}

float SoundManager::FromDecibel(float decibels) { return std::pow(10.0f, decibels / 20.0f); }

std::unique_ptr<SoundManager::Channel> SoundManager::CreateChannel(const std::string& name) {
  engine::GameObject& object = scene().CreateGameObject(name);
  object.transform().SetParent(&transform(), false);
  auto& audioSource = object.AddComponent<engine::AudioSource>();
  return std::make_unique<Channel>(audioSource);
}

void SoundManager::ManualStart() {
  // A second start begins afresh instead of adding more channels to the old ones.
  if (started()) Dispose();
  bgmChannels_.push_back(CreateChannel("BgmChannel0"));
  bgmChannels_.push_back(CreateChannel("BgmChannel1"));
  for (int i = 0; i < seChannelCount; ++i) seChannels_.push_back(CreateChannel("SeChannel" + std::to_string(i)));
  // The current music channel is always 1 - nextBgmChannelIndex_, so at first it is channel 1,
  // which is idle.
  nextBgmChannelIndex_ = 0;
  bgmReserved_ = false;
  clipManager_ = std::make_unique<ClipManager>(assetRootPath, clipCacheSize);
}

void SoundManager::Dispose() {
  // Channels go first because stopping them writes to the reference counts of clips that the
  // manager still owns.
  for (auto& channel : bgmChannels_) channel->Dispose();
  for (auto& channel : seChannels_) channel->Dispose();
  bgmChannels_.clear();
  seChannels_.clear();
  if (clipManager_) clipManager_->Dispose();
  clipManager_.reset();
  bgmReserved_ = false;
}

void SoundManager::ManualUpdate(float deltaTime) {
  if (!clipManager_) return;
  // Clips are stepped before channels so that a load finishing now can be heard in the same
  // update.
  clipManager_->ManualUpdate();
  float seModifier = masterVolume + seVolume;
  for (auto& channel : seChannels_) channel->ManualUpdate(deltaTime, seModifier, silenceDb);
  float bgmModifier = masterVolume + bgmVolume;
  for (auto& channel : bgmChannels_) channel->ManualUpdate(deltaTime, bgmModifier, silenceDb);
  // RequestBgm has already swapped the indices, so the "next" channel is the one playing out and
  // the other holds the paused reservation. Once the old music is done, the new one is released
  // and starts at the following update.
  if (bgmReserved_ && !bgmChannels_[nextBgmChannelIndex_]->Busy()) {
    bgmReserved_ = false;
    bgmChannels_[1 - nextBgmChannelIndex_]->paused = false;
  }
}

// Null for an index out of range, which includes kNoChannel, so callers may pass on the result of
// PlaySe unchecked.
SoundManager::Channel* SoundManager::SeChannel(int index) const {
  if (index < 0 || index >= static_cast<int>(seChannels_.size())) return nullptr;
  return seChannels_[index].get();
}

int SoundManager::PlaySe(const std::string& name, float volume, bool loop, bool stopSame, float pitch, float delay,
                         bool useNativeAudio) {
  // Compares the summed levels: with a threshold of -80, a master of -50 and effects at -30, a
  // volume of 0 lands on -80 and is not played.
  if (silenceDb >= masterVolume + seVolume + volume) return kNoChannel;
  if (!clipManager_) return kNoChannel;
  int same = -1, firstFree = -1, earliest = -1;
  DateTime earliestEnd = DateTime::max();
  for (int i = 0; i < static_cast<int>(seChannels_.size()); ++i) {
    Channel& channel = *seChannels_[i];
    if (!channel.Busy()) {
      if (firstFree < 0) firstFree = i;
      continue;
    }
    // Stops only the first match and reuses its channel, even when an idle one exists.
    if (stopSame && channel.ClipName() == name) {
      channel.StopImmediately();
      same = i;
      break;
    }
    if (channel.EstimatedEndTime < earliestEnd) {
      earliestEnd = channel.EstimatedEndTime;
      earliest = i;
    }
  }
  // Order of preference: the channel just stopped, the first idle one, then the busy one expected
  // to end soonest. If all are busy with loops there is none, and nothing plays.
  int index = same >= 0 ? same : (firstFree >= 0 ? firstFree : earliest);
  if (index < 0) return kNoChannel;
  Clip* clip = clipManager_->Load(name, useNativeAudio);
  // A clip known to be missing plays nothing; handing out a channel would let
  // the caller's later StopSe cut whatever else plays there.
  if (clip->Exception) return kNoChannel;
  seChannels_[index]->RequestPlay(clip, volume, masterVolume + seVolume, loop, pitch, delay, 0, false, silenceDb,
                                  useNativeAudio, clock());
  return index;
}

void SoundManager::StopSe(int channelIndex, float fadeDuration) {
  if (Channel* channel = SeChannel(channelIndex)) channel->Stop(fadeDuration, silenceDb);
}

void SoundManager::StopSe(const std::string& name, float fadeDuration) {
  for (auto& channel : seChannels_) {
    if (channel->ClipName() == name) channel->Stop(fadeDuration, silenceDb);
  }
}

void SoundManager::StopAllLoopSe() {
  for (auto& channel : seChannels_) {
    if (channel->Looping()) channel->StopImmediately();
  }
}

void SoundManager::StopAllSe() {
  for (auto& channel : seChannels_) channel->StopImmediately();
}

void SoundManager::SetSePitch(int channelIndex, float pitch) {
  if (Channel* channel = SeChannel(channelIndex)) channel->SetPitch(pitch);
}

void SoundManager::SetSeVolume(int channelIndex, float volume) {
  // Takes effect at the next update, which adds the master and effect volumes to it.
  if (Channel* channel = SeChannel(channelIndex)) channel->fadedVolume = volume;
}

void SoundManager::PlayBgm(const std::string& name, float volume, bool loop, float fadeOutDuration,
                           float fadeInDuration, float overlapDuration, bool ignoreSame) {
  if (silenceDb >= masterVolume + bgmVolume + volume) return;
  RequestBgm(name, volume, loop, fadeOutDuration, fadeInDuration, overlapDuration, ignoreSame);
}

void SoundManager::ReserveBgm(const std::string& name, float volume, bool loop, float fadeInDuration,
                              bool ignoreSame) {
  if (silenceDb >= masterVolume + bgmVolume + volume) return;
  RequestBgm(name, volume, loop, 0, fadeInDuration, OverlapDurationUntilEnd, ignoreSame);
}

// The empty name makes RequestBgm fade out the current music and start nothing.
void SoundManager::StopBgm(float fadeDuration) { RequestBgm("", 0, false, fadeDuration, 0, 0, false); }

void SoundManager::RequestBgm(const std::string& name, float volume, bool loop, float fadeOutDuration,
                              float fadeInDuration, float overlapDuration, bool ignoreSame) {
  if (!started()) return;
  Channel& current = *bgmChannels_[1 - nextBgmChannelIndex_];
  // Returns before anything changes, so a pending reservation is kept as well.
  if (ignoreSame && current.ClipName() == name) return;
  bool reserve = overlapDuration == OverlapDurationUntilEnd;
  if (reserve) {
    bgmReserved_ = true;
    fadeOutDuration = 0;
    overlapDuration = 0;
  } else {
    bgmReserved_ = false;
    if (current.Busy()) {
      current.fadeSpeed = Channel::FadeOutSpeed(current.BaseVolume, silenceDb, fadeOutDuration);
    } else {
      // With nothing to fade, the new music should not wait for it. A negative overlap is kept, as
      // it asks for a gap: -1 still delays the start by 1 s.
      fadeOutDuration = 0;
      if (overlapDuration > 0) overlapDuration = 0;
    }
  }
  if (!name.empty()) {
    Clip* clip = clipManager_->Load(name, false);
    // The delay is the fade-out less the overlap: 2 s and 0.5 s start the new music after 1.5 s.
    // If this channel is still fading out from an earlier change, that sound is cut off here.
    bgmChannels_[nextBgmChannelIndex_]->RequestPlay(clip, volume, masterVolume + bgmVolume, loop, 1,
                                                    fadeOutDuration - overlapDuration, fadeInDuration, reserve,
                                                    silenceDb, false, clock());
  }
  // Swaps even when no music was named, so the next request uses the other channel.
  nextBgmChannelIndex_ = 1 - nextBgmChannelIndex_;
}

// Looks at both channels, so music that is fading out counts, while music still loading, delayed
// or reserved does not.
bool SoundManager::BgmPlaying() const {
  for (auto& channel : bgmChannels_) {
    if (channel->Playing) return true;
  }
  return false;
}

// Asks only the channel of the latest request, so it is false while that music is still waiting to
// start.
bool SoundManager::BgmLooping() const {
  if (!started()) return false;
  const Channel& current = *bgmChannels_[1 - nextBgmChannelIndex_];
  return current.Playing && current.Looping();
}

std::optional<std::string> SoundManager::BgmName() const {
  if (!started()) return std::nullopt;
  return bgmChannels_[1 - nextBgmChannelIndex_]->ClipName();
}

void SoundManager::StopAll(bool immediately) {
  StopBgm(immediately ? 0.0f : 0.5f);
  StopAllSe();
}

// Takes no reference, so once loaded the clip can be trimmed again before it is ever played.
void SoundManager::Preload(const std::string& name, bool useNativeAudio) {
  if (clipManager_) clipManager_->Load(name, useNativeAudio);
}

void SoundManager::Preload(const std::vector<std::string>& names, bool useNativeAudio) {
  for (auto& name : names) Preload(name, useNativeAudio);
}

// False for a name never requested as well as for a finished or failed load, so it does not tell
// whether the clip can be played.
bool SoundManager::IsClipLoading(const std::string& name) const {
  if (!clipManager_) return false;
  Clip* clip = clipManager_->Find(name);
  return clip && clip->Loading();
}

bool SoundManager::IsAnyClipLoading(const std::vector<std::string>& names) const {
  return std::any_of(names.begin(), names.end(), [&](const std::string& name) { return IsClipLoading(name); });
}

void SoundManager::UnloadUnused() {
  if (clipManager_) clipManager_->UnloadUnused();
}

}  // namespace Vexlo
