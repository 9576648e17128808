#include "game/framework/ClearFlagsSetter.h"

#include <stdexcept>

#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/framework/GameManager.h"
#include "game/framework/PlayerOutOfFieldDetector.h"

namespace game {

REGISTER_COMPONENT(ClearFlagsSetter)
REGISTER_COMPONENT(PlayerOutOfFieldDetector)

void ClearFlagsSetter::OnEnable() {
  std::vector<GameClearFlag*> flags;
  if (goalFlagsParent) flags = goalFlagsParent->gameObject().GetComponentsInChildren<GameClearFlag>();
  if (flags.empty()) throw std::runtime_error("GoalFlags not found");
  if (GameManager* gm = GameManager::instance()) gm->SetGoalFlags(flags);
}

void PlayerOutOfFieldDetector::OnTriggerExit(engine::Collider& other) {
  // A collider switched off inside the field (the ball schemes rebuild the
  // character that way) has not left it.
  if (!other.isActiveAndEnabled()) return;
  if (other.gameObject().CompareTag("Player")) isOut = true;
}

}  // namespace game
