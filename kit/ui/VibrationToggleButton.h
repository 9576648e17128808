#pragma once
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace Vexlo::HyperCasual {

/// A settings button that shows the vibration switch and flips it. It only
/// keeps the shown state: the owner reads Clicked and IsOn, stores the new
/// preference and calls ResetClicked.
class VibrationToggleButton : public engine::Behaviour {
 public:
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Image> icon;
  std::shared_ptr<engine::Sprite> onSprite;
  std::shared_ptr<engine::Sprite> offSprite;
  REFLECT(button, icon, onSprite, offSprite)

  /// Hidden, and deaf to clicks, on a device without vibration.
  void ManualStart(bool supported, bool isOn);
  bool IsOn() const { return isOn_; }
  bool Clicked() const { return clicked_; }
  void ResetClicked() { clicked_ = false; }

  void OnDestroy() override;

 private:
  void OnClick();
  void ShowState();

  bool isOn_ = false;
  bool clicked_ = false;
  int listener_ = 0;
  engine::Ref<engine::Button> listenedButton_;
};

}  // namespace Vexlo::HyperCasual
