#include "game/content/CandleFire.h"

#include "engine/core/TypeRegistry.h"

REGISTER_COMPONENT(CandleFire)
