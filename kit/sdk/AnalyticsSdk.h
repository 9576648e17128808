#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Reflection.h"

namespace Vexlo::HyperCasual::sdk {

/// What the analytics SDK's start-up check reports about its dependencies.
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther,
};
const char* ToString(DependencyStatus status);

struct AnalyticsParameter {
  std::string name;
  std::variant<std::int64_t, double, std::string> value;
};

/// Stand-in for the phone analytics SDK. Nothing leaves the machine: every
/// event and user property is kept in memory and appended to
/// "analytics_sdk.jsonl" in the data folder. How its start-up check ends, and
/// which calls fail, is set through settings() so every path can be driven.
class AnalyticsSdk {
 public:
  // The SDK's predefined names.
  static constexpr const char* EventAppOpen = "app_open";
  static constexpr const char* EventLevelStart = "level_start";
  static constexpr const char* EventLevelEnd = "level_end";
  static constexpr const char* ParameterIndex = "index";
  static constexpr const char* ParameterLevelName = "level_name";

  struct Settings {
    /// The result of the dependency check, delivered on the main thread after the delay.
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    double dependencyCheckSeconds = 0.25;
    /// The check itself fails instead of reporting a status.
    bool dependencyCheckThrows = false;
    /// Events and user properties with these names are refused with an exception.
    std::set<std::string> failingNames;
  };
  static Settings& settings();

  /// Calls `continuation` once, on the main thread, never before the next
  /// frame, with the status, or with the error that ended the check (like a
  /// task's continuation, which sees a fault instead of a result).
  using DependencyContinuation = std::function<void(DependencyStatus status, std::exception_ptr error)>;
  static void CheckAndFixDependenciesAsync(DependencyContinuation continuation);

  /// Names follow the real SDK's rule (1 to 40 letters, digits and
  /// underscores, starting with a letter); others throw std::invalid_argument.
  static void LogEvent(const std::string& name);
  static void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters);
  static void SetUserProperty(const std::string& name, const std::string& value);

  /// The most recent records memory keeps: at least this many, at most twice.
  static constexpr std::size_t kRecordsKept = 5000;
  /// What was received (the recent part, see kRecordsKept), oldest first: {"time", "frame", "event", "parameters":
  /// [{"name", "type": "int"|"float"|"string", "value"}]} or {"time", "frame",
  /// "userProperty", "value"}.
  static const std::vector<engine::Json>& Records();
  /// Only the events' names, in order.
  static std::vector<std::string> EventNames();
  /// Forgets the records and restores the default settings.
  static void Reset();

  static constexpr const char* kLogFileName = "analytics_sdk.jsonl";
};

}  // namespace Vexlo::HyperCasual::sdk
