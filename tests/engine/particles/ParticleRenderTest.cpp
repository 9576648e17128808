#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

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
    engine_.reset();
    ParticleDrawList::Clear();
  }

  std::optional<Texture2D> Capture() {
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
  engine_->Frame(1.0 / 60.0);
  auto picture = Capture();
  if (!picture) GTEST_SKIP() << "no OpenGL context on this machine";
  EXPECT_TRUE(emitter_->isPlaying());
  EXPECT_LT(At(*picture, 80, 80).r, 30);
}

}  // namespace
