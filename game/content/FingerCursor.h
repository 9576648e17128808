#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/input/KeyCode.h"

namespace engine {
class Camera;
class Image;
class RectTransform;
}  // namespace engine

namespace game {

/// An on-screen finger for screen recordings: follows the pointer and shows
/// a tapping picture while pressed; a key toggles it.
class FingerCursor : public engine::Behaviour {
 public:
  engine::Ref<engine::RectTransform> _fingerRoot;
  engine::Ref<engine::Image> _cursorFinger;
  engine::Ref<engine::Image> _tapFinger;
  bool _enableOnAwake = true;
  engine::KeyCode _setEnableKey = engine::KeyCode::Space;
  REFLECT(_fingerRoot, _cursorFinger, _tapFinger, _enableOnAwake, _setEnableKey)

  void Awake() override;
  void Update() override;
  bool isShown() const { return _enabled; }

 private:
  void ShowPressed(bool pressed);

  engine::Ref<engine::Camera> _mainCamera;
  bool _enabled = true;
};

}  // namespace game
