/*
 * Turns the app's calls into typed events and passes them to a sink that may still be starting.
 * Each event goes through Enqueue into eventQueue, and TrySend, run on each new event and from
 * ManualUpdate, empties the queue once the sink has stopped initializing. String values are
 * shortened when a Param is built, so queued events already respect the SDK's limit. Revenue also
 * goes straight to the attribution wrapper, without waiting in the queue.
 */
#include "kit/analytics/Analytics.h"

#include "engine/core/ErrorBoundary.h"
#include "kit/analytics/AttributionWrapper.h"
#include "kit/analytics/IAnalyticsSdkWrapper.h"

#ifndef VEXLO_APP_VERSION
#define VEXLO_APP_VERSION "0.0.0"
#endif

namespace Vexlo::HyperCasual {

// Walks the UTF-8 bytes one character at a time, counting what each would take in UTF-16, and
// keeps the bytes before the first that does not fit. With maxUnits 3, "ab" plus a four-byte emoji
// needs 2 + 2 = 4 units, so only "ab" is returned.
std::string CutToUtf16Units(std::string_view text, std::size_t maxUnits) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    std::size_t width = 1;  // UTF-16 units of this character
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      width = 2;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2;
    }
    // A broken sequence counts as one unit per stray byte, as a decoder's
    // replacement characters would, and is never split into.
    if (length > 1) {
      // The length test comes first and stops the loop from reading past the end: a lone 0xC3 as
      // the last byte is not whole and counts as one unit.
      bool whole = i + length <= text.size();
      for (std::size_t k = 1; whole && k < length; ++k) {
        whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
      }
      if (!whole) {
        length = 1;
        width = 1;
      }
    }
    if (units + width > maxUnits) break;
    units += width;
    i += length;
  }
  return std::string(text.substr(0, i));
}

namespace {
// Holds the one mutable copy of the version. Initialize copies it into its events, so
// SetAppVersion has to be called earlier to show up there.
std::string& AppVersionText() {
  static std::string version = VEXLO_APP_VERSION;
  return version;
}
}  // namespace

const std::string& AppVersion() { return AppVersionText(); }
void SetAppVersion(std::string version) { AppVersionText() = std::move(version); }

// --- Param

Analytics::Param::Param(ParamType type, std::optional<std::string> name, std::int64_t value)
    : type_(type), valueType_(ValueType::Int), customName_(std::move(name)), intValue_(value) {}

// Fills only the field that matches valueType_; the others keep their defaults, so readers must
// check ValueType() before choosing a getter.
Analytics::Param::Param(ParamType type, std::optional<std::string> name, double value)
    : type_(type), valueType_(ValueType::Float), customName_(std::move(name)), floatValue_(value) {}

// The string constructors all delegate to this one, which makes it the single place where values
// are cut. Names are not cut.
Analytics::Param::Param(ParamType type, std::optional<std::string> name, std::optional<std::string> value)
    : type_(type),
      valueType_(ValueType::String),
      customName_(std::move(name)),
      stringValue_(value ? CutToUtf16Units(*value, kMaxStringUnits) : std::string()) {}

Analytics::Param::Param(ParamType type, double value) : Param(type, std::nullopt, value) {}
Analytics::Param::Param(ParamType type, std::optional<std::string> value)
    : Param(type, std::optional<std::string>(), std::move(value)) {}
// A null pointer becomes an absent value, because building a std::string from null is undefined
// behaviour.
Analytics::Param::Param(ParamType type, const char* value)
    : Param(type, std::optional<std::string>(), value ? std::optional<std::string>(value) : std::nullopt) {}

Analytics::Param::Param(std::string name, double value) : Param(ParamType::Custom, std::move(name), value) {}
Analytics::Param::Param(std::string name, std::optional<std::string> value)
    : Param(ParamType::Custom, std::optional<std::string>(std::move(name)), std::move(value)) {}
Analytics::Param::Param(std::string name, const char* value)
    : Param(ParamType::Custom, std::optional<std::string>(std::move(name)),
            value ? std::optional<std::string>(value) : std::nullopt) {}

// --- Event

Analytics::Event::Event(EventType type, std::vector<Param> parameters)
    : type_(type), parameters_(std::move(parameters)) {}

Analytics::Event::Event(std::string customName, std::vector<Param> parameters)
    : type_(EventType::Custom), customName_(std::move(customName)), parameters_(std::move(parameters)) {}

// --- Analytics

Analytics::Analytics(engine::Ref<AttributionWrapper> attributionWrapper)
    : attributionWrapper(std::move(attributionWrapper)) {}

// Sends nothing by itself; events queued so far wait for the next TrySend.
void Analytics::SetAnalyticsSdk(std::shared_ptr<IAnalyticsSdkWrapper> sink) { analyticsSdk = std::move(sink); }

void Analytics::Initialize(bool firstOpen) {
  if (firstOpen) AddEvent("vx_first_open", {Param("version", AppVersion())});
  AddEvent("vx_session_start", {Param("version", AppVersion())});
}

void Analytics::Enqueue(Event event) {
  eventQueue.push_back(std::move(event));
  TrySend();
}

void Analytics::AddEvent(EventType eventType, std::vector<Param> parameters) {
  // Only custom events carry a name; a predefined one goes out under the SDK's.
  Enqueue(Event(eventType, std::move(parameters)));
}

void Analytics::AddEvent(std::string customEventName, std::vector<Param> parameters) {
  Enqueue(Event(std::move(customEventName), std::move(parameters)));
}

void Analytics::AddErrorEvent(const std::string& message) { AddEvent("vx_error", {Param("arg", message)}); }

// The analytics event carries the app's own placement name, the attribution report the
// mediation's. Needs attributionWrapper to be set.
void Analytics::AddRevenueEvent(const std::string& userPlacement, double revenue, const std::string& networkName,
                                const std::string& adUnitId, const std::string& mediationPlacement) {
  AddEvent("vx_revenue", {Param("placement", userPlacement), Param("revenue", revenue)});
  attributionWrapper->SendMediationRevenueEvent(revenue, networkName, adUnitId, mediationPlacement);
}

// Replaces the earlier set as a whole. Two calls before the sink has started send only the second
// set; once one has been handled, later sets are stored but not sent.
void Analytics::SetUserProperty(std::vector<std::pair<std::string, std::string>> pairs) {
  userProperty = UserProperty{std::move(pairs)};
  TrySend();
}

void Analytics::TrySend() {
  // Ready() counts only after starting is over: until then the queue is kept, afterwards a sink
  // that is not ready means dropping it.
  if (!analyticsSdk || analyticsSdk->Initializing()) return;
  bool ready = analyticsSdk->Ready();
  if (userProperty && !userPropertySent) {
    // Marked before the call so that a throwing send is not repeated on the next update.
    // Properties go ahead of the queued events.
    userPropertySent = true;
    if (ready) engine::Guarded(nullptr, "Analytics.TrySend", [&] { analyticsSdk->SendUserProperty(*userProperty); });
  }
  while (!eventQueue.empty()) {
    // Taken out before sending, so an event that throws is not sent again.
    Event event = std::move(eventQueue.front());
    eventQueue.pop_front();
    if (ready) engine::Guarded(nullptr, "Analytics.TrySend", [&] { analyticsSdk->SendEvent(event); });
  }
}

}  // namespace Vexlo::HyperCasual
