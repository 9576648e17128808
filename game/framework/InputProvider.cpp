#include "game/framework/InputProvider.h"

#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/events/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "game/framework/GameManager.h"
#include "game/framework/LevelManager.h"
#include "game/framework/UIHandler.h"
#include "kit/ads/AdService.h"
#include "kit/system/SystemService.h"

namespace game {

using engine::Log;

REGISTER_COMPONENT(InputProvider)

engine::Vector3 InputProvider::WorldPointerPosition() {
  engine::Camera* camera = engine::Camera::main();
  engine::Vector2 pointer = engine::Input::mousePosition();
  if (!camera) return {pointer.x, pointer.y, 0};
  float z = camera->transform().position().z;
  return camera->ScreenToWorldPoint({pointer.x, pointer.y, -z});
}

bool InputProvider::PressIsOnAButton() const {
  GameManager* gm = GameManager::instance();
  UIHandler* ui = gm ? gm->uiHandler() : nullptr;
  if (!ui || !ui->uiRaycaster || !ui->uiEventSystem) return false;
  engine::PointerEventData data(ui->uiEventSystem.Get());
  data.position = engine::Input::mousePosition();
  std::vector<engine::RaycastResult> results;
  ui->uiRaycaster->Raycast(data, results);
  for (auto& hit : results) {
    if (hit.gameObject && hit.gameObject->GetComponent<engine::Button>()) {
      Log::Info("Button clicked: " + hit.gameObject->name());
      return true;
    }
  }
  return false;
}

bool InputProvider::AdOnScreen() {
  GameManager* gm = GameManager::instance();
  auto* service = gm ? gm->systemService.Get() : nullptr;
  auto* ads = service ? service->adService.Get() : nullptr;
  return ads && ads->Playing();
}

void InputProvider::ManualUpdate() {
  GameManager* gm = GameManager::instance();
  if (!gm) return;
  // A full-screen ad takes every touch, as it does on a phone: the taps that
  // close it or open it must not start play or fart behind it, and a hold
  // it interrupts ends.
  if (AdOnScreen()) {
    if (engine::Input::GetMouseButton(0) || engine::Input::GetMouseButtonDown(0)) pressOnButton_ = true;
    if (inputType_ == InputType::MouseDown || inputType_ == InputType::MouseHold) {
      inputType_ = InputType::MouseUp;
    } else if (inputType_ == InputType::MouseUp) {
      inputType_ = InputType::NoInput;
    }
    return;
  }
  auto state = gm->gameState();
  if (state != GameManager::GameState::Pause && state != GameManager::GameState::Playing) return;
  if (inputType_ == InputType::Pausing) {
    if (pressOnButton_ && !engine::Input::GetMouseButton(0)) pressOnButton_ = false;
    if (pressOnButton_ || !engine::Input::GetMouseButtonDown(0)) return;
    if (PressIsOnAButton()) return;
    Log::Info("InputProviderWaitPausing");
    inputType_ = InputType::MouseDown;
    return;
  }
  if (inputType_ == InputType::MouseUp) inputType_ = InputType::NoInput;
  // A press that lands on a HUD button (restart, settings), or that began on
  // an ad, is not the game's for as long as it is held: it must not also fart.
  if (engine::Input::GetMouseButtonDown(0) && PressIsOnAButton()) pressOnButton_ = true;
  if (pressOnButton_) {
    if (!engine::Input::GetMouseButton(0)) pressOnButton_ = false;
    return;
  }
  if (engine::Input::GetMouseButton(0)) {
    worldInputPosition_ = WorldPointerPosition();
    inputType_ = InputType::MouseHold;
  }
  if (engine::Input::GetMouseButtonDown(0)) {
    worldInputPosition_ = WorldPointerPosition();
    inputType_ = InputType::MouseDown;
  }
  if (engine::Input::GetMouseButtonUp(0)) inputType_ = InputType::MouseUp;
}

void InputProvider::ResetAll() {
  GameManager* gm = GameManager::instance();
  bool strengthen = gm && gm->LevelManager() && gm->LevelManager()->isStrentghenFart();
  inputType_ = strengthen ? InputType::Pausing : InputType::NoInput;
}

}  // namespace game
