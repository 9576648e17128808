/*
 * Gives audio tests tone files to play, a way to measure loudness, and an engine whose mix goes to
 * a loopback output. A test writes tones under assets(), runs Frames to advance the engine, and
 * checks the result with Rms or the captured log lines. The engine, its log subscription and the
 * temporary folder last for one test.
 */
#pragma once
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "support/HeadlessConfig.h"

namespace audiotest {

namespace fs = std::filesystem;

/// Writes a sine tone (mono) with libsndfile; `format` e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16.
inline void WriteTone(const fs::path& file, double seconds, double frequency = 440.0, double amplitude = 0.5,
                      int rate = 22050, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
  fs::create_directories(file.parent_path());
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = format;
  SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
  // In a helper, ASSERT_NE returns from WriteTone alone: the test is marked failed but its caller
  // carries on.
  ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
  // The cast drops a fraction of a sample; half a second at 22050 Hz gives 11025.
  std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate));
  }
  sf_writef_float(sf, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(sf);
}

/// Root-mean-square of interleaved stereo frames [from, to).
inline double Rms(const std::vector<float>& stereo, std::size_t fromFrame = 0, std::size_t toFrame = SIZE_MAX) {
  // Two floats make one frame, so the end is clamped to size / 2. This also turns the SIZE_MAX
  // default into "to the end" before it is doubled below.
  toFrame = std::min(toFrame, stereo.size() / 2);
  // An empty or reversed range counts as silence and avoids a division by zero.
  if (toFrame <= fromFrame) return 0;
  double sum = 0;
  for (std::size_t i = fromFrame * 2; i < toFrame * 2; ++i) sum += double(stereo[i]) * stereo[i];
  return std::sqrt(sum / double((toFrame - fromFrame) * 2));
}

/// A headless engine whose resource store is a fresh temporary folder, with
/// the audio system installed, and the log lines it wrote.
class AudioEngineTest : public ::testing::Test {
 protected:
  /// Tests change this before SetUp runs (in their constructor).
  engine::AudioConfig audioConfig = [] {
    engine::AudioConfig c;
    c.output = engine::AudioOutput::Loopback;
    return c;
  }();
  // Read in SetUp, so it must be changed before then; when false, audio stays null.
  bool installAudio = true;

  void SetUp() override {
    // Numbers the folders within the process, so two tests never share one.
    static std::atomic<int> counter{0};
    root = testsupport::ProcessTempDir() / ("audio-" + std::to_string(counter++));
    fs::remove_all(root);
    fs::create_directories(root / "assets");
    engine::EngineConfig config = testsupport::HeadlessConfigIn(root / "data");
    config.assetsDir = root / "assets";
    engine_ = std::make_unique<engine::Engine>(config);
    // Subscribing before InstallAudio lets tests see what the installation logs; lines from the
    // engine's constructor are not captured.
    subscription_ = engine::Log::Subscribe([this](const std::string& text, const std::string&, engine::LogLevel level) {
      lines.push_back({text, level});
    });
    if (installAudio) audio = &engine::InstallAudio(*engine_, audioConfig);
  }
  void TearDown() override {
    // The callback writes to this fixture's lines, so it is removed before the engine goes down.
    engine::Log::Unsubscribe(subscription_);
    engine_.reset();
    // The resource root is global and would otherwise still name the folder deleted below.
    engine::Resources::SetRoot(FARTGAME_SOURCE_ASSETS_DIR);
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing out of TearDown.
    fs::remove_all(root, ec);
  }

  engine::Engine& engine() { return *engine_; }
  engine::Scene& scene() { return engine_->scene(); }
  fs::path assets() const { return root / "assets"; }
  void Frames(int count, double dt = 1.0 / 60.0) {
    for (int i = 0; i < count; ++i) engine_->Frame(dt);
  }
  bool Logged(const std::string& fragment, engine::LogLevel level) const {
    for (auto& l : lines) {
      if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    }
    return false;
  }

  struct Line {
    std::string text;
    engine::LogLevel level;
  };
  std::vector<Line> lines;
  fs::path root;
  engine::AudioSystem* audio = nullptr;

 private:
  std::unique_ptr<engine::Engine> engine_;
  std::uint64_t subscription_ = 0;
};

}  // namespace audiotest
