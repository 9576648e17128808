#pragma once
#include <memory>

#include "kit/analytics/IAnalyticsSdkWrapper.h"

namespace Vexlo::HyperCasual {

/// The analytics-SDK sink: starts the SDK's dependency check at construction
/// and maps the kit's events onto the SDK's names and typed parameters.
class AnalyticsSdkWrapper : public IAnalyticsSdkWrapper {
 public:
  /// A dummy never starts the SDK and is never ready, so it swallows everything
  /// (used where the SDK must not run).
  explicit AnalyticsSdkWrapper(bool isDummy);
  ~AnalyticsSdkWrapper() override;

  bool Initializing() const override;
  bool Ready() const override;
  void SendEvent(const Analytics::Event& event) override;
  void SendUserProperty(const Analytics::UserProperty& userProperty) override;

 private:
  struct Flags {
    bool initializing = false;
    bool ready = false;
  };
  // Shared with the check's continuation, which may outlive this object.
  std::shared_ptr<Flags> flags_;
};

}  // namespace Vexlo::HyperCasual
