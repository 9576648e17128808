/*
 * Registers the flame marker with the engine's component types.
 */
#include "game/content/CandleFire.h"

#include "engine/core/TypeRegistry.h"

namespace game {

REGISTER_COMPONENT(CandleFire)

}  // namespace game
