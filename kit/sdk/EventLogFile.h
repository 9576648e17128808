#pragma once
#include <string>

#include "engine/core/Reflection.h"

namespace Vexlo::HyperCasual::sdk {

/// Appends one JSON object as a line to `fileName` in the running engine's
/// data folder (nothing without an engine). The stand-ins keep what the real
/// SDKs would have sent where a person or a tool can read it after a run.
void AppendEventLine(const std::string& fileName, const engine::Json& line);

/// "time" (seconds of the run) and "frame" of the current frame, the start of every line.
engine::Json StampedLine();

}  // namespace Vexlo::HyperCasual::sdk
