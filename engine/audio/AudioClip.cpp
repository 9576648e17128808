#include "engine/audio/AudioClip.h"

#ifdef __EMSCRIPTEN__
#include <fstream>
#include <iterator>

#include "engine/audio/WavReader.h"
#else
#include <sndfile.h>
#endif

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

struct AudioLoadState {
  std::string resourcePath;
  std::filesystem::path file;
  std::mutex mutex;
  std::condition_variable finished;
  std::atomic<bool> done{false};
  // Written by the decoder before `done`, read by the main thread after it.
  std::shared_ptr<AudioClip> clip;
  std::string error;
  std::string typeName;
  // Main thread only: the result has been seen (cached, failure logged).
  bool delivered = false;

  void Decode();
  void Finish() {
    {
      std::lock_guard lock(mutex);
      done.store(true, std::memory_order_release);
    }
    finished.notify_all();
  }
};

namespace {

std::string StemOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

/// Clips in memory by resource path, so that a clip asked for twice is decoded
/// once while anyone holds it. Main thread only.
std::map<std::string, std::weak_ptr<AudioClip>>& ClipCache() {
  static std::map<std::string, std::weak_ptr<AudioClip>> cache;
  return cache;
}

std::shared_ptr<AudioClip> Cached(const std::string& path) {
  auto& cache = ClipCache();
  auto it = cache.find(path);
  if (it == cache.end()) return nullptr;
  auto clip = it->second.lock();
  if (!clip) cache.erase(it);
  return clip;
}

void Remember(const std::string& path, const std::shared_ptr<AudioClip>& clip) {
  auto& cache = ClipCache();
  // Drop expired entries now and then so a long run does not grow the map.
  if (cache.size() > 256) std::erase_if(cache, [](auto& entry) { return entry.second.expired(); });
  cache[path] = clip;
}

/// What kind of resource sits at a path when it is not a sound.
std::string OtherAssetType(const std::string& path) {
  if (Resources::Locate(path, {".json", ".txt", ".csv"})) return "TextAsset";
  if (Resources::Locate(path, {".png", ".jpg", ".jpeg"})) return "Texture2D";
  return {};
}

/// One background thread decodes requests in order.
class Loader {
 public:
  static Loader& Get() {
    static Loader loader;
    return loader;
  }
  ~Loader() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
#ifdef __EMSCRIPTEN__
  // No threads in the browser build: a request is decoded as it is made, or
  // when loads are let go again.
  void Push(std::shared_ptr<AudioLoadState> job) {
    jobs_.push_back(std::move(job));
    DecodeQueued();
  }
  void SetHeld(bool held) {
    held_ = held;
    DecodeQueued();
  }
  void Collect() {}
  void DecodeQueued() {
    while (!held_ && !jobs_.empty()) {
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      job->Decode();
      job->Finish();
    }
  }
#else
  void Push(std::shared_ptr<AudioLoadState> job) {
    Collect();
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    jobs_.push_back(std::move(job));
    wake_.notify_one();
  }
  /// Lets go of the finished loads on the calling (main) thread.
  void Collect() {
    std::vector<std::shared_ptr<AudioLoadState>> finished;
    {
      std::lock_guard lock(mutex_);
      finished.swap(finished_);
    }
  }
  void SetHeld(bool held) {
    {
      std::lock_guard lock(mutex_);
      held_ = held;
    }
    wake_.notify_all();
  }
#endif

 private:
  void Run() {
    for (;;) {
      std::shared_ptr<AudioLoadState> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || (!held_ && !jobs_.empty()); });
        if (stop_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job->Decode();
      job->Finish();
      // The main thread may have played the clip and let it go already: the
      // last reference, and with it the release of the clip's device buffer,
      // must be the main thread's.
      std::lock_guard lock(mutex_);
      finished_.push_back(std::move(job));
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<AudioLoadState>> jobs_;
  std::vector<std::shared_ptr<AudioLoadState>> finished_;
  bool held_ = false;
  bool stop_ = false;
  std::thread thread_;
};

void Deliver(AudioLoadState& state) {
  if (state.delivered) return;
  state.delivered = true;
  if (state.clip) {
    Remember(state.resourcePath, state.clip);
  } else if (!state.error.empty()) {
    Log::Warning("audio: " + state.error);
  }
}

}  // namespace

namespace {

// The mixer takes mono or stereo; wider files are folded to mono.
std::shared_ptr<AudioClip> MakeClip(const std::string& name, int channels, int frequency,
                                    std::vector<std::int16_t> raw) {
  if (channels > 2) {
    std::vector<std::int16_t> mono(raw.size() / channels);
    for (std::size_t f = 0; f < mono.size(); ++f) {
      int sum = 0;
      for (int c = 0; c < channels; ++c) sum += raw[f * channels + c];
      mono[f] = static_cast<std::int16_t>(sum / channels);
    }
    raw = std::move(mono);
    channels = 1;
  }
  return std::make_shared<AudioClip>(name, channels, frequency, std::move(raw));
}

}  // namespace

namespace detail {

#ifdef __EMSCRIPTEN__
// Every shipped sound is a WAV file: the browser build reads them itself
// instead of carrying a general decoder.
std::shared_ptr<AudioClip> DecodeAudioFile(const std::filesystem::path& file, const std::string& name,
                                           std::string& error) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DecodedSound sound;
  std::string why;
  if (!in.good() && !in.eof()) {
    why = "cannot be read";
  } else if (DecodeWav(bytes, sound, why)) {
    return MakeClip(name, sound.channels, sound.frequency, std::move(sound.samples));
  }
  error = "could not decode " + file.string() + ": " + why;
  return nullptr;
}
#else
std::shared_ptr<AudioClip> DecodeAudioFile(const std::filesystem::path& file, const std::string& name,
                                           std::string& error) {
  SF_INFO info{};
  SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
  if (!sf) {
    error = "could not decode " + file.string() + ": " + sf_strerror(nullptr);
    return nullptr;
  }
  if (info.channels < 1 || info.samplerate < 1) {
    sf_close(sf);
    error = "could not decode " + file.string() + ": no channels or no sample rate";
    return nullptr;
  }
  std::vector<std::int16_t> raw;
  std::vector<std::int16_t> block(4096 * static_cast<std::size_t>(info.channels));
  for (;;) {
    sf_count_t got = sf_readf_short(sf, block.data(), 4096);
    if (got <= 0) break;
    raw.insert(raw.end(), block.begin(), block.begin() + got * info.channels);
  }
  sf_close(sf);
  return MakeClip(name, info.channels, info.samplerate, std::move(raw));
}
#endif

}  // namespace detail

void AudioLoadState::Decode() {
  clip = detail::DecodeAudioFile(file, StemOf(resourcePath), error);
  if (!clip) return;
  clip->resourcePath_ = resourcePath;
  typeName = "AudioClip";
}

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<std::int16_t> samples)
    : name_(std::move(name)),
      channels_(channels < 1 ? 1 : (channels > 2 ? 2 : channels)),
      frequency_(frequency < 1 ? 1 : frequency),
      samples_(std::move(samples)) {
  samples_.resize(samples_.size() - samples_.size() % channels_);
  frames_ = static_cast<std::int64_t>(samples_.size() / channels_);
}

AudioClip::~AudioClip() {
  // Only clips that were played have a device buffer, and those are released
  // on the main thread (the players' last reference goes there).
  if (buffer_) {
    if (AudioSystem* system = AudioSystem::Current()) system->ReleaseBuffer(*this);
  }
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                             std::vector<std::int16_t> samples) {
  return std::make_shared<AudioClip>(std::move(name), channels, frequency, std::move(samples));
}

const std::vector<std::string>& AudioClip::Extensions() {
  static const std::vector<std::string> extensions{".wav", ".ogg", ".flac"};
  return extensions;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& resourcePath) {
  if (auto clip = Cached(resourcePath)) return clip;
  auto file = Resources::Locate(resourcePath, Extensions());
  if (!file) {
    Log::Warning("audio: no sound at \"" + resourcePath + "\"");
    return nullptr;
  }
  std::string error;
  auto clip = detail::DecodeAudioFile(*file, StemOf(resourcePath), error);
  if (!clip) {
    Log::Warning("audio: " + error);
    return nullptr;
  }
  clip->resourcePath_ = resourcePath;
  Remember(resourcePath, clip);
  return clip;
}

AudioClipRequest AudioClipRequest::Start(const std::string& resourcePath) {
  auto state = std::make_shared<AudioLoadState>();
  state->resourcePath = resourcePath;
  if (auto clip = Cached(resourcePath)) {
    state->clip = std::move(clip);
    state->typeName = "AudioClip";
    state->Finish();
    return AudioClipRequest(state);
  }
  auto file = Resources::Locate(resourcePath, AudioClip::Extensions());
  if (!file) {
    state->typeName = OtherAssetType(resourcePath);
    state->error = state->typeName.empty() ? "no resource at \"" + resourcePath + "\""
                                           : "\"" + resourcePath + "\" is a " + state->typeName + ", not a sound";
    state->Finish();
    return AudioClipRequest(state);
  }
  state->file = *file;
  Loader::Get().Push(state);
  return AudioClipRequest(state);
}

bool AudioClipRequest::isDone() const {
  Loader::Get().Collect();
  if (!state_ || !state_->done.load(std::memory_order_acquire)) return false;
  Deliver(*state_);
  return true;
}

void AudioClipRequest::Wait() const {
  if (!state_) return;
  std::unique_lock lock(state_->mutex);
  state_->finished.wait(lock, [&] { return state_->done.load(std::memory_order_acquire); });
}

bool AudioClipRequest::hasAsset() const { return isDone() && !state_->typeName.empty(); }

std::shared_ptr<AudioClip> AudioClipRequest::audioClip() const { return isDone() ? state_->clip : nullptr; }

std::string AudioClipRequest::assetTypeName() const { return isDone() ? state_->typeName : std::string(); }

std::string AudioClipRequest::error() const { return isDone() ? state_->error : std::string(); }

const std::string& AudioClipRequest::resourcePath() const {
  static const std::string none;
  return state_ ? state_->resourcePath : none;
}

void SetAudioLoadsHeld(bool held) { Loader::Get().SetHeld(held); }

}  // namespace engine
