/*
 * Simulates an install-attribution service around one process-wide state object. Each call builds
 * a stamped JSON line, adds its own fields and passes it to Record, which writes both the log file
 * and the in-memory list. Start must succeed before events and ad revenue are accepted, while the
 * status check is recorded either way. A configured attribution reaches the delegate later through
 * the main-thread dispatcher, unless Reset comes in between.
 */
#include "kit/sdk/AttributionSdk.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "kit/sdk/EventLogFile.h"
#include "kit/sdk/MainThreadDispatcher.h"

namespace Vexlo::HyperCasual::sdk {
namespace {

struct AttributionState {
  AttributionSdk::Settings settings;
  std::vector<engine::Json> records;
  bool started = false;
  // A reset must cancel reports still on their way from an earlier start.
  unsigned generation = 0;
};

AttributionState& State() {
  static AttributionState state;
  return state;
}

void Record(engine::Json line) {
  AppendEventLine(AttributionSdk::kLogFileName, line);
  // The log file keeps every line; memory the recent ones (see AnalyticsSdk).
  auto& records = State().records;
  // At 10000 records the oldest 5000 go in one erase, so the costly shift happens once per 5000
  // additions instead of on each one.
  if (records.size() >= 2 * AttributionSdk::kRecordsKept) {
    records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(AttributionSdk::kRecordsKept));
  }
  records.push_back(std::move(line));
}

bool CheckStarted(const char* what) {
  if (State().started) return true;
  engine::Log::Warning(std::string("attribution SDK: not started; ") + what + " dropped");
  return false;
}

}  // namespace

AttributionSdk::Settings& AttributionSdk::settings() { return State().settings; }

void AttributionSdk::Start(const AttributionConfig& config) {
  engine::Json line = StampedLine();
  line["call"] = "start";
  line["appToken"] = config.appToken;
  line["environment"] = config.environment == AttributionEnvironment::Production ? "production" : "sandbox";
  line["needsCost"] = config.needsCost;
  // A refused start is still recorded, with an error field, and leaves the started flag as it was.
  if (config.appToken.empty()) {
    line["error"] = "missing app token";
    Record(std::move(line));
    engine::Log::Error("attribution SDK: missing app token; not started");
    return;
  }
  Record(std::move(line));
  auto& state = State();
  state.started = true;
  if (state.settings.attribution && config.attributionChangedDelegate) {
    MainThreadDispatcher::EnsureInstalled();
    // The closure holds its own copies of the record and delegate, so later changes to the
    // settings don't alter a report already scheduled.
    MainThreadDispatcher::PostAfter(state.settings.attributionDelaySeconds,
                                    [record = *state.settings.attribution, delegate = config.attributionChangedDelegate,
                                     generation = state.generation] {
                                      // A Reset during the delay raises the generation, say from 0
                                      // to 1, so a closure that captured 0 stays silent.
                                      if (generation == State().generation) delegate(record);
                                    });
  }
}

bool AttributionSdk::Started() { return State().started; }

void AttributionSdk::TrackEvent(const std::string& eventToken) {
  if (!CheckStarted("event")) return;
  engine::Json line = StampedLine();
  line["call"] = "event";
  line["token"] = eventToken;
  Record(std::move(line));
}

void AttributionSdk::TrackAdRevenue(const AttributionAdRevenue& revenue) {
  if (!CheckStarted("ad revenue")) return;
  engine::Json line = StampedLine();
  line["call"] = "adRevenue";
  line["source"] = revenue.source;
  line["revenue"] = revenue.revenue;
  line["currency"] = revenue.currency;
  line["network"] = revenue.adRevenueNetwork;
  line["adUnit"] = revenue.adRevenueUnit;
  line["placement"] = revenue.adRevenuePlacement;
  Record(std::move(line));
}

void AttributionSdk::CheckForNewAttStatus() {
  engine::Json line = StampedLine();
  line["call"] = "attStatusCheck";
  Record(std::move(line));
}

const std::vector<engine::Json>& AttributionSdk::Records() { return State().records; }

std::vector<std::string> AttributionSdk::TrackedTokens() {
  std::vector<std::string> tokens;
  // Tokens that Record has already trimmed from memory are absent here.
  for (auto& r : State().records) {
    if (r["call"] == "event") tokens.push_back(r["token"].get<std::string>());
  }
  return tokens;
}

void AttributionSdk::Reset() {
  // Read before the state is replaced: a fresh state starts again at 0 and would match closures
  // from the first start.
  unsigned generation = State().generation + 1;
  State() = AttributionState{};
  State().generation = generation;
}

}  // namespace Vexlo::HyperCasual::sdk
