#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class AudioClip;
class AudioSource;

/// Where the mix goes.
enum class AudioOutput {
  /// Loopback when headless, else the default device; no device means silence.
  Auto,
  /// The system's sound device (falls back to silence when none opens).
  Device,
  /// OpenAL Soft's loopback device: nothing is heard, the mix is rendered on
  /// demand (by the frame clock, or by RenderFrames) so it can be measured.
  Loopback,
  /// No mixer at all; sources still advance by the clock.
  None,
};

struct AudioConfig {
  AudioOutput output = AudioOutput::Auto;
  /// Device to open; empty for the default one.
  std::string deviceName;
  int sampleRate = 48000;
  /// Loopback: render each frame's share of the mix at the end of the frame,
  /// so playback keeps pace with the game's clock. Off, only RenderFrames renders.
  bool renderWithClock = true;
  /// Loopback: also write what the clock rendered to this WAV file.
  std::filesystem::path recordPath;
};

/// Owns the OpenAL device and context, the device's copies of clips and the
/// sources' voices. Everything here runs on the main thread.
class AudioSystem : public EngineSystem {
 public:
  explicit AudioSystem(AudioConfig config = {});
  ~AudioSystem() override;

  /// The audio system of the running engine, or null.
  static AudioSystem* Current() { return current_; }

  const char* systemName() const override { return "audio"; }
  int order() const override { return 100; }
  void OnFrameEnd() override;
  void OnShutdown() override;

  const AudioConfig& config() const { return config_; }
  /// What is actually in use after falling back: Device, Loopback or None.
  AudioOutput activeOutput() const { return active_; }
  /// The opened device's name, empty without one.
  std::string deviceName() const;
  int sampleRate() const { return config_.sampleRate; }

  /// Loopback only: mixes `frames` stereo frames (interleaved floats, left
  /// then right) into `out` and advances every voice by that much. Returns
  /// false (and writes silence) on any other output.
  bool RenderFrames(float* out, int frames);
  std::vector<float> Render(int frames);
  /// Moves playback on by `seconds` of clock time: renders that share of the
  /// loopback mix, or advances sources that have no voice. The frame loop
  /// calls it with each frame's real time.
  void Advance(double seconds);

  /// Reopens the output with the same configuration (after a full-screen ad
  /// took the device, or when it was lost). Playing sources carry on from
  /// where they were. Returns whether a device is in use afterwards.
  bool ResetOutput();

  /// Number of Play calls that had a clip, since start (for run reports).
  std::uint64_t playCount() const { return plays_; }
  /// Loudest sample the clock rendered, for run reports.
  float renderedPeak() const { return peak_; }

 private:
  friend class AudioSource;
  friend class AudioClip;
  static void RegisterSource(AudioSource& source);
  static void UnregisterSource(AudioSource& source);
  static std::vector<AudioSource*>& Sources();

  bool OpenOutput();
  void CloseOutput();
  /// Gives every playing or paused source a voice at its current position.
  void AttachAll();
  /// Takes positions from the voices and drops them; sources go on by the clock.
  void DetachAll();
  bool EnsureVoice(AudioSource& source);
  void DropVoice(AudioSource& source);
  unsigned BufferFor(AudioClip& clip);
  void ReleaseBuffer(AudioClip& clip);
  void StartVoice(AudioSource& source);
  void AdvanceVoiceless(double seconds);
  void CheckConnection();
  void Record(const float* frames, int count);

  static inline AudioSystem* current_ = nullptr;
  AudioConfig config_;
  AudioOutput active_ = AudioOutput::None;
  void* device_ = nullptr;   // ALCdevice*
  void* context_ = nullptr;  // ALCcontext*
  std::vector<int> attributes_;
  std::uint64_t generation_ = 1;
  std::unordered_set<AudioClip*> buffered_;
  double renderDebt_ = 0;  // fractional frames owed to the clock
  double connectionTimer_ = 0;
  std::vector<float> scratch_;
  void* recording_ = nullptr;  // SNDFILE*
  std::uint64_t plays_ = 0;
  float peak_ = 0;
  bool shutDown_ = false;
};

/// Adds the audio system to an engine (call once, before the first frame).
AudioSystem& InstallAudio(Engine& engine, const AudioConfig& config = {});

}  // namespace engine
