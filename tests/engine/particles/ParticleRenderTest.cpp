/*
 * Renders one red particle through a full engine and checks the pixels of the captured picture.
 * The fixture puts the camera at z = -10 and a motionless emitter at the origin, so the particle
 * covers the middle of the 160 by 160 picture and the corner keeps the blue background. A test
 * emits, runs a frame through Capture and reads colours with At, or compares whole masks from
 * RedMask. The draw list is static state shared by the tests, so it is cleared on both sides of
 * each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemManager.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleDrawList.h"
#include "engine/render/RenderSystem.h"
#include "support/HeadlessConfig.h"

using namespace engine;

namespace {

struct Pixel {
  int r, g, b;
};

Pixel At(const Texture2D& t, int x, int y) {
  // Four bytes a pixel, row after row: (80, 80) in a picture 160 wide starts at (80 * 160 + 80) *
  // 4 = 51520. There is no range check, so x and y must lie inside the picture.
  const auto* p = &t.pixels()[static_cast<std::size_t>((y * t.width() + x) * 4)];
  return {p[0], p[1], p[2]};
}

class ParticleRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ParticleDrawList::Clear();
    engine_ = std::make_unique<Engine>(testsupport::HeadlessConfig("particle-render"));
    RenderConfig rc;
    rc.screenWidth = 160;
    rc.screenHeight = 160;
    render_ = &InstallRendering(*engine_, rc);
    InstallParticles(*engine_);
    auto& cam = engine_->scene().CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 0, -10});
    auto& camera = cam.AddComponent<Camera>();
    camera.backgroundColor = {0, 0, 1, 1};

    auto& go = engine_->scene().CreateGameObject("Emitter");
    emitter_ = &go.AddComponent<ParticleSystem>();
    emitter_->main.playOnAwake = false;
    emitter_->main.startSpeed = 0.0f;
    emitter_->main.startLifetime = 10.0f;
    emitter_->main.startSize = 4.0f;
    emitter_->main.startColor = Color::Red();
    emitter_->shape.enabled = false;
  }
  void TearDown() override {
    // The engine goes before the list is cleared, so nothing it does while shutting down is left
    // for the next test. render_ and emitter_ must not be used after this.
    engine_.reset();
    ParticleDrawList::Clear();
  }

  std::optional<Texture2D> Capture() {
    // The request has to come before the frame that fulfils it. The result is empty when no
    // picture could be taken, and callers skip on that.
    render_->RequestCapture();
    engine_->Frame(1.0 / 60.0);
    return render_->TakeCapture();
  }

  std::unique_ptr<Engine> engine_;
  RenderSystem* render_ = nullptr;
  ParticleSystem* emitter_ = nullptr;
};

TEST_F(ParticleRenderTest, ParticlesReachTheParticlePass) {
  emitter_->Emit(1);
  auto picture = Capture();
  if (!picture) GTEST_SKIP() << "no OpenGL context on this machine";
  Pixel middle = At(*picture, 80, 80);
  EXPECT_GT(middle.r, 150);
  EXPECT_LT(middle.b, 100);
  Pixel corner = At(*picture, 2, 2);
  EXPECT_LT(corner.r, 30);
  EXPECT_GT(corner.b, 200);
  // The list is emptied by the renderer at the end of every frame.
  EXPECT_TRUE(ParticleDrawList::billboards().empty());
}

TEST_F(ParticleRenderTest, SwitchedOffEmitterDrawsNothing) {
  emitter_->Play();
  emitter_->Emit(1);
  emitter_->main.maxParticles = 0;
  // Lets the limit of 0 take effect on the particle already emitted before the picture is taken.
  engine_->Frame(1.0 / 60.0);
  auto picture = Capture();
  if (!picture) GTEST_SKIP() << "no OpenGL context on this machine";
  EXPECT_TRUE(emitter_->isPlaying());
  EXPECT_LT(At(*picture, 80, 80).r, 30);
}

/// Which pixels of a capture came out red.
std::vector<bool> RedMask(const Texture2D& t) {
  // Entry y * width + x belongs to pixel (x, y), so masks of equally sized captures can be
  // compared index by index.
  std::vector<bool> mask;
  for (int y = 0; y < t.height(); ++y) {
    for (int x = 0; x < t.width(); ++x) mask.push_back(At(t, x, y).r > 128);
  }
  return mask;
}

TEST_F(ParticleRenderTest, EachSpriteDrawsItsOwnShape) {
  std::map<ParticleSprite, std::vector<bool>> masks;
  for (ParticleSprite sprite : {ParticleSprite::Dot, ParticleSprite::Puff, ParticleSprite::Square, ParticleSprite::Star}) {
    // Particles live 10 s here, so without this the previous sprite would still be drawn under the
    // next one.
    emitter_->Clear();
    emitter_->renderer.sprite = sprite;
    emitter_->Emit(1);
    auto picture = Capture();
    if (!picture) GTEST_SKIP() << "no OpenGL context on this machine";
    EXPECT_GT(At(*picture, 80, 80).r, 150) << "every sprite covers its middle";
    masks[sprite] = RedMask(*picture);
  }
  auto count = [](const std::vector<bool>& m) { return std::count(m.begin(), m.end(), true); };
  // A star reaches past the dot's rim at its points and falls short of it between them.
  const auto &dot = masks[ParticleSprite::Dot], &star = masks[ParticleSprite::Star];
  bool starOnly = false, dotOnly = false;
  for (std::size_t i = 0; i < dot.size(); ++i) {
    starOnly |= star[i] && !dot[i];
    dotOnly |= dot[i] && !star[i];
  }
  EXPECT_TRUE(starOnly && dotOnly);
  EXPECT_GT(count(masks[ParticleSprite::Square]), count(dot)) << "a chip fills more of its square than a dot";
  EXPECT_NE(masks[ParticleSprite::Puff], dot);
}

}  // namespace
