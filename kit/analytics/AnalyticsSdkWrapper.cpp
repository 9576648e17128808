/*
 * Connects the kit's analytics to the vendor SDK. The constructor starts an asynchronous
 * dependency check whose callback settles two shared flags, and Analytics::TrySend reads them to
 * decide whether to wait, send or drop. Events are then translated by EventName and Convert and
 * logged. Failures are reported here and do not reach the caller.
 */
#include "kit/analytics/AnalyticsSdkWrapper.h"

#include <fmt/format.h>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "kit/sdk/AnalyticsSdk.h"

namespace Vexlo::HyperCasual {
namespace {

std::optional<std::string> EventName(const Analytics::Event& event) {
  switch (event.Type()) {
    case Analytics::EventType::AppOpen: return sdk::AnalyticsSdk::EventAppOpen;
    case Analytics::EventType::LevelStart: return sdk::AnalyticsSdk::EventLevelStart;
    case Analytics::EventType::LevelEnd: return sdk::AnalyticsSdk::EventLevelEnd;
    case Analytics::EventType::Custom: return event.CustomName();
  }
  // Reached only by a value outside the enum; SendEvent skips an event without a name.
  return std::nullopt;
}

sdk::AnalyticsParameter Convert(const Analytics::Param& param) {
  sdk::AnalyticsParameter out;
  switch (param.Type()) {
    case Analytics::ParamType::Custom: out.name = param.CustomName().value_or(""); break;
    case Analytics::ParamType::Index: out.name = sdk::AnalyticsSdk::ParameterIndex; break;
    case Analytics::ParamType::LevelName: out.name = sdk::AnalyticsSdk::ParameterLevelName; break;
  }
  // Each case reads the getter that matches the stored type, so an integer reaches the SDK as an
  // integer and not as text.
  switch (param.ValueType()) {
    case Analytics::ValueType::String: out.value = param.StringValue(); break;
    case Analytics::ValueType::Float: out.value = param.FloatValue(); break;
    case Analytics::ValueType::Int: out.value = param.IntValue(); break;
  }
  return out;
}

}  // namespace

AnalyticsSdkWrapper::AnalyticsSdkWrapper(bool isDummy) : flags_(std::make_shared<Flags>()) {
  // Both flags stay false, which TrySend reads as "finished but not ready", so it empties its
  // queue without sending.
  if (isDummy) return;
  try {
    // Set before the check starts: a callback that ran before the call returned would clear it,
    // and setting it afterwards would leave the sink starting for good.
    flags_->initializing = true;
    // A weak reference lets the callback notice that the wrapper is gone and do nothing.
    std::weak_ptr<Flags> weak = flags_;
    sdk::AnalyticsSdk::CheckAndFixDependenciesAsync([weak](sdk::DependencyStatus status, std::exception_ptr error) {
      auto flags = weak.lock();
      if (!flags) return;
      // Whatever happens below, the sink must not stay "starting" for ever.
      flags->initializing = false;
      try {
        // Rethrown so that an error passed in and one thrown in this block end in the same
        // handler.
        if (error) std::rethrow_exception(error);
        engine::Log::Info(fmt::format("AnalyticsSdkWrapper: dependency check done at {:.3f}s: {}",
                                      engine::Time::realtimeSinceStartup(), sdk::ToString(status)));
        if (status != sdk::DependencyStatus::Available) {
          engine::Log::Error(std::string("AnalyticsSdkWrapper: could not resolve the analytics SDK's dependencies: ") +
                             sdk::ToString(status));
          // Leaves ready false, so queued events are dropped rather than kept.
          return;
        }
        flags->ready = true;
      } catch (...) {
        flags->ready = false;
        engine::ReportCurrentException(nullptr, "AnalyticsSdkWrapper start");
      }
    });
  } catch (...) {
    // Covers a throw from starting the check itself, when no callback can be relied on to end the
    // waiting.
    flags_->initializing = false;
    flags_->ready = false;
    engine::ReportCurrentException(nullptr, "AnalyticsSdkWrapper start");
  }
}

AnalyticsSdkWrapper::~AnalyticsSdkWrapper() = default;

bool AnalyticsSdkWrapper::Initializing() const { return flags_->initializing; }
bool AnalyticsSdkWrapper::Ready() const { return flags_->ready; }

// Does not look at ready; the caller checks that first, as TrySend does.
void AnalyticsSdkWrapper::SendEvent(const Analytics::Event& event) {
  try {
    auto name = EventName(event);
    if (!name || name->empty()) return;
    if (event.Parameters().empty()) {
      sdk::AnalyticsSdk::LogEvent(*name);
      return;
    }
    std::vector<sdk::AnalyticsParameter> parameters;
    parameters.reserve(event.Parameters().size());
    for (auto& p : event.Parameters()) parameters.push_back(Convert(p));
    sdk::AnalyticsSdk::LogEvent(*name, parameters);
  } catch (...) {
    engine::ReportCurrentException(nullptr, "AnalyticsSdkWrapper.SendEvent");
  }
}

void AnalyticsSdkWrapper::SendUserProperty(const Analytics::UserProperty& userProperty) {
  for (auto& [key, value] : userProperty.Pairs) {
    // Guarded per pair, so one failing property does not stop the ones after it.
    try {
      sdk::AnalyticsSdk::SetUserProperty(key, value);
    } catch (...) {
      engine::ReportCurrentException(nullptr, "AnalyticsSdkWrapper.SendUserProperty");
    }
  }
}

}  // namespace Vexlo::HyperCasual
