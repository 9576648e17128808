#pragma once
#include <chrono>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

namespace Vexlo {

/// Sound effects on a fixed pool of channels and music on two channels that
/// cross-fade, from clips loaded by name in the background and kept in a
/// least-recently-used cache. Levels are decibels throughout (0 dB is full
/// scale). It takes no engine callbacks: its owner starts it once and steps it
/// every frame with unscaled time.
class SoundManager : public engine::Behaviour {
 public:
  using DateTime = std::chrono::system_clock::time_point;

  /// As a music request's overlap: start only once the current music has ended.
  static constexpr float OverlapDurationUntilEnd = -std::numeric_limits<float>::infinity();
  /// What PlaySe returns when nothing is played.
  static constexpr int kNoChannel = -2147483647;

  class Clip;
  class ClipManager;
  class Channel;

  // Scene settings.
  int seChannelCount = 4;
  float masterVolume = 0;
  float bgmVolume = 0;
  float seVolume = 0;
  std::string assetRootPath = "Sounds";
  float silenceDb = -80;
  int clipCacheSize = 32;
  REFLECT(seChannelCount, masterVolume, bgmVolume, seVolume, assetRootPath, silenceDb, clipCacheSize)

  SoundManager();
  ~SoundManager() override;

  /// Creates the channels and the clip manager.
  void ManualStart();
  /// Advances loading, fades and starts; `deltaTime` is real (unscaled) time.
  void ManualUpdate(float deltaTime);
  /// Releases channels, their objects and every clip; harmless twice.
  void Dispose();
  void OnDestroy() override { Dispose(); }

  // Sound effects.
  int PlaySe(const std::string& name, float volume = 0, bool loop = false, bool stopSame = false, float pitch = 1,
             float delay = 0, bool useNativeAudio = false);
  void StopSe(int channelIndex, float fadeDuration = 0);
  void StopSe(const std::string& name, float fadeDuration = 0);
  void StopAllLoopSe();
  void StopAllSe();
  void SetSePitch(int channelIndex, float pitch);
  void SetSeVolume(int channelIndex, float volume);

  // Music.
  void PlayBgm(const std::string& name, float volume = 0, bool loop = true, float fadeOutDuration = 0,
               float fadeInDuration = 0, float overlapDuration = 0, bool ignoreSame = false);
  void ReserveBgm(const std::string& name, float volume = 0, bool loop = true, float fadeInDuration = 0,
                  bool ignoreSame = false);
  void StopBgm(float fadeDuration = 0);
  bool BgmPlaying() const;
  bool BgmLooping() const;
  std::optional<std::string> BgmName() const;

  /// Music fades out over 0.5 s (at once when `immediately`); effects stop at once.
  void StopAll(bool immediately);

  float MasterVolume() const { return masterVolume; }
  void MasterVolume(float decibels) { masterVolume = decibels; }
  float SeVolume() const { return seVolume; }
  void SeVolume(float decibels) { seVolume = decibels; }
  float BgmVolume() const { return bgmVolume; }
  void BgmVolume(float decibels) { bgmVolume = decibels; }
  float SilenceThresholdDb() const { return silenceDb; }

  void Preload(const std::string& name, bool useNativeAudio = false);
  void Preload(const std::vector<std::string>& names, bool useNativeAudio = false);
  bool IsClipLoading(const std::string& name) const;
  bool IsAnyClipLoading(const std::vector<std::string>& names) const;
  void UnloadUnused();

  /// 20·log10(value), or the lowest finite float for value ≤ 0.
  static float ToDecibel(float value);
  static float FromDecibel(float decibels);

  // Inspection.
  const std::vector<std::unique_ptr<Channel>>& seChannels() const { return seChannels_; }
  const std::vector<std::unique_ptr<Channel>>& bgmChannels() const { return bgmChannels_; }
  ClipManager* clipManager() const { return clipManager_.get(); }
  int nextBgmChannelIndex() const { return nextBgmChannelIndex_; }
  bool bgmReserved() const { return bgmReserved_; }
  bool started() const { return clipManager_ != nullptr; }

  /// The wall clock that one-shot end times are estimated with; tests set their own.
  std::function<DateTime()> clock = [] { return std::chrono::system_clock::now(); };

 private:
  std::unique_ptr<Channel> CreateChannel(const std::string& name);
  Channel* SeChannel(int index) const;
  void RequestBgm(const std::string& name, float volume, bool loop, float fadeOutDuration, float fadeInDuration,
                  float overlapDuration, bool ignoreSame);

  std::vector<std::unique_ptr<Channel>> seChannels_;
  std::vector<std::unique_ptr<Channel>> bgmChannels_;
  int nextBgmChannelIndex_ = 0;
  std::unique_ptr<ClipManager> clipManager_;
  bool bgmReserved_ = false;
};

/// One clip, loaded or loading, shared by the channels that play it.
class SoundManager::Clip {
 public:
  Clip(engine::AudioClipRequest request, std::string name, bool useNativeAudio);

  int referenceCount = 0;
  engine::AudioClipRequest loadRequest;
  bool useNativeAudio = false;
  std::string Name;
  std::optional<std::string> Exception;
  std::list<Clip*>::iterator ListNode;
  std::shared_ptr<engine::AudioClip> AudioClip;

  float Length() const { return AudioClip ? AudioClip->length() : 0.0f; }
  bool Loading() const { return !AudioClip && !Exception; }
  bool Referenced() const { return referenceCount > 0; }

  /// Takes the finished load's result (once), or records why there is none.
  void ManualUpdate();
  /// Lets go of the loaded asset.
  void Unload();
};

/// Clips by name, with the most recently requested first.
class SoundManager::ClipManager {
 public:
  ClipManager(const std::string& assetRootPath, int cacheSize);
  ~ClipManager();

  std::unordered_map<std::string, std::unique_ptr<Clip>> clips;
  std::list<Clip*> rankedClips;
  int cacheSize = 32;
  std::string rootPath;

  int Count() const { return static_cast<int>(clips.size()); }
  /// The clip by name, loading it on first request; takes no reference.
  Clip* Load(const std::string& name, bool useNativeAudio);
  Clip* Find(const std::string& name) const;
  /// Progress of every clip, then trimming to the cache size.
  void ManualUpdate();
  void TryUnload(const std::string& name);
  void UnloadUnused();
  void Dispose();

 private:
  void Unload(Clip& clip);
};

/// One audio source and the state of what it plays.
class SoundManager::Channel {
 public:
  explicit Channel(engine::AudioSource& source);

  bool Playing = false;
  SoundManager::Clip* Clip = nullptr;
  float BaseVolume = 0;
  float Volume = 0;
  DateTime EstimatedEndTime{};
  engine::Ref<engine::AudioSource> source;
  bool playRequested = false;
  bool actuallyStarted = false;
  float delay = 0;
  float fadeSpeed = 0;
  float fadedVolume = 0;
  bool paused = false;

  bool Busy() const { return playRequested || Playing; }
  std::optional<std::string> ClipName() const;
  bool Looping() const;

  void RequestPlay(SoundManager::Clip* clip, float baseVolume, float volumeModifier, bool loop, float pitch,
                   float delay, float fadeDuration, bool startWithPaused, float silenceDb, bool useNativeAudio,
                   DateTime now);
  void ManualUpdate(float deltaTime, float volumeModifier, float silenceDb);
  void StopImmediately();
  /// Fades out over `fadeDuration`; the channel stops once the threshold is reached.
  void Stop(float fadeDuration, float silenceDb);
  void SetPitch(float pitch);
  void Dispose();

  /// The speed (dB/s, negative) that takes `from` down to `silenceDb` in `duration`.
  static float FadeOutSpeed(float from, float silenceDb, float duration);

 private:
  engine::AudioSource* Source() const { return source.Get(); }
  void ApplyVolume(float decibels);
};

}  // namespace Vexlo
