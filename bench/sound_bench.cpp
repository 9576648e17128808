#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "kit/sound/SoundManager.h"
#include "support/HeadlessConfig.h"

namespace {

namespace fs = std::filesystem;

void WriteClip(const fs::path& file, double seconds, double frequency) {
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!sf) return;
  std::vector<float> samples(static_cast<std::size_t>(seconds * info.samplerate));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * std::sin(2 * M_PI * frequency * i / 22050.0);
  sf_writef_float(sf, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(sf);
}

/// One frame of the sound manager in a busy moment: four effects and two
/// music tracks (one fading out under the other) on the loopback mixer, with
/// 32 clips in the cache. The mix itself is not rendered here.
void BM_SoundManagerManualUpdate(benchmark::State& state) {
  fs::path root = testsupport::ProcessTempDir() / "sound-bench";
  fs::create_directories(root / "Sounds");
  for (int i = 0; i < 32; ++i) WriteClip(root / "Sounds" / ("clip" + std::to_string(i) + ".wav"), 0.2, 200 + 20 * i);

  engine::EngineConfig config = testsupport::HeadlessConfigIn(root / "data");
  config.assetsDir = root;
  {
    engine::Engine engine(config);
    engine::AudioConfig audioConfig;
    audioConfig.output = engine::AudioOutput::Loopback;
    audioConfig.renderWithClock = false;
    engine::InstallAudio(engine, audioConfig);
    auto& manager = engine.scene().CreateGameObject("SoundManager").AddComponent<Vexlo::SoundManager>();
    manager.ManualStart();
    std::vector<std::string> names;
    for (int i = 0; i < 32; ++i) names.push_back("clip" + std::to_string(i));
    manager.Preload(names);
    for (auto& name : names) manager.clipManager()->Find(name)->loadRequest.Wait();
    manager.ManualUpdate(0);
    for (int i = 0; i < 4; ++i) manager.PlaySe(names[i], -3, true);
    manager.PlayBgm(names[10], -6, true);
    // A fade-out too long to end during the run keeps both music channels busy.
    manager.PlayBgm(names[11], -6, true, 1e9f, 0, 1e9f);
    manager.ManualUpdate(1.0f / 60);
    if (manager.clipManager()->Count() != 32 || !manager.bgmChannels()[0]->Playing ||
        !manager.bgmChannels()[1]->Playing) {
      state.SkipWithError("the busy set-up did not come about");
    }
    for (auto _ : state) {
      manager.ManualUpdate(1.0f / 60);
      benchmark::ClobberMemory();
    }
  }
  engine::Resources::SetRoot(FARTGAME_SOURCE_ASSETS_DIR);
  std::error_code ec;
  fs::remove_all(root, ec);
}
BENCHMARK(BM_SoundManagerManualUpdate);

}  // namespace
