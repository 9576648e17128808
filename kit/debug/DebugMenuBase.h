#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "kit/system/KitOverlays.h"

namespace Vexlo::HyperCasual {

class SystemService;

/// The testers' menu behind the hidden touch pattern: versions, render
/// resolution and A/B groups, with switches for the FPS view and the
/// level-move buttons and buttons for the ad debuggers, a data reset and
/// the store review.
class DebugMenuBase : public engine::Behaviour, public IDebugMenu {
 public:
  /// The A/B slots listed, whether or not the record has them.
  static constexpr int kListedTestSlots = 6;
  /// The resolution line is refreshed once every this many frames.
  static constexpr long long kResolutionRefreshFrames = 64;

  engine::Ref<engine::GameObject> visibleRoot;
  engine::Ref<engine::Text> versionsText;
  engine::Ref<engine::Text> resolutionText;
  engine::Ref<engine::Text> testGroupText;
  engine::Ref<engine::Toggle> fpsToggle;
  engine::Ref<engine::Toggle> lvMoveToggle;
  engine::Ref<engine::Button> mediationDebuggerButton;
  engine::Ref<engine::Button> creativeDebuggerButton;
  engine::Ref<engine::Button> resetSaveDataButton;
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Button> inAppReviewButton;
  REFLECT(visibleRoot, versionsText, resolutionText, testGroupText, fpsToggle, lvMoveToggle, mediationDebuggerButton,
          creativeDebuggerButton, resetSaveDataButton, closeButton, inAppReviewButton)

  engine::Ref<SystemService> systemService;

  bool Visible() const override;
  void ManualStart(SystemService& service) override;
  void Show() override;
  void Hide() override;
  void Update() override;

  static std::string VersionsText(const std::string& appVersion, int buildVersion);
  static std::string ResolutionText(int width, int height, float dpi);
  /// "0: value\n" for slots 0 to 5; a slot the record lacks shows empty.
  static std::string TestGroupText(const std::vector<std::string>& testGroupValues);

 private:
  void RefreshVersions();
  void RefreshResolution();
  void RefreshTestGroups();
  /// Calls `use` with the control, or logs that the menu lacks it.
  template <class T, class F>
  void Wire(const engine::Ref<T>& control, const char* name, F&& use);
};

}  // namespace Vexlo::HyperCasual
