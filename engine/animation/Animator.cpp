/*
 * Plays controller states on a skeleton from two halves that are built on first need.
 * EnsureController turns the controller into runtime_ plus one LayerPlay per layer, at the same
 * index as the controller's layer; EnsureBound finds the bones and stores their rest pose. Advance
 * then moves each layer's clock, lets SamplePose stack the clips over the rest pose into pose_,
 * and hands that to Write when writeTransforms is on. Enabled animators also sit in a shared list,
 * from which the per-frame snapshot is made.
 */
#include "engine/animation/Animator.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

REGISTER_COMPONENT(Animator)

namespace {

// The list hangs off the current Services object rather than a global, so enabling and unlisting
// an animator must happen under the same Services to reach the same list.
std::vector<Animator*>& Enabled() {
  struct EnabledAnimators {
    std::vector<Animator*> all;
  };
  return Services::Current().Get<EnabledAnimators>().all;
}

void Unlist(Animator* animator) { std::erase(Enabled(), animator); }

}  // namespace

void Animator::OnEnable() {
  // The search keeps the list free of duplicates; an animator listed twice would be advanced twice
  // per pass.
  if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end()) Enabled().push_back(this);
}

void Animator::OnDisable() { Unlist(this); }

// The list holds raw pointers, so destruction must unlist too. Erasing an animator that OnDisable
// already removed changes nothing.
Animator::~Animator() { Unlist(this); }

std::vector<Ref<Animator>> Animator::ActiveAnimators() {
  std::vector<Ref<Animator>> out;
  out.reserve(Enabled().size());
  for (Animator* a : Enabled()) out.emplace_back(a);
  return out;
}

bool Animator::EnsureController() {
  if (!controllerBuilt_) {
    // Set before building, so the serialised data is tried once only; later edits to `controller`
    // do not rebuild runtime_.
    controllerBuilt_ = true;
    if (!runtime_ && !controller.layers.empty()) {
      runtime_ = AnimatorController::FromData(controller, "Animator of " + gameObject().name());
      ResetLayers();
    }
  }
  return runtime_ != nullptr;
}

std::shared_ptr<const RuntimeAnimatorController> Animator::runtimeAnimatorController() {
  EnsureController();
  return runtime_;
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<const RuntimeAnimatorController> controller) {
  // Marks the build as done even for null, otherwise the next EnsureController would bring back
  // the controller from the serialised data.
  controllerBuilt_ = true;
  runtime_ = std::move(controller);
  ResetLayers();
}

void Animator::ResetLayers() {
  layers_.clear();
  if (!runtime_) return;
  for (const auto& layer : runtime_->states().layers()) {
    LayerPlay play;
    // An empty layer gets -1, which the other methods treat as nothing playing. Otherwise the
    // index is forced into range: default 7 in a layer of 3 states becomes 2.
    play.state = layer.states.empty() ? -1 : std::clamp(layer.defaultState, 0, static_cast<int>(layer.states.size()) - 1);
    play.weight = layer.weight;
    layers_.push_back(play);
  }
  if (!layers_.empty()) layers_[0].weight = 1.0f;  // the base layer is the pose itself
}

void Animator::EnsureBound() {
  if (bound_) return;
  bound_ = true;
  for (const auto& [name, ref] : boneMap) {
    if (!ParseHumanBone(name)) {
      Log::Error("Animator of " + gameObject().name() + ": \"" + name + "\" in boneMap is not a humanoid bone");
    }
  }
  for (int i = 0; i < kHumanBoneCount; ++i) {
    const auto bone = static_cast<HumanBodyBones>(i);
    Transform* t = nullptr;
    // Explicit entries win over the name search. The scan runs to the end, so if two keys differ
    // only in letter case, the later one in map order with a live reference is used.
    for (const auto& [name, ref] : boneMap) {
      if (ParseHumanBone(name) == bone && ref) t = ref.Get();
    }
    if (!t) t = FindHumanBone(transform(), bone);
    bones_[i] = Ref<Transform>(t);
    pose_.mapped.set(static_cast<std::size_t>(i), t != nullptr);
    if (t) {
      // Whatever local pose the bone has at this moment becomes its rest pose, and clips are
      // applied relative to it. Binding, or calling Rebind, while the skeleton is posed makes that
      // pose the new base.
      restRotation_[i] = t->localRotation();
      restPosition_[i] = t->localPosition();
      pose_.localRotation[i] = restRotation_[i];
      pose_.localPosition[i] = restPosition_[i];
    }
  }
}

void Animator::Rebind() {
  bound_ = false;
  EnsureBound();
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) {
  int i = static_cast<int>(bone);
  if (i < 0 || i >= kHumanBoneCount) return nullptr;
  EnsureBound();
  return bones_[i].Get();
}

bool Animator::isHuman() {
  EnsureBound();
  return pose_.mapped.any();
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
  if (!EnsureController()) {
    Log::Warning("Animator of " + gameObject().name() + ": Play(\"" + stateName + "\") without a controller");
    return;
  }
  const AnimatorController& c = runtime_->states();
  int state = -1;
  if (layer < 0) {
    // Stops at the first layer that has the state. If none does, layer stays -1 and the warning
    // below leaves out the layer number.
    for (int l = 0; l < static_cast<int>(c.layers().size()) && state < 0; ++l) {
      state = c.FindState(l, stateName);
      if (state >= 0) layer = l;
    }
  } else {
    state = c.FindState(layer, stateName);
  }
  if (state < 0 || layer < 0 || layer >= static_cast<int>(layers_.size())) {
    Log::Warning("Animator of " + gameObject().name() + ": there is no state \"" + stateName + "\"" +
                 (layer >= 0 ? " on layer " + std::to_string(layer) : std::string()));
    return;
  }
  LayerPlay& play = layers_[layer];
  const bool same = play.state == state;
  play.state = state;
  // kKeepTime is negative infinity, so it fails this test and the time is kept, or zeroed on a
  // state change. A finite value is a fraction of the clip: 0.5 of a 2 second clip starts at 1
  // second, and a state without a clip counts as 1 second long.
  if (std::isfinite(normalizedTime)) {
    auto clip = runtime_->ClipOf(layer, state);
    play.time = static_cast<double>(normalizedTime) * (clip ? clip->length() : 1.0f);
  } else if (!same) {
    play.time = 0;
  }
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) {
  AnimatorStateInfo info;
  if (!EnsureController() || layer < 0 || layer >= static_cast<int>(layers_.size())) return info;
  const LayerPlay& play = layers_[layer];
  const auto& layerDef = runtime_->states().layers()[layer];
  info.layerName = layerDef.name;
  if (play.state < 0) return info;
  const auto& state = layerDef.states[play.state];
  auto clip = runtime_->ClipOf(layer, play.state);
  info.name = state.name;
  info.speed = state.speed;
  info.length = clip ? clip->length() : 1.0f;
  info.loop = clip && clip->isLooping();
  // Not wrapped: 3 seconds into a 2 second clip gives 1.5.
  info.normalizedTime = static_cast<float>(play.time / info.length);
  return info;
}

int Animator::layerCount() {
  EnsureController();
  return static_cast<int>(layers_.size());
}

float Animator::GetLayerWeight(int layer) const {
  return layer >= 0 && layer < static_cast<int>(layers_.size()) ? layers_[layer].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
  // The base layer always counts fully: it is what the others blend over.
  if (layer > 0 && layer < static_cast<int>(layers_.size())) layers_[layer].weight = std::clamp(weight, 0.0f, 1.0f);
}

void Animator::SamplePose(HumanPose& out) {
  EnsureBound();
  out.mapped = pose_.mapped;
  for (int i = 0; i < kHumanBoneCount; ++i) {
    // Start from rest, so bones that no layer touches still get a defined pose.
    out.localRotation[i] = restRotation_[i];
    out.localPosition[i] = restPosition_[i];
  }
  if (!EnsureController()) return;
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    const LayerPlay& play = layers_[l];
    if (play.state < 0 || (l > 0 && play.weight <= 0.0f)) continue;
    auto clip = runtime_->ClipOf(static_cast<int>(l), play.state);
    if (!clip) continue;
    const float t = static_cast<float>(play.time);
    for (int i = 0; i < kHumanBoneCount; ++i) {
      if (!out.mapped.test(static_cast<std::size_t>(i))) continue;
      const auto bone = static_cast<HumanBodyBones>(i);
      // The base layer poses every bone; layers above blend in the bones they animate.
      if (l == 0 || clip->HasRotation(bone)) {
        // Clip rotations are offsets from the rest rotation, and positions below are added to the
        // rest position in the same way.
        Quaternion r = restRotation_[i] * clip->SampleRotation(bone, t);
        // Upper layers blend from the result so far towards their own pose, so layer order
        // matters: weight 0.25 goes a quarter of the way, weight 1 replaces what lower layers gave
        // this bone.
        out.localRotation[i] = l == 0 ? r : Math::Slerp(out.localRotation[i], r, play.weight);
      }
      if (l == 0 || clip->HasPosition(bone)) {
        Vector3 p = restPosition_[i] + clip->SamplePosition(bone, t);
        out.localPosition[i] = l == 0 ? p : Math::Lerp(out.localPosition[i], p, play.weight);
      }
    }
  }
}

void Animator::Write(const HumanPose& pose) {
  for (int i = 0; i < kHumanBoneCount; ++i) {
    if (!pose.mapped.test(static_cast<std::size_t>(i))) continue;
    Transform* t = bones_[i].Get();
    // A bone's transform may have gone since binding; the remaining bones are still written.
    if (!t) continue;
    t->SetLocalPosition(pose.localPosition[i]);
    t->SetLocalRotation(pose.localRotation[i]);
  }
}

void Animator::Advance(float deltaTime) {
  if (!isActiveAndEnabled() || !EnsureController()) return;
  const auto& layerDefs = runtime_->states().layers();
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    LayerPlay& play = layers_[l];
    if (play.state < 0) continue;
    // The three factors multiply: a 0.02 s step at animator speed 2 and state speed 0.5 adds 0.02
    // s. The sum is never wrapped at the clip's length.
    play.time += static_cast<double>(deltaTime) * speed * layerDefs[l].states[play.state].speed;
    // With a negative speed, playback runs back to the start and stays there.
    if (play.time < 0) play.time = 0;
  }
  // pose_ is the output here, so SamplePose may read its mapped bits but must take the rest pose
  // from the separate rest arrays.
  SamplePose(pose_);
  if (writeTransforms) Write(pose_);
}

}  // namespace engine
