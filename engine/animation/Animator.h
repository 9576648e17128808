#pragma once
#include <array>
#include <bitset>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/animation/HumanBodyBones.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {

/// The local pose of a humanoid's mapped bones.
struct HumanPose {
  std::array<Quaternion, kHumanBoneCount> localRotation{};
  std::array<Vector3, kHumanBoneCount> localPosition{};
  std::bitset<kHumanBoneCount> mapped;  // bones that have a transform

  const Quaternion& rotation(HumanBodyBones bone) const { return localRotation[static_cast<int>(bone)]; }
  const Vector3& position(HumanBodyBones bone) const { return localPosition[static_cast<int>(bone)]; }
  bool has(HumanBodyBones bone) const { return mapped.test(static_cast<std::size_t>(bone)); }
};

/// What a layer is playing.
struct AnimatorStateInfo {
  std::string name;           // the state's name; empty when nothing plays
  std::string layerName;
  /// Time in the state divided by its clip's length: whole numbers count the
  /// laps played (it keeps growing past 1, looping clip or not).
  float normalizedTime = 0;
  float length = 0;           // of the clip, in seconds
  float speed = 1;            // the state's own speed
  bool loop = false;
  /// True for the state's name or "LayerName.StateName".
  bool IsName(const std::string& stateName) const {
    return !name.empty() && (stateName == name || stateName == layerName + "." + name);
  }
};

/// Plays a controller's states on a humanoid skeleton: the bones are found by
/// name under this object (or taken from `boneMap`), their rest pose is kept,
/// and each update writes rest pose x clip pose into their local transforms.
/// With `writeTransforms` off the pose is only computed (for an active ragdoll).
class Animator : public Behaviour {
 public:
  enum class UpdateMode : int {
    Normal = 0,          // every frame, after the components' Update, scaled time
    AnimatePhysics = 1,  // every physics step
    UnscaledTime = 2,    // every frame, unscaled time
  };
  /// For Play: keep the time when the state is already playing, else start at 0.
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

  // Serialised fields.
  AnimatorControllerData controller;  // no layers: no controller
  float speed = 1;
  bool writeTransforms = true;
  UpdateMode updateMode = UpdateMode::Normal;
  /// Explicit bones by name ("Head": "Armature/Hips/Spine/Neck/Head"); the
  /// others are found by their transforms' names.
  std::map<std::string, Ref<Transform>> boneMap;
  REFLECT(controller, speed, writeTransforms, updateMode, boneMap)

  void OnEnable() override;
  void OnDisable() override;
  ~Animator() override;

  /// The controller playing (null: none). Built from `controller` on first use.
  std::shared_ptr<const RuntimeAnimatorController> runtimeAnimatorController();
  bool hasController() { return runtimeAnimatorController() != nullptr; }
  /// Installs a controller (null removes it); every layer goes back to its
  /// default state at its start.
  void SetRuntimeAnimatorController(std::shared_ptr<const RuntimeAnimatorController> controller);

  /// The transform of a bone; null when the skeleton has none.
  Transform* GetBoneTransform(HumanBodyBones bone);
  bool isHuman();
  /// Finds the bones again and takes their present local pose as the rest pose.
  void Rebind();

  /// Switches a layer (-1: the first that has the state) to a state, at
  /// `normalizedTime` of its clip; an unknown state is logged and changes nothing.
  void Play(const std::string& stateName, int layer = -1, float normalizedTime = kKeepTime);
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer);
  int layerCount();
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);

  /// Advances the states by `deltaTime` x speed and applies the pose. The
  /// AnimationSystem calls it in the slot `updateMode` names; does nothing
  /// while the animator is disabled or inactive.
  void Advance(float deltaTime);
  /// The pose at the states' present times, computed without advancing or
  /// writing anything.
  void SamplePose(HumanPose& out);
  /// The pose the last Advance computed.
  const HumanPose& pose() const { return pose_; }

  /// The animators that are enabled and active, for the AnimationSystem.
  static std::vector<Ref<Animator>> ActiveAnimators();

 private:
  struct LayerPlay {
    int state = -1;
    double time = 0;  // seconds into the state, speeds applied
    float weight = 1;
  };
  bool EnsureController();
  void EnsureBound();
  void ResetLayers();
  void Write(const HumanPose& pose);

  std::shared_ptr<const RuntimeAnimatorController> runtime_;
  bool controllerBuilt_ = false;
  std::vector<LayerPlay> layers_;
  bool bound_ = false;
  std::array<Ref<Transform>, kHumanBoneCount> bones_{};
  std::array<Quaternion, kHumanBoneCount> restRotation_{};
  std::array<Vector3, kHumanBoneCount> restPosition_{};
  HumanPose pose_;
};

}  // namespace engine
