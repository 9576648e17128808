/*
 * Replaces the text of the referenced UI label with the message.
 */
#include "game/framework/Debugger.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"

namespace game {

REGISTER_COMPONENT(Debugger)

void Debugger::WriteText(const std::string& message) { text->text = message; }

}  // namespace game
