#pragma once
#include <concepts>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace Vexlo::HyperCasual {

class AttributionWrapper;
class IAnalyticsSdkWrapper;

/// The kit's one entry point for analytics: events wait in a queue until the
/// analytics-SDK sink has finished starting, then go out in order.
class Analytics {
 public:
  enum class EventType { AppOpen = 0, LevelStart = 1, LevelEnd = 2, Custom = 3 };
  enum class ParamType { LevelName = 0, Index = 1, Custom = 2 };
  enum class ValueType { Int = 0, Float = 1, String = 2 };

  /// String values are cut to this many UTF-16 units, the SDK's limit.
  static constexpr std::size_t kMaxStringUnits = 99;

  /// One typed event parameter, predefined (level name, index) or named.
  class Param {
   public:
    template <std::integral I>
      requires(!std::same_as<I, bool>)
    Param(ParamType type, I value) : Param(type, std::nullopt, static_cast<std::int64_t>(value)) {}
    Param(ParamType type, double value);
    /// An absent value is stored as empty text.
    Param(ParamType type, std::optional<std::string> value);
    Param(ParamType type, const char* value);

    template <std::integral I>
      requires(!std::same_as<I, bool>)
    Param(std::string name, I value) : Param(ParamType::Custom, std::move(name), static_cast<std::int64_t>(value)) {}
    Param(std::string name, double value);
    Param(std::string name, std::optional<std::string> value);
    Param(std::string name, const char* value);

    ParamType Type() const { return type_; }
    Analytics::ValueType ValueType() const { return valueType_; }
    /// Only for Custom parameters.
    const std::optional<std::string>& CustomName() const { return customName_; }
    std::int64_t IntValue() const { return intValue_; }
    double FloatValue() const { return floatValue_; }
    const std::string& StringValue() const { return stringValue_; }

   private:
    Param(ParamType type, std::optional<std::string> name, std::int64_t value);
    Param(ParamType type, std::optional<std::string> name, double value);
    Param(ParamType type, std::optional<std::string> name, std::optional<std::string> value);

    ParamType type_;
    Analytics::ValueType valueType_;
    std::optional<std::string> customName_;
    std::int64_t intValue_ = 0;
    double floatValue_ = 0;
    std::string stringValue_;
  };

  class Event {
   public:
    Event(EventType type, std::vector<Param> parameters = {});
    Event(std::string customName, std::vector<Param> parameters = {});
    EventType Type() const { return type_; }
    /// Only for Custom events.
    const std::optional<std::string>& CustomName() const { return customName_; }
    const std::vector<Param>& Parameters() const { return parameters_; }

   private:
    EventType type_;
    std::optional<std::string> customName_;
    std::vector<Param> parameters_;
  };

  struct UserProperty {
    std::vector<std::pair<std::string, std::string>> Pairs;
  };

  explicit Analytics(engine::Ref<AttributionWrapper> attributionWrapper = {});

  void SetAnalyticsSdk(std::shared_ptr<IAnalyticsSdkWrapper> sink);
  /// Queues "vx_first_open" (first launch only), then "vx_session_start".
  void Initialize(bool firstOpen);
  void ManualUpdate() { TrySend(); }

  void AddEvent(EventType eventType, std::vector<Param> parameters = {});
  void AddEvent(std::string customEventName, std::vector<Param> parameters = {});
  void AddErrorEvent(const std::string& message);
  /// Queues "vx_revenue" and reports the revenue to the attribution SDK.
  void AddRevenueEvent(const std::string& userPlacement, double revenue, const std::string& networkName,
                       const std::string& adUnitId, const std::string& mediationPlacement);
  /// Handed to the sink once per run, at the first send after this.
  void SetUserProperty(std::vector<std::pair<std::string, std::string>> pairs);

  /// Waits while there is no sink or it is starting; then hands everything
  /// queued to a ready sink, or drops it when the sink never became ready.
  void TrySend();

  std::deque<Event> eventQueue;
  std::optional<UserProperty> userProperty;
  bool userPropertySent = false;
  engine::Ref<AttributionWrapper> attributionWrapper;
  std::shared_ptr<IAnalyticsSdkWrapper> analyticsSdk;

 private:
  void Enqueue(Event event);
};

/// `text` cut to at most `maxUnits` UTF-16 units, always between whole
/// characters: a character that would not fit whole is left out.
std::string CutToUtf16Units(std::string_view text, std::size_t maxUnits);

/// The app's version text, as the stores show it.
const std::string& AppVersion();
void SetAppVersion(std::string version);

}  // namespace Vexlo::HyperCasual
