#pragma once
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/events/EventHandlers.h"

namespace engine {
class Image;
class Text;
class PointerEventData;
}  // namespace engine

namespace Vexlo {
class SoundManager;
}

namespace Vexlo::HyperCasual {

/// A button for rewarded-ad offers: greyed out with a turning spinner while
/// no rewarded ad is ready (unless the offer is free), and firing on press,
/// or on click when drags must not fire it.
class RewardButton : public engine::Behaviour,
                     public engine::IPointerDownHandler,
                     public engine::IPointerClickHandler,
                     public engine::IBeginDragHandler,
                     public engine::IEndDragHandler {
 public:
  using FireCallback = std::function<void(int id)>;
  using DragCallback = std::function<void(engine::PointerEventData&)>;

  // Scene fields.
  std::string soundName;
  engine::Color inactiveColorTint{0.5f, 0.5f, 0.5f, 1.0f};
  engine::Ref<engine::Image> baseImage;
  engine::Ref<engine::Image> movieIcon;
  engine::Ref<engine::Image> loadingIcon;
  engine::Ref<engine::Text> text;
  bool useInactiveColorWhenLocked = false;
  bool useClick = false;
  REFLECT(soundName, inactiveColorTint, baseImage, movieIcon, loadingIcon, text, useInactiveColorWhenLocked, useClick)

  bool Pressed() const { return pressed_; }
  int Id() const { return id_; }
  /// The movie icon is hidden: the offer needs no ad.
  bool Free() const;

  bool loading = false;
  bool dragging = false;
  FireCallback onFire;
  DragCallback onBeginDrag, onEndDrag;
  engine::Color originalMovieIconColor = engine::Color::White();
  engine::Color originalBaseColor = engine::Color::White();
  engine::Ref<Vexlo::SoundManager> soundManager;

  void ManualStart(FireCallback onFire, bool free, const std::string& textOverride, int id,
                   Vexlo::SoundManager* soundManager);
  /// Fires on click instead of on press, and hands drags to the callbacks.
  void EnableClick(DragCallback onBeginDrag, DragCallback onEndDrag);
  void ToFree();
  void ManualUpdate(bool rewardedReady, float deltaTime);
  void Reset() { pressed_ = false; }

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerClick(engine::PointerEventData& eventData) override;
  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;

 private:
  void Fire();

  bool pressed_ = false;
  int id_ = 0;
};

}  // namespace Vexlo::HyperCasual
