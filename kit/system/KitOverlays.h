#pragma once
#include <functional>
#include <memory>

#include "engine/core/Object.h"

namespace Vexlo::HyperCasual {

class Analytics;
class AttributionWrapper;
class SystemService;

/// An overlay on the kit's canvas; the canvas is enabled while any is visible.
class IKitOverlay {
 public:
  virtual ~IKitOverlay() = default;
  virtual bool Visible() const = 0;
};

/// The debug menu the hidden command opens (created from the service's
/// debugMenuTemplate on first use).
class IDebugMenu : public IKitOverlay {
 public:
  virtual void ManualStart(SystemService& systemService) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
};

/// The frame-time overlay (created from "Vexlo/Prefabs/FpsView" on first use).
class IFpsView : public IKitOverlay {
 public:
  virtual void Show(SystemService& systemService) = 0;
  virtual void Hide() = 0;
};

/// The invisible touch pattern that opens the debug menu.
class IHiddenCommand {
 public:
  virtual ~IHiddenCommand() = default;
  virtual void SetOnMatch(std::function<void()> onMatch) = 0;
};

/// The CPI test kit as the system service needs it: it starts the analytics
/// fan-out and the attribution wrapper, and hands both over.
class ICpiTestKit {
 public:
  virtual ~ICpiTestKit() = default;
  /// Starts the kit unless it has started, hands out both objects and forgets
  /// them (the kit's state becomes Released).
  virtual void ReleaseInnerServices(std::shared_ptr<Analytics>& analytics,
                                    engine::Ref<AttributionWrapper>& attributionWrapper) = 0;
};

}  // namespace Vexlo::HyperCasual
