#pragma once
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/render/Camera.h"
#include "support/EngineFixture.h"

namespace cameratest {

/// A scene with the virtual-camera system and a main camera whose brain
/// takes its view from the live virtual camera.
class CameraTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::VirtualCameraSystem::Install(engine());
    engine::GameObject& cam = scene().CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    camera = &cam.AddComponent<engine::Camera>();
    brain = &cam.AddComponent<engine::CameraBrain>();
  }

  engine::Camera* camera = nullptr;
  engine::CameraBrain* brain = nullptr;
};

}  // namespace cameratest
