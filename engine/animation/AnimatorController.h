#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Reflection.h"

namespace engine {

/// A controller as written in a template (inside an Animator component).
struct AnimatorStateData {
  std::string name;
  std::string clip;  // a resource path ("Animations/Idle") or a clip name under Animations/
  float speed = 1;
  REFLECT(name, clip, speed)
};
struct AnimatorLayerData {
  std::string name = "Base Layer";
  float weight = 1;
  std::string defaultState;  // empty: the first state
  std::vector<AnimatorStateData> states;
  REFLECT(name, weight, defaultState, states)
};
struct AnimatorControllerData {
  std::string name;
  std::vector<AnimatorLayerData> layers;
  REFLECT(name, layers)
};

class AnimatorController;

/// What an Animator plays: the states of a controller, with the clip each
/// state plays once overrides are applied.
class RuntimeAnimatorController {
 public:
  virtual ~RuntimeAnimatorController() = default;
  virtual const std::string& name() const = 0;
  /// The controller whose layers and states this one plays.
  virtual const AnimatorController& states() const = 0;
  /// The clip a state plays (null: it has none).
  virtual std::shared_ptr<const AnimationClip> ClipOf(int layer, int state) const = 0;
};

class AnimatorController : public RuntimeAnimatorController {
 public:
  struct State {
    std::string name;
    std::string clipName;  // what overrides name it by
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1;
  };
  struct Layer {
    std::string name = "Base Layer";
    float weight = 1;
    int defaultState = 0;
    std::vector<State> states;
  };

  AnimatorController() = default;
  /// Loads the states' clips; a missing clip is logged and its state plays none.
  /// `where` names the owner in those lines.
  static std::shared_ptr<AnimatorController> FromData(const AnimatorControllerData& data, const std::string& where);

  const std::string& name() const override { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const AnimatorController& states() const override { return *this; }
  std::shared_ptr<const AnimationClip> ClipOf(int layer, int state) const override;

  std::vector<Layer>& layers() { return layers_; }
  const std::vector<Layer>& layers() const { return layers_; }
  /// The index of the state in the layer, -1 when it has none.
  int FindState(int layer, const std::string& stateName) const;

 private:
  std::string name_;
  std::vector<Layer> layers_;
};

/// A controller that plays another's states with some clips swapped, named
/// by the clip each replaces. Made over an override controller it overrides
/// that one's controller and starts from a copy of its overrides.
class AnimatorOverrideController : public RuntimeAnimatorController {
 public:
  explicit AnimatorOverrideController(std::shared_ptr<const RuntimeAnimatorController> controller);

  const std::string& name() const override { return name_; }
  const AnimatorController& states() const override { return base_->states(); }
  std::shared_ptr<const AnimationClip> ClipOf(int layer, int state) const override;

  /// The controller whose states are played.
  const std::shared_ptr<const RuntimeAnimatorController>& runtimeAnimatorController() const { return base_; }
  /// Every state that plays the clip named `originalClipName` plays `clip`
  /// instead; a null clip gives the states their own clip back.
  void SetOverride(const std::string& originalClipName, std::shared_ptr<const AnimationClip> clip);
  std::shared_ptr<const AnimationClip> GetOverride(const std::string& originalClipName) const;
  /// Overrides the clip of the state named `stateName` (any layer); false
  /// when no state has that name.
  bool OverrideStateClip(const std::string& stateName, std::shared_ptr<const AnimationClip> clip);
  int overridesCount() const { return static_cast<int>(overrides_.size()); }

 private:
  std::shared_ptr<const RuntimeAnimatorController> base_;
  std::string name_;
  std::map<std::string, std::shared_ptr<const AnimationClip>> overrides_;
};

}  // namespace engine
