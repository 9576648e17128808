/*
 * Draws a finger picture at the pointer by moving one root object each update and swapping two
 * images under it on mouse button edges, while a key shows or hides the whole root.
 */
#include "game/content/FingerCursor.h"

#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace game {

REGISTER_COMPONENT(FingerCursor)

void FingerCursor::ShowPressed(bool pressed) {
  if (auto* tap = _tapFinger.Get()) tap->gameObject().SetActive(pressed);
  if (auto* cursor = _cursorFinger.Get()) cursor->gameObject().SetActive(!pressed);
}

void FingerCursor::Awake() {
  _mainCamera = engine::Camera::main();
  _enabled = _enableOnAwake;
  if (auto* root = _fingerRoot.Get()) root->gameObject().SetActive(_enabled);
  // The cursor must never take a press meant for the interface below it.
  if (auto* cursor = _cursorFinger.Get()) cursor->raycastTarget = false;
  if (auto* tap = _tapFinger.Get()) tap->raycastTarget = false;
  ShowPressed(false);
}

void FingerCursor::Update() {
  // The key is read before the early return below, since a hidden finger could otherwise not be
  // switched back on.
  if (engine::Input::GetKeyUp(_setEnableKey)) {
    _enabled = !_enabled;
    if (auto* root = _fingerRoot.Get()) root->gameObject().SetActive(_enabled);
  }
  if (!_enabled) return;
  if (engine::Input::GetMouseButtonDown(0)) ShowPressed(true);
  if (engine::Input::GetMouseButtonUp(0)) ShowPressed(false);
  // The pointer position is used as the anchored position without conversion, so the root's anchor
  // decides where (0, 0) lies.
  if (auto* root = _fingerRoot.Get()) {
    engine::Vector3 p = engine::Input::mousePosition();
    root->SetAnchoredPosition({p.x, p.y});
  }
}

}  // namespace game
