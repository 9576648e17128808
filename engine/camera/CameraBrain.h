#pragma once
#include <vector>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"

namespace engine {

/// Sits on the real camera and gives it the pose and lens of the live virtual
/// camera: the active one of highest priority, ties going to the one activated
/// last. When the live camera changes, the view blends from where it was to the
/// new camera over `defaultBlendTime` seconds; a new change during a blend
/// starts from the view of that moment. With no active virtual camera the
/// real camera is left where it is.
///
/// It updates after everything else has moved: in the VirtualCameraSystem's
/// late step when that is installed, else in its own LateUpdate. It moves its
/// own transform and sets the lens of the Camera beside it.
class CameraBrain final : public Behaviour {
 public:
  enum class BlendStyle { Cut = 0, EaseInOut = 1, Linear = 2 };

  CameraBrain();
  ~CameraBrain() override;

  float defaultBlendTime = 2.0f;
  BlendStyle defaultBlendStyle = BlendStyle::EaseInOut;
  /// Blend and damp with unscaled time, so slow motion does not slow the camera.
  bool ignoreTimeScale = false;
  REFLECT(defaultBlendTime, defaultBlendStyle, ignoreTimeScale)

  /// The live virtual camera of the last update (the blend's target while blending).
  VirtualCamera* ActiveVirtualCamera() const { return live_.Get(); }
  bool IsBlending() const { return blending_; }
  /// Seconds into the running blend, and its length.
  float blendElapsed() const { return blendElapsed_; }
  float blendDuration() const { return blendDuration_; }
  /// What the real camera was given last.
  const CameraState& outputState() const { return output_; }
  bool hasOutput() const { return hasOutput_; }

  /// The next update shows the live camera as it is, without finishing or
  /// starting a blend: for a change between places that share no space.
  void Cut() { cutRequested_ = true; }

  /// One update: choose the live camera, advance any blend, move the real camera.
  void UpdateBrain(float deltaTime);

  /// The brain on the main camera's object (Camera::main()); null when there is none.
  static CameraBrain* FindOnMainCamera();
  static const std::vector<CameraBrain*>& all();

  void LateUpdate() override;

 private:
  VirtualCamera* ChooseLive() const;
  void Apply();

  Ref<VirtualCamera> live_;
  Ref<VirtualCamera> blendFrom_;  // null once the outgoing camera stops, or when starting mid-blend
  CameraState blendFromState_;
  CameraState output_;
  float blendElapsed_ = 0.0f, blendDuration_ = 0.0f;
  bool blending_ = false;
  bool hasOutput_ = false;
  bool cutRequested_ = false;
};

/// Runs every camera brain after the components' late updates and the other
/// systems' late steps, just before the renderer's (order 900 < 1000).
class VirtualCameraSystem final : public EngineSystem {
 public:
  const char* systemName() const override { return "virtual cameras"; }
  int order() const override { return 900; }
  void OnLateUpdate() override;

  /// Adds the system to the engine unless it already has one.
  static VirtualCameraSystem& Install(Engine& engine);
};

/// Adds the VirtualCameraSystem to the engine unless it has one; returns it.
inline VirtualCameraSystem& InstallVirtualCameras(Engine& engine) { return VirtualCameraSystem::Install(engine); }

}  // namespace engine
