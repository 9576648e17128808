/*
 * Turns serialised controller data into playable layers and lets an override controller swap clips
 * on top. FromData loads the clips and gives each state a clipName, the key under which overrides
 * are stored. AnimatorOverrideController keeps no states of its own: it reads those of its base,
 * looks up the state's clipName in its map, and falls back to the base's clip. Players should
 * therefore ask ClipOf for a clip rather than read State::clip, which ignores overrides.
 */
#include "engine/animation/AnimatorController.h"

#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<AnimatorController> AnimatorController::FromData(const AnimatorControllerData& data,
                                                                 const std::string& where) {
  auto controller = std::make_shared<AnimatorController>();
  controller->name_ = data.name;
  for (const AnimatorLayerData& layerData : data.layers) {
    Layer layer;
    layer.name = layerData.name;
    layer.weight = layerData.weight;
    for (const AnimatorStateData& stateData : layerData.states) {
      State state;
      state.name = stateData.name;
      state.speed = stateData.speed;
      if (!stateData.clip.empty()) {
        // A bare name is a clip under Animations/.
        std::string path = stateData.clip.find('/') == std::string::npos ? "Animations/" + stateData.clip : stateData.clip;
        state.clip = AnimationClip::Load(path);
        if (!state.clip) {
          Log::Error(where + ": the clip \"" + stateData.clip + "\" of state \"" + stateData.name +
                     "\" could not be loaded; the state holds the rest pose");
        }
        // path has a slash by now, since bare names were prefixed above. When loading fails, the
        // last path segment serves as the name, so "Animations/Idle" can still be overridden as
        // "Idle".
        auto slash = path.find_last_of('/');
        state.clipName = state.clip ? state.clip->name() : path.substr(slash + 1);
      } else {
        // A state without a clip is keyed by its own name, so an override can still give it one.
        state.clipName = state.name;
      }
      layer.states.push_back(std::move(state));
    }
    if (!layerData.defaultState.empty()) {
      layer.defaultState = -1;
      for (std::size_t i = 0; i < layer.states.size(); ++i) {
        if (layer.states[i].name == layerData.defaultState) layer.defaultState = static_cast<int>(i);
      }
      if (layer.defaultState < 0) {
        Log::Error(where + ": layer \"" + layer.name + "\" has no state \"" + layerData.defaultState +
                   "\" to start in; it starts in its first state");
        // This also applies to a layer with no states, so defaultState alone does not prove that a
        // state exists; check the list before indexing.
        layer.defaultState = 0;
      }
    }
    controller->layers_.push_back(std::move(layer));
  }
  return controller;
}

std::shared_ptr<const AnimationClip> AnimatorController::ClipOf(int layer, int state) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return nullptr;
  const auto& states = layers_[layer].states;
  if (state < 0 || state >= static_cast<int>(states.size())) return nullptr;
  return states[state].clip;
}

int AnimatorController::FindState(int layer, const std::string& stateName) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return -1;
  const auto& states = layers_[layer].states;
  for (std::size_t i = 0; i < states.size(); ++i) {
    // The match is case-sensitive, and the first of several states with the same name wins.
    if (states[i].name == stateName) return static_cast<int>(i);
  }
  return -1;
}

AnimatorOverrideController::AnimatorOverrideController(std::shared_ptr<const RuntimeAnimatorController> controller) {
  // Overrides are flattened rather than chained: base_ is taken from the other override
  // controller, so it is never one itself. The map is a copy, and later changes to either
  // controller's overrides do not reach the other.
  if (auto* over = dynamic_cast<const AnimatorOverrideController*>(controller.get())) {
    base_ = over->base_;
    overrides_ = over->overrides_;
  } else {
    base_ = std::move(controller);
  }
  if (!base_) {
    // Overriding nothing still has to be playable: an empty controller.
    base_ = std::make_shared<AnimatorController>();
  }
  name_ = base_->name();
}

std::shared_ptr<const AnimationClip> AnimatorOverrideController::ClipOf(int layer, int state) const {
  const AnimatorController& c = base_->states();
  if (layer >= 0 && layer < static_cast<int>(c.layers().size())) {
    const auto& states = c.layers()[layer].states;
    if (state >= 0 && state < static_cast<int>(states.size())) {
      auto it = overrides_.find(states[state].clipName);
      // Stored clips are never null, so a hit always yields a clip.
      if (it != overrides_.end()) return it->second;
    }
  }
  return base_->ClipOf(layer, state);
}

void AnimatorOverrideController::SetOverride(const std::string& originalClipName,
                                             std::shared_ptr<const AnimationClip> clip) {
  // Null erases instead of being stored, which keeps overridesCount exact and lets a null from
  // GetOverride mean that there is no override.
  if (clip) {
    overrides_[originalClipName] = std::move(clip);
  } else {
    overrides_.erase(originalClipName);
  }
}

std::shared_ptr<const AnimationClip> AnimatorOverrideController::GetOverride(const std::string& originalClipName) const {
  auto it = overrides_.find(originalClipName);
  return it == overrides_.end() ? nullptr : it->second;
}

bool AnimatorOverrideController::OverrideStateClip(const std::string& stateName,
                                                   std::shared_ptr<const AnimationClip> clip) {
  const AnimatorController& c = base_->states();
  for (const auto& layer : c.layers()) {
    for (const auto& state : layer.states) {
      if (state.name != stateName) continue;
      // A state that names no clip is overridden under its own name.
      SetOverride(state.clipName.empty() ? stateName : state.clipName, std::move(clip));
      return true;
    }
  }
  return false;
}

}  // namespace engine
