/*
 * Steps a LevelComplete banner and compares the scale and alpha of its two images with exponential
 * curves worked out in the test. The fixture builds the images on a canvas and runs one frame so
 * that the banner hides itself. Show resets the images, each update moves them along their curves,
 * and Hide stops them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/UiFixture.h"
#include "kit/cpi/LevelComplete.h"
#include "support/Clock.h"

namespace {
using namespace uitest;
using Vexlo::HyperCasual::LevelComplete;

class Banner : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    GameObject& canvas = MakeCanvas();
    GameObject& root = scene().CreateGameObject("LevelComplete", &canvas);
    root.AddComponent<RectTransform>();
    back = MakeImage(root, "Back", {0, 0}, {900, 300}).GetComponent<Image>();
    main = MakeImage(root, "Main", {0, 0}, {760, 200}).GetComponent<Image>();
    banner = &root.AddComponent<LevelComplete>();
    banner->back = Ref<Image>(back);
    banner->main = Ref<Image>(main);
    // With this off, frames leave the animation alone and only ManualUpdate moves it, so each test
    // picks the exact step.
    banner->autoUpdate = false;
    Frames(1);  // its start hides it
  }
  static float Scale(const Image& image) { return image.transform().localScale().x; }

  Image* back = nullptr;
  Image* main = nullptr;
  LevelComplete* banner = nullptr;
};

TEST_F(Banner, HiddenAtStartThenGrowsInWhileTheBackSwellsAndFades) {
  EXPECT_FALSE(main->enabled());
  EXPECT_FALSE(back->enabled());
  // A leftover colour that Show has to replace with opaque white, or the fade would begin at 0.3.
  back->color = Color{1, 0, 0, 0.3f};
  banner->Show();
  EXPECT_TRUE(main->enabled());
  EXPECT_TRUE(back->enabled());
  EXPECT_EQ(Scale(*main), 0);
  EXPECT_EQ(Scale(*back), 0);
  EXPECT_EQ(back->color, Color::White());

  const float dt = 0.05f;
  banner->ManualUpdate(dt);
  // With dt 0.05 the main scale is 1 - e^-0.8, about 0.55, the back scale is 1.2 * (1 - e^-0.6),
  // about 0.54, and the alpha is e^-0.2, about 0.82.
  EXPECT_NEAR(Scale(*main), 1 - std::exp(-16 * dt), 1e-6);
  EXPECT_NEAR(Scale(*back), 1.2f * (1 - std::exp(-12 * dt)), 1e-6);
  EXPECT_NEAR(back->color.a, std::exp(-4 * dt), 1e-6);
  EXPECT_EQ(main->transform().localScale().z, Scale(*main)) << "all three axes";

  // Another five seconds. Even the slowest curve, the fade, is then down to about e^-20, far
  // inside the tolerance.
  for (int i = 0; i < 100; ++i) banner->ManualUpdate(dt);
  EXPECT_NEAR(Scale(*main), 1, 1e-5);
  EXPECT_NEAR(Scale(*back), 1.2f, 1e-5);
  EXPECT_NEAR(back->color.a, 0, 1e-5);

  banner->Hide();
  EXPECT_FALSE(main->enabled());
  EXPECT_FALSE(back->enabled());
  banner->ManualUpdate(dt);
  EXPECT_NEAR(Scale(*main), 1, 1e-5) << "hidden, it stands still";
}

TEST_F(Banner, WithoutAnimationOnlyTheMainImageShowsAtFullSize) {
  banner->SetEnableAnimation(false);
  banner->Show();
  EXPECT_TRUE(main->enabled());
  EXPECT_FALSE(back->enabled());
  EXPECT_EQ(Scale(*main), 1);
  banner->ManualUpdate(0.1f);
  EXPECT_EQ(Scale(*main), 1);
}

TEST_F(Banner, AutoUpdateStepsWithTheScaledFrameTime) {
  banner->autoUpdate = true;
  banner->Show();
  testsupport::Clock::SetTimeScale(0.5f);
  Frames(1, 0.1);
  testsupport::Clock::SetTimeScale(1);
  // A frame of 0.1 s at half speed is a step of 0.05 s, giving about 0.55. Unscaled time would
  // give about 0.80.
  EXPECT_NEAR(Scale(*main), 1 - std::exp(-16 * 0.05f), 1e-5);
}

}  // namespace
