/*
 * Runs the sound output and moves all registered sources forward, through OpenAL voices or by the
 * clock. OpenOutput sets up a device or a loopback mixer, StartVoice gives a source a voice and
 * its clip a buffer, and OnFrameEnd advances whatever has no voice, mixing loopback sound as well
 * if configured. When the output closes, positions are saved into the sources, which then go on by
 * the clock until AttachAll gives them voices again. generation_ changes with every successful
 * open and every close of a device, so a clip's buffer handle from an earlier output is never
 * reused.
 */
#include "engine/audio/AudioSystem.h"

#ifndef __EMSCRIPTEN__
#include <sndfile.h>
#endif

#include <algorithm>
#include <cmath>

#include "engine/audio/AlHeaders.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

ALCdevice* AsDevice(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* AsContext(void* p) { return static_cast<ALCcontext*>(p); }

const char* OutputName(AudioOutput output) {
  switch (output) {
    case AudioOutput::Auto: return "auto";
    case AudioOutput::Device: return "device";
    case AudioOutput::Loopback: return "loopback";
    case AudioOutput::None: return "none";
  }
  return "none";
}

// Auto becomes a real device only when an engine exists and is not headless; without an engine it
// becomes loopback.
AudioOutput Resolve(AudioOutput wanted) {
  if (wanted != AudioOutput::Auto) return wanted;
  Engine* engine = Engine::TryInstance();
  return engine && !engine->config().headless ? AudioOutput::Device : AudioOutput::Loopback;
}

}  // namespace

// The list lives in the current services and not in the system, so sources can register and play
// before an AudioSystem exists; AttachAll picks them up later.
std::vector<AudioSource*>& AudioSystem::Sources() {
  struct AudioSources {
    std::vector<AudioSource*> all;
  };
  return Services::Current().Get<AudioSources>().all;
}

void AudioSystem::RegisterSource(AudioSource& source) {
  auto& sources = Sources();
  source.registryIndex_ = sources.size();
  sources.push_back(&source);
}

void AudioSystem::UnregisterSource(AudioSource& source) {
  auto& sources = Sources();
  std::size_t index = source.registryIndex_;
  // The identity check makes it harmless to unregister a source that is not in this list.
  if (index >= sources.size() || sources[index] != &source) return;
  // Swap with the last entry to remove in constant time; the order of sources is not kept.
  // Removing A from [A, B, C] moves C to slot 0, sets its index to 0 and leaves [C, B].
  sources[index] = sources.back();
  sources[index]->registryIndex_ = index;
  sources.pop_back();
}

AudioSystem::AudioSystem(AudioConfig config) : config_(std::move(config)) {
  // Thrown before current_ is overwritten. A constructor that throws runs no destructor, so the
  // first system stays current.
  if (current_) throw std::logic_error("only one AudioSystem may exist at a time");
  current_ = this;
  // Clamped before OpenOutput, which puts the rate into the context attributes; Advance and the
  // recording rely on the same value.
  config_.sampleRate = std::clamp(config_.sampleRate, 8000, 192000);
  OpenOutput();
#ifndef __EMSCRIPTEN__
  if (active_ == AudioOutput::Loopback && !config_.recordPath.empty()) {
    SF_INFO info{};
    info.samplerate = config_.sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    recording_ = sf_open(config_.recordPath.c_str(), SFM_WRITE, &info);
    if (!recording_) Log::Error("audio: could not write the recording " + config_.recordPath.string());
  }
#endif
  AttachAll();
}

AudioSystem::~AudioSystem() {
  if (!shutDown_) OnShutdown();
  current_ = nullptr;
}

void AudioSystem::OnShutdown() {
  if (shutDown_) return;
  // Set before closing, and never cleared: from here on OpenOutput and ResetOutput refuse to bring
  // the output back.
  shutDown_ = true;
  CloseOutput();
#ifndef __EMSCRIPTEN__
  if (recording_) {
    sf_close(static_cast<SNDFILE*>(recording_));
    recording_ = nullptr;
  }
#endif
}

std::string AudioSystem::deviceName() const {
  if (!device_) return {};
  const ALCchar* name = alcGetString(AsDevice(device_), ALC_DEVICE_SPECIFIER);
  return name ? name : "";
}

bool AudioSystem::OpenOutput() {
  AudioOutput wanted = Resolve(config_.output);
  // Every early return below leaves the output at None, with device_ and context_ untouched, so
  // sources fall back to the clock.
  active_ = AudioOutput::None;
  if (wanted == AudioOutput::None || shutDown_) return false;
  ALCdevice* device = nullptr;
  attributes_.clear();
  if (wanted == AudioOutput::Loopback) {
    device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (device && !alcIsRenderFormatSupportedSOFT(device, config_.sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
      alcCloseDevice(device);
      device = nullptr;
    }
    if (!device) {
      Log::Warning("audio: the loopback mixer is not available; sounds play silently");
      return false;
    }
    // This format fixes the layout RenderFrames writes: two interleaved floats per frame.
    attributes_ = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT};
  } else {
    device = alcOpenDevice(config_.deviceName.empty() ? nullptr : config_.deviceName.c_str());
    if (!device) {
      Log::Warning("audio: no sound device could be opened" +
                   (config_.deviceName.empty() ? std::string() : " (\"" + config_.deviceName + "\")") +
                   "; sounds play silently");
      return false;
    }
  }
  // Measured output must be the plain mix: no head-related filtering, no limiter.
#ifdef __EMSCRIPTEN__
  // Web Audio has no output limiter to turn off, and emscripten refuses a context that names one.
  attributes_.insert(attributes_.end(), {ALC_FREQUENCY, config_.sampleRate, ALC_HRTF_SOFT, ALC_FALSE, 0});
#else
  // The list is key and value pairs ended by 0. It is kept as a member because ResetOutput passes
  // it to the device again.
  attributes_.insert(attributes_.end(), {ALC_FREQUENCY, config_.sampleRate, ALC_HRTF_SOFT, ALC_FALSE,
                                         ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0});
#endif
  ALCcontext* context = alcCreateContext(device, attributes_.data());
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    Log::Warning("audio: the sound device would not start; sounds play silently");
    return false;
  }
  alDistanceModel(AL_NONE);
  device_ = device;
  context_ = context;
  ++generation_;
  active_ = wanted;
  renderDebt_ = 0;
  connectionTimer_ = 0;
  return true;
}

void AudioSystem::CloseOutput() {
  if (!device_) {
    active_ = AudioOutput::None;
    return;
  }
  // Order matters: voices go first, while the context can still report their offsets and because
  // OpenAL will not delete a buffer bound to a source. Then come the buffers, the context and last
  // the device.
  DetachAll();
  for (AudioClip* clip : buffered_) {
    if (clip->buffer_) alDeleteBuffers(1, &clip->buffer_);
    clip->buffer_ = 0;
  }
  buffered_.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(AsContext(context_));
  alcCloseDevice(AsDevice(device_));
  context_ = nullptr;
  device_ = nullptr;
  ++generation_;
  active_ = AudioOutput::None;
}

bool AudioSystem::EnsureVoice(AudioSource& source) {
  if (source.voice_) return true;
  if (!context_) return false;
  // Clears any older error, so that the check below speaks only for alGenSources.
  alGetError();
  ALuint voice = 0;
  alGenSources(1, &voice);
  if (alGetError() != AL_NO_ERROR || !voice) return false;
  // Placed at the listener with no rolloff, so the sound is unpositioned.
  alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(voice, AL_POSITION, 0, 0, 0);
  alSourcef(voice, AL_ROLLOFF_FACTOR, 0);
  source.voice_ = voice;
  source.ApplyParameters();
  return true;
}

// Leaves state_ and position_ alone: a source that was playing is carried on by AdvanceVoiceless
// from position_. Callers that want the voice's own offset kept must read it first, as DetachAll
// does.
void AudioSystem::DropVoice(AudioSource& source) {
  if (!source.voice_) return;
  if (context_) {
    alSourceStop(source.voice_);
    alSourcei(source.voice_, AL_BUFFER, 0);
    alDeleteSources(1, &source.voice_);
  }
  source.voice_ = 0;
}

unsigned AudioSystem::BufferFor(AudioClip& clip) {
  // A clip is uploaded once per opened output and its buffer shared by all sources playing it.
  if (clip.buffer_ && clip.bufferGeneration_ == generation_) return clip.buffer_;
  if (!context_) return 0;
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return 0;
  ALenum format = clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(buffer, format, clip.samples_.data(), static_cast<ALsizei>(clip.samples_.size() * sizeof(std::int16_t)),
               clip.frequency());
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    Log::Warning("audio: the device refused the clip \"" + clip.name() + "\"");
    return 0;
  }
  clip.buffer_ = buffer;
  clip.bufferGeneration_ = generation_;
  // A plain pointer, not a reference that keeps the clip alive. The clip's destructor removes it
  // through ReleaseBuffer, and CloseOutput clears the rest.
  buffered_.insert(&clip);
  return buffer;
}

void AudioSystem::ReleaseBuffer(AudioClip& clip) {
  if (buffered_.erase(&clip) && clip.bufferGeneration_ == generation_ && context_) {
    alDeleteBuffers(1, &clip.buffer_);
  }
  clip.buffer_ = 0;
}

void AudioSystem::StartVoice(AudioSource& source) {
  if (!source.clip_ || !EnsureVoice(source)) return;
  ALuint buffer = BufferFor(*source.clip_);
  if (!buffer) {
    DropVoice(source);  // the clock plays it instead
    return;
  }
  // OpenAL refuses a new buffer on a playing or paused source, so the voice is stopped before
  // binding.
  alSourceStop(source.voice_);
  alSourcei(source.voice_, AL_BUFFER, static_cast<ALint>(buffer));
  source.ApplyParameters();
  // After Play the position is 0; from AttachAll it is where the source had got to. A paused
  // source gets its offset but is not started, and UnPause begins there.
  alSourcef(source.voice_, AL_SEC_OFFSET, static_cast<ALfloat>(source.position_));
  if (source.state_ == AudioSource::State::Playing) alSourcePlay(source.voice_);
}

void AudioSystem::AttachAll() {
  if (!context_) return;
  for (AudioSource* source : Sources()) {
    if (source->state_ == AudioSource::State::Stopped || !source->clip_ || source->voice_) continue;
    StartVoice(*source);
  }
}

void AudioSystem::DetachAll() {
  for (AudioSource* source : Sources()) {
    if (!source->voice_) continue;
    // Without this, a voice that had just ended would still count as Playing and the clock would
    // play it again from the start.
    source->Sync();
    if (source->state_ == AudioSource::State::Playing && context_) {
      ALfloat offset = 0;
      alGetSourcef(source->voice_, AL_SEC_OFFSET, &offset);
      source->position_ = offset;
    }
    DropVoice(*source);
  }
}

// Skips sources with a voice, which the mixer moves, so no source is advanced twice. With a 2 s
// clip at 1.9 s and pitch 1, a step of 0.2 s reaches 2.1 s: a looping source wraps to 0.1 s,
// another one stops and is marked as played to the end. A clip of length 0 ends at the first step,
// even when looping.
void AudioSystem::AdvanceVoiceless(double seconds) {
  for (AudioSource* source : Sources()) {
    if (source->voice_ || source->state_ != AudioSource::State::Playing) continue;
    double length = source->clip_ ? source->clip_->length() : 0.0;
    source->position_ += seconds * source->pitch_;
    if (length > 0 && source->position_ < length) continue;
    if (source->loop_ && length > 0) {
      source->position_ = std::fmod(source->position_, length);
    } else {
      source->state_ = AudioSource::State::Stopped;
      source->position_ = 0;
      source->playedToEnd_ = true;
    }
  }
}

// `out` must hold frames * 2 floats. Without a loopback mixer it is filled with silence and the
// result is false.
bool AudioSystem::RenderFrames(float* out, int frames) {
  if (frames <= 0) return active_ == AudioOutput::Loopback;
  if (active_ != AudioOutput::Loopback || !device_) {
    std::fill(out, out + static_cast<std::size_t>(frames) * 2, 0.0f);
    return false;
  }
  alcRenderSamplesSOFT(AsDevice(device_), out, frames);
  return true;
}

std::vector<float> AudioSystem::Render(int frames) {
  std::vector<float> out(static_cast<std::size_t>(std::max(frames, 0)) * 2);
  RenderFrames(out.data(), frames);
  return out;
}

void AudioSystem::Advance(double seconds) {
  // Written this way round so that a NaN is turned away too.
  if (!(seconds > 0)) return;
  if (active_ == AudioOutput::Loopback) {
    // Whole frames only are rendered and the fraction is carried over, so the mix does not drift
    // from the clock. At 48000 Hz a step of 0.0167 s is 801.6 frames: 801 now, and the 0.6 left
    // makes the next step 802.
    renderDebt_ += seconds * config_.sampleRate;
    int frames = static_cast<int>(renderDebt_);
    renderDebt_ -= frames;
    constexpr int kChunk = 4096;
    scratch_.resize(kChunk * 2);
    // Mixed in chunks to bound the scratch buffer: 10000 frames go as 4096, 4096 and 1808.
    while (frames > 0) {
      int count = std::min(frames, kChunk);
      RenderFrames(scratch_.data(), count);
      for (int i = 0; i < count * 2; ++i) peak_ = std::max(peak_, std::abs(scratch_[i]));
      Record(scratch_.data(), count);
      frames -= count;
    }
  }
  AdvanceVoiceless(seconds);
}

void AudioSystem::Record(const float* frames, int count) {
#ifdef __EMSCRIPTEN__
  // The browser has no loopback mixer, so there is nothing to record.
  (void)frames;
  (void)count;
#else
  if (recording_) sf_writef_float(static_cast<SNDFILE*>(recording_), frames, count);
#endif
}

void AudioSystem::CheckConnection() {
  if (active_ != AudioOutput::Device || !device_) return;
  if (!alcIsExtensionPresent(AsDevice(device_), "ALC_EXT_disconnect")) return;
  // Starts as connected, so a query that writes nothing does not close a working output.
  ALCint connected = 1;
  alcGetIntegerv(AsDevice(device_), ALC_CONNECTED, 1, &connected);
  if (connected) return;
  Log::Warning("audio: the sound device was lost; sounds play silently until the output is reset");
  CloseOutput();
}

void AudioSystem::OnFrameEnd() {
  // A stalled frame must not turn into seconds of mixing at once.
  double dt = std::clamp<double>(Time::unscaledDeltaTime(), 0.0, 1.0);
  // Here the mix moves only when someone calls Render or RenderFrames; the frame clock drives just
  // the voiceless sources.
  if (active_ == AudioOutput::Loopback && !config_.renderWithClock) {
    AdvanceVoiceless(dt);
  } else {
    Advance(dt);
  }
  connectionTimer_ += dt;
  if (connectionTimer_ >= 1.0) {
    connectionTimer_ = 0;
    CheckConnection();
  }
  if (Engine* engine = Engine::TryInstance()) {
    auto& report = engine->report()["audio"];
    report["output"] = OutputName(active_);
    report["plays"] = plays_;
    report["peak"] = peak_;
  }
}

bool AudioSystem::ResetOutput() {
  if (shutDown_ || Resolve(config_.output) == AudioOutput::None) return false;
  // First tries to reset the open device in place, which keeps voices and buffers. If that fails
  // or the device is gone, everything is closed and opened anew, and AttachAll resumes playing and
  // paused sources from their saved positions.
  if (device_) {
    bool reset = alcIsExtensionPresent(AsDevice(device_), "ALC_SOFT_HRTF") &&
                 alcResetDeviceSOFT(AsDevice(device_), attributes_.data());
    ALCint connected = 1;
    if (alcIsExtensionPresent(AsDevice(device_), "ALC_EXT_disconnect")) {
      alcGetIntegerv(AsDevice(device_), ALC_CONNECTED, 1, &connected);
    }
    if (reset && connected) return true;
    CloseOutput();
  }
  if (!OpenOutput()) return false;
  AttachAll();
  Log::Info(std::string("audio: output reset (") + OutputName(active_) + ")");
  return true;
}

AudioSystem& InstallAudio(Engine& engine, const AudioConfig& config) {
  // A system that is already installed wins, and `config` is then ignored.
  if (auto* existing = engine.GetSystem<AudioSystem>()) return *existing;
  return engine.AddSystem<AudioSystem>(config);
}

}  // namespace engine
