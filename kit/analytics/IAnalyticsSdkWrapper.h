#pragma once
#include "kit/analytics/Analytics.h"

namespace Vexlo::HyperCasual {

/// Where Analytics delivers events: the analytics SDK, once it has started.
class IAnalyticsSdkWrapper {
 public:
  virtual ~IAnalyticsSdkWrapper() = default;
  /// Still starting: events wait.
  virtual bool Initializing() const = 0;
  /// Started and usable: events go out. Neither flag: events are dropped.
  virtual bool Ready() const = 0;
  virtual void SendEvent(const Analytics::Event& event) = 0;
  virtual void SendUserProperty(const Analytics::UserProperty& userProperty) = 0;
};

}  // namespace Vexlo::HyperCasual
