/*
 * Registers the Test component, whose behaviour lives entirely in its class.
 */
#include "game/framework/Test.h"

#include "engine/core/TypeRegistry.h"

namespace game {

REGISTER_COMPONENT(Test)

}  // namespace game
