#include <gtest/gtest.h>

#include "kit/debug/FpsView.h"

namespace {
using Vexlo::HyperCasual::FpsView;

struct FormatCase {
  double average, spike;
  int width, height;
  float dpi, adTimer;
  int msaa;
  bool cascade;
  std::string want;
};

TEST(FpsViewText, FiveLinesInTheirFormat) {
  const FormatCase cases[] = {
      {59.96, 31.04, 1080, 1920, 250, 12.345f, 1, false, "AVG: 60.0\nSPK: 31.0\n1080x1920(250)\nadT: 12.3\naa1 cs0"},
      {120, 0.04, 720, 1280, 187.5f, 0, 4, true, "AVG: 120.0\nSPK: 0.0\n720x1280(187.5)\nadT: 0.0\naa4 cs1"},
      {0, 0, 1, 1, 0.1f, 61.96f, 2, false, "AVG: 0.0\nSPK: 0.0\n1x1(0.1)\nadT: 62.0\naa2 cs0"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(FpsView::FormatText(c.average, c.spike, c.width, c.height, c.dpi, c.adTimer, c.msaa, c.cascade), c.want);
  }
}

/// The view's running means, without an engine.
struct Averages : ::testing::Test {
  FpsView view;
  void Run(int frames, float dt) {
    for (int i = 0; i < frames; ++i) view.Sample(dt);
  }
};

TEST_F(Averages, SteadyFramesGiveTheirRate) {
  Run(1000, 1.0f / 60);
  EXPECT_NEAR(view.AverageFps(), 60, 0.01);
  EXPECT_NEAR(view.SpikeFps(), 60, 0.01);
}

TEST_F(Averages, ASlowFrameWeighsOnTheSpikeFarMoreThanOnTheAverage) {
  Run(1000, 1.0f / 60);
  Run(1, 0.1f);
  Run(5, 1.0f / 60);
  // One 100 ms frame in the window of about twenty: the mean barely moves,
  // the eighth-power mean drops to near the slow frame's rate.
  EXPECT_GT(view.AverageFps(), 45);
  EXPECT_LT(view.SpikeFps(), 16);
  EXPECT_GT(view.SpikeFps(), 10);
}

TEST_F(Averages, TheInterpolationIsClampedAndNoFrameShowsZero) {
  EXPECT_EQ(view.AverageFps(), 0);
  EXPECT_EQ(view.SpikeFps(), 0);
  view.interpolation = 7;  // taken as 1: each frame replaces the means
  Run(1, 0.02f);
  EXPECT_NEAR(view.AverageFps(), 50, 1e-3);
  EXPECT_NEAR(view.SpikeFps(), 50, 1e-3);
  view.interpolation = -1;  // taken as 0: the means stand still
  Run(10, 0.5f);
  EXPECT_NEAR(view.AverageFps(), 50, 1e-3);
}

}  // namespace
