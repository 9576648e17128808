#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"
#include "engine/ui/events/BaseRaycaster.h"
#include "kit/system/KitOverlays.h"

namespace Vexlo::HyperCasual {

/// The invisible touch pattern that opens the debug menu. It takes part in
/// the UI's pointer queries only to watch presses: it never reports a hit, so
/// it blocks nothing. The screen is a 3 x 3 keypad, "1" bottom left to "9"
/// top right; the last presses, as many as the code has digits, are compared
/// with the code after every press.
class HiddenCommand : public engine::BaseRaycaster, public IHiddenCommand {
 public:
  /// Nine spaces: a code no press can produce, so the menu stays shut.
  static constexpr const char* kUnreachablePassword = "         ";

  /// The main camera when unset.
  engine::Ref<engine::Camera> camera;
  std::string password;
  REFLECT(camera, password)

  std::function<void()> onMatch;
  /// The last presses, one digit each, oldest first.
  std::string word;
  /// The previous query saw a press.
  bool down = false;

  void SetOnMatch(std::function<void()> callback) override { onMatch = std::move(callback); }

  void Awake() override;
  void Raycast(engine::PointerEventData& eventData, std::vector<engine::RaycastResult>& results) override;

  /// The keypad digit under a screen point ('1'..'9'), or 0 off the screen.
  static char CellDigit(engine::Vector2 screenPosition, int screenWidth, int screenHeight);
  /// Takes one press at a screen point; true when it completed the code.
  bool Press(engine::Vector2 screenPosition);

 private:
  void EnsurePrepared();
};

}  // namespace Vexlo::HyperCasual
