/*
 * Fills the menu's labels and connects its controls to a SystemService. ManualStart must run
 * before Show, since it stores the service that the labels read, adds the listeners and leaves the
 * menu hidden. Version and resolution texts are renewed by Show, and the resolution also by
 * Update; the test groups are renewed at start and after a reset from the menu.
 */
#include "kit/debug/DebugMenuBase.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Screen.h"
#include "kit/analytics/Analytics.h"
#include "kit/system/SystemService.h"

#ifndef VEXLO_APP_VERSION
// Has to be a string literal, because kEngineLine joins it to the literal before it.
#define VEXLO_APP_VERSION "0"
#endif

namespace Vexlo::HyperCasual {

REGISTER_COMPONENT(DebugMenuBase)

namespace {
// The engine is built from the same tree as the app, at the same version.
constexpr const char* kEngineLine = "fartgame engine " VEXLO_APP_VERSION;
}  // namespace

std::string DebugMenuBase::VersionsText(const std::string& appVersion, int buildVersion) {
  return "app: " + appVersion + "\nbuild: " + std::to_string(buildVersion) + "\n" + kEngineLine;
}

std::string DebugMenuBase::ResolutionText(int width, int height, float dpi) {
  return fmt::format("{:.0f} x {:.0f} {}dpi", static_cast<double>(width), static_cast<double>(height), dpi);
}

std::string DebugMenuBase::TestGroupText(const std::vector<std::string>& values) {
  std::string text;
  // Exactly six lines come out: {"a_x"} gives "0: a_x" and then slots 1 to 5 without values, and a
  // seventh value is not shown.
  for (int slot = 0; slot < kListedTestSlots; ++slot) {
    auto index = static_cast<std::size_t>(slot);
    text += fmt::format("{}: {}\n", slot, index < values.size() ? values[index] : std::string());
  }
  return text;
}

// `use` runs before Wire returns, so it may capture by reference; the listeners it adds run later
// and must capture by value. A missing control is logged and the rest of the menu still gets
// wired.
template <class T, class F>
void DebugMenuBase::Wire(const engine::Ref<T>& control, const char* name, F&& use) {
  if (T* target = control.Get()) {
    use(*target);
  } else {
    engine::Log::Error(std::string("DebugMenuBase: the menu has no ") + name);
  }
}

void DebugMenuBase::ManualStart(SystemService& service) {
  systemService = engine::Ref<SystemService>(&service);
  // The listeners reach the service through handles: the menu and the
  // service each may go first at shutdown.
  auto self = engine::Ref<DebugMenuBase>(this);
  // Wraps an action so that it runs with the service, and does nothing once the menu is gone; the
  // action is copied into the listener because it must outlive ManualStart.
  auto withService = [self](auto&& act) {
    return [self, act] {
      if (auto* menu = self.Get()) act(*menu->systemService);
    };
  };

  Wire(fpsToggle, "fpsToggle", [&](engine::Toggle& toggle) {
    // Switched off before the listener is added and without notice, so starting the menu does not
    // call the service.
    toggle.SetIsOnWithoutNotify(false);
    toggle.onValueChanged.AddListener([self](bool on) {
      if (auto* menu = self.Get()) menu->systemService->SetEnableFpsView(on);
    });
  });
  Wire(lvMoveToggle, "lvMoveToggle", [&](engine::Toggle& toggle) {
    toggle.SetIsOnWithoutNotify(false);
    toggle.onValueChanged.AddListener([self](bool on) {
      if (auto* menu = self.Get()) menu->systemService->SetEnableLevelMoveDebug(on);
    });
  });
  Wire(mediationDebuggerButton, "mediationDebuggerButton", [&](engine::Button& button) {
    button.onClick.AddListener(withService([](SystemService& s) {
      s.ShowMediationDebugger();
      engine::Log::Info("Show MediationDebugger");
    }));
  });
  Wire(creativeDebuggerButton, "creativeDebuggerButton", [&](engine::Button& button) {
    button.onClick.AddListener(withService([](SystemService& s) {
      s.ShowCreativeDebugger();
      engine::Log::Info("Show CreativeDebugger");
    }));
  });
  Wire(resetSaveDataButton, "resetSaveDataButton", [&](engine::Button& button) {
    button.onClick.AddListener([self] {
      auto* menu = self.Get();
      if (!menu) return;
      menu->systemService->ResetSaveData();
      // The label holds a finished text, so it has to be built again from the new record.
      menu->RefreshTestGroups();
    });
  });
  Wire(inAppReviewButton, "inAppReviewButton", [&](engine::Button& button) {
    button.onClick.AddListener(withService([](SystemService& s) { s.RequestInAppReviewForDebug(); }));
  });
  Wire(closeButton, "closeButton", [&](engine::Button& button) {
    button.onClick.AddListener([self] {
      if (auto* menu = self.Get()) menu->Hide();
    });
  });

  RefreshTestGroups();
  Hide();
}

bool DebugMenuBase::Visible() const {
  auto* root = visibleRoot.Get();
  return root && root->activeSelf();
}

void DebugMenuBase::Show() {
  visibleRoot->SetActive(true);
  RefreshVersions();
  RefreshResolution();
}

void DebugMenuBase::Hide() {
  if (auto* root = visibleRoot.Get()) root->SetActive(false);
}

void DebugMenuBase::Update() {
  // Until ManualStart there is no service for RefreshResolution to ask for its dpi.
  if (systemService && engine::Time::frameCount() % kResolutionRefreshFrames == 0) RefreshResolution();
}

void DebugMenuBase::RefreshVersions() {
  if (auto* label = versionsText.Get()) label->text = VersionsText(AppVersion(), systemService->BuildVersion);
}

void DebugMenuBase::RefreshResolution() {
  if (auto* label = resolutionText.Get()) {
    label->text = ResolutionText(engine::Screen::width(), engine::Screen::height(), systemService->ScreenDpi());
  }
}

void DebugMenuBase::RefreshTestGroups() {
  auto* label = testGroupText.Get();
  if (!label) return;
  // Read anew each time, since a reset replaces the record; before LoadSaveData it is null and all
  // slots show empty.
  const auto& record = systemService->saveData;
  label->text = TestGroupText(record ? record->testGroupValues : std::vector<std::string>{});
}

}  // namespace Vexlo::HyperCasual
