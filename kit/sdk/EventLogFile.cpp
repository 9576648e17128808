/*
 * Builds time-stamped JSON lines and appends them to log files in the running engine's data
 * folder.
 */
#include "kit/sdk/EventLogFile.h"

#include <fstream>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Vexlo::HyperCasual::sdk {

void AppendEventLine(const std::string& fileName, const engine::Json& line) {
  auto* running = engine::Engine::TryInstance();
  if (!running) return;
  auto path = running->dataDir() / fileName;
  // Opened and closed on each call, so a line is handed to the system before the function returns.
  std::ofstream out(path, std::ios::app | std::ios::binary);
  // Invalid UTF-8 in a value must not cost the line: it is written replaced.
  if (out) out << line.dump(-1, ' ', false, engine::Json::error_handler_t::replace) << '\n';
  if (!out) {
    static std::set<std::string> reported;
    // The insert succeeds once per path, so a failing file warns a single time.
    if (reported.insert(path.string()).second) engine::Log::Warning("SDK stand-in: cannot append to " + path.string());
  }
}

engine::Json StampedLine() {
  engine::Json line = engine::Json::object();
  line["time"] = engine::Time::realtimeSinceStartup();
  line["frame"] = engine::Time::frameCount();
  return line;
}

}  // namespace Vexlo::HyperCasual::sdk
