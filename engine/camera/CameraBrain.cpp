/*
 * Drives the real camera from the virtual ones. Each update picks the live camera, has it compute
 * its state, mixes that with the outgoing view while a blend runs, and writes the result to the
 * transform and the Camera beside it. The last output is kept between updates, because it is what
 * a new blend starts from when there is no outgoing camera to follow. Updates come from the
 * system's late step when it is installed, else from the component's own.
 */
#include "engine/camera/CameraBrain.h"

#include <algorithm>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"

namespace engine {

REGISTER_COMPONENT(CameraBrain)

namespace {

// The list is looked up in the current Services on each call; constructors and destructors keep it
// up to date, so it holds disabled brains too.
std::vector<CameraBrain*>& Registry() {
  struct CameraBrains {
    std::vector<CameraBrain*> all;
  };
  return Services::Current().Get<CameraBrains>().all;
}

// The eased curve is flat at both ends: a quarter of the way through, the weight is 0.0625 * 2.5 =
// 0.156.
float Ease(CameraBrain::BlendStyle style, float t) {
  t = Mathf::Clamp01(t);
  if (style == CameraBrain::BlendStyle::Linear) return t;
  return t * t * (3.0f - 2.0f * t);
}

CameraState Blend(const CameraState& a, const CameraState& b, float w) {
  CameraState out;
  out.position = a.position + (b.position - a.position) * w;
  out.rotation = Math::Slerp(a.rotation, b.rotation, w);
  out.lens.fieldOfView = Mathf::LerpUnclamped(a.lens.fieldOfView, b.lens.fieldOfView, w);
  out.lens.nearClipPlane = Mathf::LerpUnclamped(a.lens.nearClipPlane, b.lens.nearClipPlane, w);
  out.lens.farClipPlane = Mathf::LerpUnclamped(a.lens.farClipPlane, b.lens.farClipPlane, w);
  return out;
}

}  // namespace

CameraBrain::CameraBrain() { Registry().push_back(this); }

CameraBrain::~CameraBrain() { std::erase(Registry(), this); }

const std::vector<CameraBrain*>& CameraBrain::all() { return Registry(); }

CameraBrain* CameraBrain::FindOnMainCamera() {
  Camera* main = Camera::main();
  return main ? main->GetComponent<CameraBrain>() : nullptr;
}

// Only cameras in the brain's own scene compete. The stamp decides between equal priorities, so
// re-enabling a camera brings it to the front of its peers.
VirtualCamera* CameraBrain::ChooseLive() const {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* candidate : VirtualCamera::all()) {
    if (!candidate->isActive() || &candidate->scene() != &scene()) continue;
    if (!best || candidate->priority > best->priority ||
        (candidate->priority == best->priority && candidate->activationStamp() > best->activationStamp())) {
      best = candidate;
    }
  }
  return best;
}

void CameraBrain::LateUpdate() {
  Engine* running = Engine::TryInstance();
  // Without this return the brain would update twice a frame, and blends and damping would run too
  // fast.
  if (running && running->GetSystem<VirtualCameraSystem>()) return;  // the system runs it after everyone else
  UpdateBrain(ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void CameraBrain::UpdateBrain(float deltaTime) {
  VirtualCamera* next = ChooseLive();
  // The last output stays valid, so the next camera to appear blends in from the pose left on
  // screen. A requested cut also stays pending, as this returns before it is used up.
  if (!next) {
    // Nothing to show: the real camera keeps its last pose.
    live_.Reset();
    blendFrom_.Reset();
    blending_ = false;
    return;
  }

  if (next != live_.Get()) {
    // The first update has no earlier view to blend from and shows its camera at once.
    bool blend = hasOutput_ && defaultBlendStyle != BlendStyle::Cut && defaultBlendTime > 0.0f;
    if (blend) {
      // Mid-blend, or when the outgoing camera is gone, start from the view of this moment.
      VirtualCamera* outgoing = blending_ ? nullptr : live_.Get();
      blendFrom_ = Ref<VirtualCamera>(outgoing && outgoing->isActive() ? outgoing : nullptr);
      // Serves as the starting view whenever no outgoing camera can be followed.
      blendFromState_ = output_;
      blendElapsed_ = 0.0f;
      blendDuration_ = defaultBlendTime;
    }
    blending_ = blend;
    live_ = Ref<VirtualCamera>(next);
  }

  // Comes after the switch above, so it also cancels a blend that this same update has just begun.
  if (cutRequested_) {
    blending_ = false;
    blendFrom_.Reset();
    cutRequested_ = false;
  }

  Camera* camera = GetComponent<Camera>();
  float aspect = camera ? camera->aspect() : 1.0f;
  next->UpdateCameraState(deltaTime, aspect);
  if (blending_) {
    // An outgoing camera that is still active keeps following its own target during the blend;
    // once it stops, its last state is used for the rest.
    if (VirtualCamera* outgoing = blendFrom_.Get(); outgoing && outgoing->isActive()) {
      outgoing->UpdateCameraState(deltaTime, aspect);
      blendFromState_ = outgoing->state();
    } else {
      blendFrom_.Reset();  // frozen where it stopped
    }
    // A negative step must not run the blend backwards.
    blendElapsed_ += std::max(0.0f, deltaTime);
    // A tolerance, so 60 frames of 1/60 s end a one-second blend despite rounding.
    if (blendElapsed_ >= blendDuration_ - 1e-5f) {
      blending_ = false;
      blendFrom_.Reset();
    }
  }

  // The length was fixed when the blend began, but the style is read on each update, so changing
  // it midway bends the running blend.
  output_ = blending_ ? Blend(blendFromState_, next->state(), Ease(defaultBlendStyle, blendElapsed_ / blendDuration_))
                      : next->state();
  hasOutput_ = true;
  Apply();
}

void CameraBrain::Apply() {
  transform().SetPositionAndRotation(output_.position, output_.rotation);
  if (Camera* camera = GetComponent<Camera>()) {
    camera->fieldOfView = output_.lens.fieldOfView;
    camera->nearClipPlane = output_.lens.nearClipPlane;
    camera->farClipPlane = output_.lens.farClipPlane;
  }
}

void VirtualCameraSystem::OnLateUpdate() {
  // Walks a copy, so brains created or destroyed during an update cannot upset the loop; the null
  // check skips those that are gone.
  std::vector<Ref<CameraBrain>> brains(CameraBrain::all().begin(), CameraBrain::all().end());
  for (auto& ref : brains) {
    CameraBrain* brain = ref.Get();
    if (!brain || !brain->isActiveAndEnabled()) continue;
    Guarded(brain, "CameraBrain", [&] {
      brain->UpdateBrain(brain->ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime());
    });
  }
}

VirtualCameraSystem& VirtualCameraSystem::Install(Engine& engine) {
  if (auto* existing = engine.GetSystem<VirtualCameraSystem>()) return *existing;
  return engine.AddSystem<VirtualCameraSystem>();
}

}  // namespace engine
