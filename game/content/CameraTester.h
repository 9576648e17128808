#pragma once
#include "engine/core/GameObject.h"

namespace engine {
class VirtualCamera;
}

namespace game {

/// Level-design aid: of the virtual cameras placed under it, keeps one live
/// (the last one whose name contains "11") and switches the others off.
class CameraTester : public engine::Behaviour {
 public:
  engine::Ref<engine::VirtualCamera> ActiveCamera;

  void Init();
};

}  // namespace game
