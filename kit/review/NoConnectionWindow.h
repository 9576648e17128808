#pragma once
#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "kit/system/DeviceStatus.h"
#include "kit/system/KitOverlays.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace Vexlo::HyperCasual {

/// Blocks the game with a localised "check your connection" message once the
/// device has been offline longer than a tolerance, at an interstitial check,
/// and lets it go by itself when the connection is back. Made from the
/// template "Vexlo/Prefabs/NoConnectionWindow"; updated every frame by the
/// system service.
class NoConnectionWindow : public engine::Behaviour, public IKitOverlay {
 public:
  static constexpr const char* kTemplate = "Vexlo/Prefabs/NoConnectionWindow";

  engine::Ref<engine::Image> blackScreen;
  engine::Ref<engine::Image> icon;
  /// The window frame; its active state is the window's visibility.
  engine::Ref<engine::Transform> frameTransform;
  engine::Ref<engine::Text> text;
  float checkInterval = 1;
  REFLECT(blackScreen, icon, frameTransform, text, checkInterval)

  float animGoal = 0;
  float animCurrent = 0;
  /// Seconds offline, summed at each check.
  float disconnection = 0;
  float torrelanceSeconds = std::numeric_limits<float>::max();
  float checkTimer = 0;

  /// The window from its template under `parent`; null (and a log line) when
  /// the template is missing or has no window.
  static NoConnectionWindow* Instantiate(engine::Transform* parent);

  /// Starts hidden with the given tolerance, in whole seconds.
  void ManualStart(float torrelanceSeconds);
  void ManualUpdate(float unscaledDeltaTime);
  /// Shows the window when the device has been offline long enough.
  bool TryShow();
  /// Shows the window when due, then waits while it is visible: the caller is
  /// held until the device is back online and the window has faded out.
  engine::Routine CoTryShow();
  bool Visible() const override;

  /// The message for a device language.
  static const char* MessageFor(SystemLanguage language);

 private:
  void ApplyAnimation();
};

}  // namespace Vexlo::HyperCasual
