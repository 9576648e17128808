#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "kit/sound/SoundManager.h"
#include "support/AudioTestSupport.h"

namespace soundtest {

using Vexlo::SoundManager;

/// A started sound manager on a loopback mixer, with tone clips in the
/// resource store and a wall clock that moves only with the frames.
class SoundManagerTest : public audiotest::AudioEngineTest {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    AudioEngineTest::SetUp();
    // Clips by length: "s05" is half a second, "s10" one second...
    for (auto [name, seconds] : std::vector<std::pair<const char*, double>>{
             {"s05", 0.5}, {"s10", 1.0}, {"s15", 1.5}, {"s20", 2.0}, {"s30", 3.0}, {"s03", 0.3}, {"blip", 0.05}}) {
      audiotest::WriteTone(assets() / "Sounds" / (std::string(name) + ".wav"), seconds, 440, 0.5, 22050);
    }
    manager = &scene().CreateGameObject("SoundManager").AddComponent<SoundManager>();
    manager->clock = [this] { return now; };
    Configure(*manager);
    manager->ManualStart();
  }
  void TearDown() override {
    engine::SetAudioLoadsHeld(false);
    AudioEngineTest::TearDown();
  }
  virtual void Configure(SoundManager&) {}

  /// One frame: the manager's step, then the engine's frame (which mixes it).
  void Step(float dt = kFrame) {
    manager->ManualUpdate(dt);
    engine().Frame(dt);
    now += std::chrono::duration_cast<SoundManager::DateTime::duration>(std::chrono::duration<double>(dt));
  }
  void Steps(int count, float dt = kFrame) {
    for (int i = 0; i < count; ++i) Step(dt);
  }
  /// Loads clips and lets the manager take them, so the next request starts at once.
  void Preloaded(const std::vector<std::string>& names) {
    manager->Preload(names);
    for (auto& name : names) manager->clipManager()->Find(name)->loadRequest.Wait();
    manager->ManualUpdate(0);
  }
  void WaitForLoads() {
    for (auto& [name, clip] : manager->clipManager()->clips) clip->loadRequest.Wait();
  }
  SoundManager::Channel& Se(int index) { return *manager->seChannels()[index]; }
  engine::AudioSource& SeSource(int index) { return *Se(index).source; }
  int BusyCount() {
    int n = 0;
    for (auto& c : manager->seChannels()) n += c->Busy();
    return n;
  }

  SoundManager* manager = nullptr;
  SoundManager::DateTime now = SoundManager::DateTime(std::chrono::hours(24 * 365 * 50));
};

}  // namespace soundtest
