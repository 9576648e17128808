#pragma once
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

/// Plays one clip at a time, unpositioned (the game's sounds are not placed in
/// space). Playback state is the source's own: with a sound device the device
/// is asked, without one the audio system advances it by the frame clock, so
/// isPlaying and time behave alike with or without a sound card.
class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  /// Changing the clip stops the source.
  void SetClip(std::shared_ptr<AudioClip> clip);
  /// Linear gain in [0, 1].
  float volume() const { return volume_; }
  void SetVolume(float volume);
  /// Playback speed and pitch factor; not below 0 (0 holds the position).
  float pitch() const { return pitch_; }
  void SetPitch(float pitch);
  bool loop() const { return loop_; }
  void SetLoop(bool loop);

  /// From the start of the clip; restarts a playing source. Without a clip, nothing.
  void Play();
  /// Back to the start, not playing.
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;
  bool isPaused() const { return state_ == State::Paused; }
  /// Playback position in seconds within the clip.
  float time() const;
  void SetTime(float seconds);
  /// True once the last Play ran to the end of the clip by itself; a
  /// sound shorter than a frame may end before anyone saw its time move.
  bool playedToEnd() const;

  template <class Visitor>
  void VisitFields(Visitor& visitor) {
    visitor("clip", clip_);
    visitor("volume", volume_);
    visitor("pitch", pitch_);
    visitor("loop", loop_);
  }

 private:
  friend class AudioSystem;
  enum class State { Stopped, Playing, Paused };
  /// Reads the device's state: a voice that stopped by itself has ended.
  void Sync() const;
  void ApplyParameters();

  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;

  mutable State state_ = State::Stopped;
  mutable double position_ = 0;  // seconds; kept by the clock when there is no voice
  mutable bool playedToEnd_ = false;
  unsigned voice_ = 0;           // the device's source, 0 without one
  std::size_t registryIndex_ = 0;
};

}  // namespace engine
