#pragma once
#include "engine/core/Options.h"

namespace CLI {
class App;
}

namespace game {

/// Declares each option of the list on the app's command line, in the list's order.
void AddOptions(CLI::App& app, const engine::OptionList& options);

}  // namespace game
