#include <gtest/gtest.h>

#include "engine/core/Template.h"
#include "engine/runtime/PlatformInstall.h"
#include "engine/platform/Screen.h"
#include "kit/cpi/CpiTestKit.h"
#include "kit/cpi/CpiTestKitLauncher.h"
#include "kit/system/KitInstall.h"
#include "kit/system/KitOverlays.h"
#include "kit/system/SystemService.h"
#include "support/EngineFixture.h"

using namespace Vexlo::HyperCasual;

namespace {

/// The CPI sample app under the system service, as `cpi-sample
/// --system-service --input-script app/cpi-sample/debug-menu-input.json` runs it.
class DebugMenuScriptTest : public testsupport::EngineTest {
 protected:
  SystemService& StartSample() {
    engine::PlatformConfig platform;  // a 1080 x 1920, 400 dpi phone: rendered at 676 x 1200
    platform.input.scriptPath = std::string(FARTGAME_SOURCE_ASSETS_DIR) + "/../app/cpi-sample/debug-menu-input.json";
    engine::InstallPlatform(engine(), platform);
    InstallKit(engine(), {});
    EXPECT_TRUE(engine::Instantiate(scene(), "Vexlo/CpiSample/Scene").root);
    SystemService* service = InstantiateSystemService(scene());
    if (!service) throw std::runtime_error("no system service");
    service->ManualStart(CpiTestKitLauncher::Launch(scene()), {});
    return *service;
  }
  static bool Visible(const engine::Ref<IDebugMenu>& menu) { return menu && menu->Visible(); }
};

TEST_F(DebugMenuScriptTest, TheSampleScriptOpensTheMenuTurnsOnTheFpsViewAndClosesIt) {
  SystemService& service = StartSample();
  Frames(2);
  ASSERT_EQ(engine::Screen::width(), 676) << "the script must work below the physical resolution";
  Frames(60);  // the four corners of the hidden code, the last at frame 60
  ASSERT_TRUE(Visible(service.debugMenu)) << "the hidden code did not open the menu";
  Frames(20);  // the "FPS view" toggle at the middle
  ASSERT_TRUE(service.fpsView && service.fpsView->Visible());
  Frames(20);  // "Close"
  EXPECT_FALSE(Visible(service.debugMenu));
  EXPECT_TRUE(service.fpsView->Visible());
  EXPECT_EQ(CountLines(engine::LogLevel::Error) + CountLines(engine::LogLevel::Exception), 0);
}

}  // namespace
