/*
 * Checks the names of events and user properties, turns each report into one stamped JSON line and
 * hands it to Record, which writes it to the log file, the running engine's report and a list in
 * memory. Settings and that list live in one process-wide state reached through State(). The
 * simulated dependency check answers later, through MainThreadDispatcher.
 */
#include "kit/sdk/AnalyticsSdk.h"

#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "kit/sdk/EventLogFile.h"
#include "kit/sdk/MainThreadDispatcher.h"

namespace Vexlo::HyperCasual::sdk {
namespace {

struct AnalyticsState {
  AnalyticsSdk::Settings settings;
  std::vector<engine::Json> records;
};

// The state is built on first use, so it is there even for calls made during static
// initialisation.
AnalyticsState& State() {
  static AnalyticsState state;
  return state;
}

// A name has 1 to 40 characters, starts with an ASCII letter and goes on with letters, digits or
// underscores: "level_1" passes, "1level" and "_level" throw. A malformed name gives
// invalid_argument, a well-formed one listed in failingNames gives runtime_error.
void CheckName(const std::string& what, const std::string& name) {
  bool ok = !name.empty() && name.size() <= 40 &&
            ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
  for (char c : name) {
    ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
  }
  if (!ok) throw std::invalid_argument("analytics SDK: invalid " + what + " name \"" + name + "\"");
  if (State().settings.failingNames.count(name)) {
    throw std::runtime_error("analytics SDK: " + what + " \"" + name + "\" refused");
  }
}

void Record(engine::Json line) {
  AppendEventLine(AnalyticsSdk::kLogFileName, line);
  // Headless runs read what was reported from the run's report as well.
  if (auto* running = engine::Engine::TryInstance()) {
    auto& reported = running->report()["analytics"];
    if (!reported.is_array()) reported = engine::Json::array();
    // The report keeps the first 1000 lines and leaves out later ones, whereas the list in memory
    // keeps the newest.
    if (reported.size() < 1000) reported.push_back(line);
  }
  // The event log file keeps every line; memory keeps the recent ones, so a
  // session of any length holds no more than a few thousand.
  auto& records = State().records;
  if (records.size() >= 2 * AnalyticsSdk::kRecordsKept) {
    // Dropping half the list at once means the remaining lines are moved only once per
    // kRecordsKept reports. After the cut the list holds kRecordsKept lines plus the new one.
    records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(AnalyticsSdk::kRecordsKept));
  }
  records.push_back(std::move(line));
}

}  // namespace

const char* ToString(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "Unknown";
}

AnalyticsSdk::Settings& AnalyticsSdk::settings() { return State().settings; }

void AnalyticsSdk::CheckAndFixDependenciesAsync(DependencyContinuation continuation) {
  MainThreadDispatcher::EnsureInstalled();
  // The copy fixes the answer at the time of the call; changing the settings or calling Reset
  // during the wait does not affect it.
  auto settings = State().settings;
  MainThreadDispatcher::PostAfter(settings.dependencyCheckSeconds, [settings, continuation = std::move(continuation)] {
    std::exception_ptr error;
    if (settings.dependencyCheckThrows) {
      // The failure is handed to the continuation as a pointer, not thrown, and the configured
      // status is passed along with it.
      error = std::make_exception_ptr(std::runtime_error("analytics SDK: the dependency check failed"));
    }
    if (continuation) continuation(settings.dependencyStatus, error);
  });
}

void AnalyticsSdk::LogEvent(const std::string& name) { LogEvent(name, {}); }

void AnalyticsSdk::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
  CheckName("event", name);
  engine::Json line = StampedLine();
  line["event"] = name;
  line["parameters"] = engine::Json::array();
  for (auto& p : parameters) {
    // A bad parameter name throws before Record is reached, so the whole event is dropped and no
    // part of it is written.
    CheckName("parameter", p.name);
    engine::Json param = {{"name", p.name}};
    // The type is stored beside the value, so an integer 1 and a float 1.0 stay distinct for
    // whoever reads the line.
    if (auto* i = std::get_if<std::int64_t>(&p.value)) {
      param["type"] = "int";
      param["value"] = *i;
    } else if (auto* f = std::get_if<double>(&p.value)) {
      param["type"] = "float";
      param["value"] = *f;
    } else {
      param["type"] = "string";
      param["value"] = std::get<std::string>(p.value);
    }
    line["parameters"].push_back(std::move(param));
  }
  Record(std::move(line));
}

void AnalyticsSdk::SetUserProperty(const std::string& name, const std::string& value) {
  CheckName("user property", name);
  engine::Json line = StampedLine();
  line["userProperty"] = name;
  line["value"] = value;
  Record(std::move(line));
}

// This refers to the live list, which later reports may reallocate or trim; copy it to keep it.
const std::vector<engine::Json>& AnalyticsSdk::Records() { return State().records; }

std::vector<std::string> AnalyticsSdk::EventNames() {
  std::vector<std::string> names;
  for (auto& r : State().records) {
    // User property lines have no "event" key and are passed over.
    if (r.contains("event")) names.push_back(r["event"].get<std::string>());
  }
  return names;
}

// Puts the settings back to their defaults along with clearing the list; the log file and the
// engine's report keep their lines.
void AnalyticsSdk::Reset() { State() = AnalyticsState{}; }

}  // namespace Vexlo::HyperCasual::sdk
