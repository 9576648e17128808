#include <gtest/gtest.h>

#include <cmath>

#include "tests/kit/sound/SoundManagerFixture.h"

using namespace soundtest;

namespace {

/// What the manager's levels sound like, measured on the rendered mix.
class SoundManagerLoopback : public SoundManagerTest {
 public:
  SoundManagerLoopback() { audioConfig.renderWithClock = false; }
  static constexpr int kFramesPerStep = 800;  // 1/60 s at 48 kHz

  void SetUp() override {
    SoundManagerTest::SetUp();
    // 500 whole cycles in one second: loops without a seam.
    audiotest::WriteTone(assets() / "Sounds/tone.wav", 1.0, 500, 0.5, 48000);
    Preloaded({"tone"});
  }
  /// One frame of the manager, then that frame's share of the mix.
  std::vector<float> StepAndRender() {
    manager->ManualUpdate(kFrame);
    return audio->Render(kFramesPerStep);
  }
  double SteadyRms() {
    audio->Render(2400);  // past any gain ramp
    return audiotest::Rms(audio->Render(48000));
  }
};

TEST_F(SoundManagerLoopback, MinusSixDecibelsIsHalfTheAmplitude) {
  int channel = manager->PlaySe("tone", 0, true);
  ASSERT_GE(channel, 0);
  double full = SteadyRms();
  manager->StopAllSe();
  ASSERT_GE(manager->PlaySe("tone", -6, true), 0);
  double lowered = SteadyRms();
  EXPECT_GT(full, 0.1);
  EXPECT_NEAR(lowered / full, 0.501, 0.01);
  // The master level adds the same way.
  manager->MasterVolume(-6);
  manager->ManualUpdate(kFrame);
  EXPECT_NEAR(SteadyRms() / full, 0.251, 0.01);
}

TEST_F(SoundManagerLoopback, AFadeOutReachesSilenceInItsDuration) {
  int channel = manager->PlaySe("tone", 0, true);
  double full = SteadyRms();
  manager->StopSe(channel, 0.5f);
  std::vector<double> levels;
  for (int frame = 0; frame < 40; ++frame) levels.push_back(audiotest::Rms(StepAndRender()) / full);
  // Linear in decibels: -40 dB half way, still audible just before the end...
  EXPECT_NEAR(20 * std::log10(levels[14]), -40, 3);
  EXPECT_GT(levels[28], 0);
  EXPECT_LT(levels[28], std::pow(10, -70 / 20.0));
  for (int frame = 1; frame < 30; ++frame) EXPECT_LE(levels[frame], levels[frame - 1] * 1.01) << frame;
  // ...and nothing at all once 0.5 s (plus the frame that stops it) have passed.
  for (int frame = 31; frame < 40; ++frame) EXPECT_EQ(levels[frame], 0.0) << frame;
  EXPECT_FALSE(Se(channel).Busy());
}

}  // namespace
