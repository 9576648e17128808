#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace engine {

class AudioSystem;
struct AudioLoadState;

/// Decoded sound in memory: 16-bit PCM, mono or stereo. Shared by whoever
/// plays it; the sound device's copy is made on the main thread at first play.
class AudioClip {
 public:
  AudioClip(std::string name, int channels, int frequency, std::vector<std::int16_t> samples);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  /// A clip from samples made in memory (tools, tests, synthesised effects).
  /// `samples` are interleaved; their count must be a multiple of `channels`.
  static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency,
                                           std::vector<std::int16_t> samples);
  /// Loads "Sounds/coin" (.wav, .ogg, .flac or the exact file name) from the
  /// resource store on the calling thread. Missing or undecodable: null and a log line.
  static std::shared_ptr<AudioClip> Load(const std::string& resourcePath);

  /// The file's name without folder and extension (the name effects are requested by).
  const std::string& name() const { return name_; }
  /// The resource path it was loaded from; empty for clips made in memory.
  const std::string& resourcePath() const { return resourcePath_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  std::int64_t frames() const { return frames_; }
  /// Seconds at pitch 1.
  float length() const { return frequency_ > 0 ? static_cast<float>(static_cast<double>(frames_) / frequency_) : 0.0f; }
  const std::vector<std::int16_t>& samples() const { return samples_; }

  /// Audio extensions the resource store is searched with, in order.
  static const std::vector<std::string>& Extensions();

 private:
  friend class AudioSystem;
  friend struct AudioLoadState;
  std::string name_;
  std::string resourcePath_;
  int channels_ = 1;
  int frequency_ = 44100;
  std::int64_t frames_ = 0;
  std::vector<std::int16_t> samples_;
  // The device's buffer, owned through the audio system that made it.
  unsigned buffer_ = 0;
  std::uint64_t bufferGeneration_ = 0;
};

/// An asynchronous load: decoding runs on a background thread; the result is
/// only handed over when the main thread asks (isDone), so completion is always
/// observed on the main thread, between frames.
class AudioClipRequest {
 public:
  AudioClipRequest() = default;
  explicit AudioClipRequest(std::shared_ptr<AudioLoadState> state) : state_(std::move(state)) {}

  /// Starts loading a resource; a clip already in memory completes at once.
  static AudioClipRequest Start(const std::string& resourcePath);

  bool valid() const { return state_ != nullptr; }
  bool isDone() const;
  /// Blocks until the background decode has finished (tools and tests).
  void Wait() const;
  /// After isDone: whether anything was found at the path.
  bool hasAsset() const;
  /// After isDone: the clip, or null when nothing or something else was found.
  std::shared_ptr<AudioClip> audioClip() const;
  /// After isDone: the kind of asset found ("AudioClip", "TextAsset", "Texture2D"...), empty when none.
  std::string assetTypeName() const;
  /// After isDone: why no clip was produced, empty when one was.
  std::string error() const;
  const std::string& resourcePath() const;

 private:
  std::shared_ptr<AudioLoadState> state_;
};

/// While held, background decodes wait before starting (simulates slow storage
/// in tests and tools); releasing lets them run.
void SetAudioLoadsHeld(bool held);

namespace detail {
/// Decodes a file with libsndfile; on failure returns null and sets `error`.
std::shared_ptr<AudioClip> DecodeAudioFile(const std::filesystem::path& file, const std::string& name,
                                           std::string& error);
}

/// Clips in templates and data assets are written as resource paths.
template <>
struct FieldCodec<std::shared_ptr<AudioClip>> {
  static void Write(Json& out, const std::shared_ptr<AudioClip>& clip) {
    json::WritePathOrNull(out, clip ? clip->resourcePath() : std::string());
  }
  static void Read(const Json& in, std::shared_ptr<AudioClip>& clip, ReadContext& ctx) {
    if (json::IsNull(in)) {
      clip.reset();
      return;
    }
    if (!json::IsString(in)) {
      ctx.Fail("expected an audio clip path (string)");
      return;
    }
    std::string path = json::String(in);
    clip = AudioClip::Load(path);
    if (!clip) ctx.Fail("no audio clip at \"" + path + "\"");
  }
};

}  // namespace engine
