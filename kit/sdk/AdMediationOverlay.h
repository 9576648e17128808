#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace Vexlo::HyperCasual {

class AdMediationSdk;

/// What the simulated ad network puts on screen (made from
/// "Vexlo/Prefabs/AdPlaceholder"): the full-screen placeholder ad with its
/// countdown and close button, the bottom-centre banner, and the two debugger
/// screens. The ads lie over everything of the app, the kit's overlay among
/// them, as an ad's own view does on a phone; the debuggers stay under the
/// kit's debug menu that opens them. The SDK keeps it in step with its state
/// each frame.
class AdMediationOverlay : public engine::Behaviour {
 public:
  static constexpr const char* kTemplate = "Vexlo/Prefabs/AdPlaceholder";

  engine::Ref<engine::GameObject> fullScreen;
  engine::Ref<engine::Button> adBody;
  engine::Ref<engine::Text> title;
  engine::Ref<engine::Text> detail;
  engine::Ref<engine::Text> countdown;
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::GameObject> banner;
  engine::Ref<engine::Image> bannerBackground;
  engine::Ref<engine::Button> bannerButton;
  engine::Ref<engine::GameObject> debugger;
  engine::Ref<engine::Text> debuggerText;
  engine::Ref<engine::Button> debuggerClose;
  REFLECT(fullScreen, adBody, title, detail, countdown, closeButton, banner, bannerBackground, bannerButton, debugger,
          debuggerText, debuggerClose)

  /// Connects the buttons to the SDK's simulated user actions.
  void Bind(AdMediationSdk& sdk);
  /// Shows what the SDK shows now.
  void Sync(const AdMediationSdk& sdk);

 private:
  bool bound_ = false;
};

}  // namespace Vexlo::HyperCasual
