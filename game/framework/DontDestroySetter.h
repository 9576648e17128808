#pragma once
#include "engine/core/GameObject.h"

namespace game {

/// Keeps one object alive for the whole run: a second copy removes itself.
class DontDestroySetter : public engine::Behaviour {
 public:
  static DontDestroySetter* instance() { return instance_.Get(); }
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<DontDestroySetter> instance_;
};

}  // namespace game
