/*
 * Drives a rewarded-offer button from its owner's calls: ManualStart stores the callback and
 * samples the normal colours, ManualUpdate picks the look, and pointer events end in Fire. The
 * movie icon's active state doubles as the flag for a paid offer, so hiding it changes logic as
 * well as looks. Fire reads the loading flag left by the last ManualUpdate, so its view of ad
 * readiness is as old as that call.
 */
#include "kit/ads/RewardButton.h"

#include "engine/core/ErrorBoundary.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/events/EventData.h"
#include "kit/sound/SoundManager.h"

namespace Vexlo::HyperCasual {

REGISTER_COMPONENT(RewardButton)

namespace {
void SetShown(const engine::Ref<engine::Image>& image, bool shown) {
  // Touches the object only on a change, since ManualUpdate asks for the same state on each call.
  if (auto* i = image.Get(); i && i->gameObject().activeSelf() != shown) i->gameObject().SetActive(shown);
}
}  // namespace

bool RewardButton::Free() const {
  auto* icon = movieIcon.Get();
  return !icon || !icon->gameObject().activeSelf();
}

// Must run before ManualUpdate, which restores the colours sampled here; sampling while the tint
// is showing would make the tint the normal colour.
void RewardButton::ManualStart(FireCallback fire, bool free, const std::string& textOverride, int id,
                               Vexlo::SoundManager* sounds) {
  id_ = id;
  onFire = std::move(fire);
  pressed_ = false;
  soundManager = engine::Ref<Vexlo::SoundManager>(sounds);
  if (free) ToFree();
  if (auto* label = text.Get(); label && !textOverride.empty()) label->text = textOverride;
  if (auto* icon = movieIcon.Get()) originalMovieIconColor = icon->color;
  if (auto* base = baseImage.Get()) originalBaseColor = base->color;
}

void RewardButton::EnableClick(DragCallback begin, DragCallback end) {
  useClick = true;
  onBeginDrag = std::move(begin);
  onEndDrag = std::move(end);
}

void RewardButton::ToFree() { SetShown(movieIcon, false); }

void RewardButton::ManualUpdate(bool rewardedReady, float deltaTime) {
  loading = false;
  // With no movie icon Free() is true, so such a button does not wait for an ad.
  if (!Free() && !rewardedReady) loading = true;

  auto* base = baseImage.Get();
  auto* icon = movieIcon.Get();
  if (!loading && !pressed_) {
    if (base) base->color = originalBaseColor;
    if (icon) icon->color = originalMovieIconColor;
    SetShown(loadingIcon, false);
  } else {
    if (base) base->color = inactiveColorTint;
    if (icon) icon->color = inactiveColorTint;
    if (pressed_) {
      SetShown(loadingIcon, false);
    } else {
      SetShown(loadingIcon, true);
      if (auto* spinner = loadingIcon.Get()) {
        auto& t = spinner->transform();
        // A deltaTime of 0.25 adds 90 degrees: one full turn per 1.0 of summed deltaTime.
        t.SetLocalRotation(t.localRotation() * engine::Math::AngleAxis(deltaTime * 360.0f, engine::Math::Forward));
      }
    }
  }
  // Has to come last to override the colour chosen above: a paid offer keeps a tinted base even
  // when an ad is ready.
  if (useInactiveColorWhenLocked && icon && icon->gameObject().activeSelf() && base) base->color = inactiveColorTint;
}

void RewardButton::Fire() {
  if (pressed_ || loading || !gameObject().activeInHierarchy()) return;
  if (auto* sounds = soundManager.Get(); sounds && !soundName.empty()) {
    sounds->PlaySe(soundName, 0, false, true, 1, 0);
  }
  if (onFire) engine::Guarded(this, "RewardButton.onFire", [&] { onFire(id_); });
}

void RewardButton::OnPointerDown(engine::PointerEventData&) {
  if (!useClick) Fire();
}

void RewardButton::OnPointerClick(engine::PointerEventData&) {
  if (useClick && !dragging) Fire();
}

void RewardButton::OnBeginDrag(engine::PointerEventData& eventData) {
  // Set before the callback and even without one, because OnPointerClick ignores clicks until
  // OnEndDrag clears it.
  dragging = true;
  if (onBeginDrag) engine::Guarded(this, "RewardButton.onBeginDrag", [&] { onBeginDrag(eventData); });
}

void RewardButton::OnEndDrag(engine::PointerEventData& eventData) {
  dragging = false;
  if (onEndDrag) engine::Guarded(this, "RewardButton.onEndDrag", [&] { onEndDrag(eventData); });
}

}  // namespace Vexlo::HyperCasual
