/*
 * Keeps the playback state of one source and mirrors it to an OpenAL voice when there is one. The
 * setters store a value first and forward it only if voice_ is set, so ApplyParameters can bring a
 * voice created later up to date. Play hands over to AudioSystem::StartVoice, while queries go
 * through Sync first, because a voice can end without telling anyone.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AlHeaders.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

REGISTER_COMPONENT(AudioSource)

AudioSource::AudioSource() { AudioSystem::RegisterSource(*this); }

// The voice goes first, while clip_ is still alive, so the clip's buffer is no longer bound when
// the clip is released.
AudioSource::~AudioSource() {
  if (AudioSystem* system = AudioSystem::Current()) system->DropVoice(*this);
  AudioSystem::UnregisterSource(*this);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  if (clip == clip_) return;
  Stop();
  // Unbind first: the old clip's device buffer may go with it.
  if (voice_) alSourcei(voice_, AL_BUFFER, 0);
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  // A NaN compares false with both bounds and would pass through std::clamp, so non-finite input
  // becomes silence.
  volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  if (voice_) alSourcef(voice_, AL_GAIN, volume_);
}

void AudioSource::SetPitch(float pitch) {
  // Backwards playback is not offered; a negative pitch holds like 0.
  pitch_ = std::isfinite(pitch) ? std::max(pitch, 0.0f) : 1.0f;
  if (voice_) alSourcef(voice_, AL_PITCH, pitch_);
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  if (voice_) alSourcei(voice_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
}

void AudioSource::ApplyParameters() {
  if (!voice_) return;
  alSourcef(voice_, AL_GAIN, volume_);
  alSourcef(voice_, AL_PITCH, pitch_);
  alSourcei(voice_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
}

void AudioSource::Play() {
  if (!clip_) {
    Stop();
    return;
  }
  state_ = State::Playing;
  position_ = 0;
  playedToEnd_ = false;
  if (AudioSystem* system = AudioSystem::Current()) {
    ++system->plays_;
    system->StartVoice(*this);
  }
}

void AudioSource::Stop() {
  state_ = State::Stopped;
  position_ = 0;
  playedToEnd_ = false;
  if (voice_) {
    alSourceStop(voice_);
    alSourceRewind(voice_);
  }
}

void AudioSource::Pause() {
  // A voice that has already ended is marked Stopped here, so a finished sound cannot turn into a
  // paused one.
  Sync();
  if (state_ != State::Playing) return;
  if (voice_) {
    ALfloat offset = 0;
    alGetSourcef(voice_, AL_SEC_OFFSET, &offset);
    position_ = offset;
    alSourcePause(voice_);
  }
  state_ = State::Paused;
}

void AudioSource::UnPause() {
  if (state_ != State::Paused) return;
  state_ = State::Playing;
  if (voice_) alSourcePlay(voice_);
}

// Const because isPlaying, time and playedToEnd call it; the fields it changes are mutable. A
// paused source returns early, so pausing never counts as ending.
void AudioSource::Sync() const {
  if (state_ != State::Playing || !voice_) return;
  ALint alState = AL_STOPPED;
  alGetSourcei(voice_, AL_SOURCE_STATE, &alState);
  if (alState == AL_PLAYING || alState == AL_PAUSED) return;
  state_ = State::Stopped;
  position_ = 0;
  playedToEnd_ = true;
}

bool AudioSource::isPlaying() const {
  Sync();
  return state_ == State::Playing;
}

float AudioSource::time() const {
  Sync();
  if (state_ == State::Playing && voice_) {
    ALfloat offset = 0;
    alGetSourcef(voice_, AL_SEC_OFFSET, &offset);
    return offset;
  }
  return static_cast<float>(position_);
}

void AudioSource::SetTime(float seconds) {
  float length = clip_ ? clip_->length() : 0.0f;
  position_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, length) : 0.0f;
  // A paused source needs both copies: time() answers from position_, and UnPause resumes from the
  // voice's offset.
  if (voice_ && state_ != State::Stopped) alSourcef(voice_, AL_SEC_OFFSET, static_cast<ALfloat>(position_));
}

bool AudioSource::playedToEnd() const {
  Sync();
  return playedToEnd_;
}

}  // namespace engine
