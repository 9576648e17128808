/*
 * Runs the row of hamburger icons and the bonus-stage announcement. Init picks the layout for the
 * level table and hides its icons; the icon methods reach that layout through ActiveInfo and
 * change no icon when none was picked. They take gotHamburgerAmount as the number of icons due:
 * SetHamburgerImage pops in the newest one, while CheckUI brings the row up to the count without
 * animation. JudgeIsBonusStage sets the flag that lets Update announce during play.
 */
#include "game/content/BonusStageController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/content/LevelServices.h"

namespace game {

REGISTER_COMPONENT(BonusStageController)
REGISTER_COMPONENT(HamburgerUIProvider)

namespace {
// Both overloads accept null, so callers can pass unset references straight on.
void Show(engine::Component* c, bool on) {
  if (c) c->gameObject().SetActive(on);
}
void Show(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

HamburgerUIInfo* BonusStageController::ActiveInfo() {
  // The layout is kept as an index and checked at each call, so a list that has become shorter
  // gives null.
  if (!activeHamburgerUIInfo || *activeHamburgerUIInfo >= hamburgerUIInfos.size()) return nullptr;
  return &hamburgerUIInfos[*activeHamburgerUIInfo];
}

void BonusStageController::Init() {
  Show(bonusStageText.Get(), false);
  // Once a layout is chosen, a later Init keeps it and just hides its icons again.
  if (!activeHamburgerUIInfo) {
    const std::string table = LevelServices::LevelTable();
    bool tableListed =
        std::find(setBonusStageVersions.begin(), setBonusStageVersions.end(), table) != setBonusStageVersions.end();
    for (std::size_t i = 0; i < hamburgerUIInfos.size(); ++i) {
      // Takes the first layout of kActiveVersion, and only for a listed table. For other tables
      // every layout is hidden and the index stays empty.
      if (!activeHamburgerUIInfo && hamburgerUIInfos[i].version == kActiveVersion && tableListed) {
        activeHamburgerUIInfo = i;
        isBonusStageTable = true;
        Show(hamburgerUIInfos[i].UIsParent.Get(), true);
      } else {
        Show(hamburgerUIInfos[i].UIsParent.Get(), false);
      }
    }
  }
  if (HamburgerUIInfo* info = ActiveInfo()) {
    for (auto& icon : info->hamburgerImages) Show(icon.Get(), false);
  }
}

void BonusStageController::CheckUI() {
  HamburgerUIInfo* info = ActiveInfo();
  if (!info || gotHamburgerAmount <= 0) return;
  int shown = 0;
  for (auto& icon : info->hamburgerImages) {
    if (icon && icon->gameObject().activeSelf()) ++shown;
  }
  // With 2 counted and 1 shown, the loop below switches on icons 0 and 1. It hides nothing, even
  // if more are shown than counted.
  if (shown == gotHamburgerAmount) return;
  for (int i = 0; i < gotHamburgerAmount && i < static_cast<int>(info->hamburgerImages.size()); ++i) {
    Show(info->hamburgerImages[static_cast<std::size_t>(i)].Get(), true);
  }
}

void BonusStageController::JudgeIsBonusStage() { isBonusStage = gotHamburgerAmount >= toBonusHamburgerAmount; }

engine::Vector3 BonusStageController::GetNextHamburgerUIWorldPosition() const {
  auto* self = const_cast<BonusStageController*>(this);
  HamburgerUIInfo* info = self->ActiveInfo();
  engine::Camera* camera = engine::Camera::main();
  // The count starts at one and the icons at zero: the first hamburger is icon 0, and a count of 0
  // gives -1, which is turned away.
  int index = gotHamburgerAmount - 1;
  if (!info || !camera || index < 0 || index >= static_cast<int>(info->hamburgerImages.size())) return {0, 0, 0};
  engine::Image* icon = info->hamburgerImages[static_cast<std::size_t>(index)].Get();
  if (!icon) return {0, 0, 0};
  // Under the overlay canvas an element's world position is its screen position.
  engine::Vector3 screen = icon->transform().position();
  // The depth is the camera's distance to the plane z = 0: a camera at z = -10 passes 10.
  return camera->ScreenToWorldPoint({screen.x, screen.y, -camera->transform().position().z});
}

void BonusStageController::SetHamburgerImage() {
  HamburgerUIInfo* info = ActiveInfo();
  int index = gotHamburgerAmount - 1;
  if (!info || index < 0 || index >= static_cast<int>(info->hamburgerImages.size())) {
    engine::Log::Warning("SetHamburgerImage: no hamburger icon to show");
    return;
  }
  engine::Image* icon = info->hamburgerImages[static_cast<std::size_t>(index)].Get();
  if (!icon) return;
  engine::Transform& t = icon->transform();
  // Read before the scale is set to zero, since it is both the target of the tween and what
  // Announce restores. One value serves the whole row.
  defaultHamburgerImageScale = t.localScale();
  t.SetLocalScale(engine::Vector3(0.0f));
  icon->gameObject().SetActive(true);
  engine::Ref<BonusStageController> self(this);
  engine::Tween::Scale(t, defaultHamburgerImageScale, 0.5f).SetEase(engine::Ease::OutBack).OnComplete([self] {
    BonusStageController* c = self.Get();
    HamburgerUIInfo* active = c ? c->ActiveInfo() : nullptr;
    // Only a full row starts to pulse. The icons begin one after another: with a step of 0.2, icon
    // 2 starts 0.4 seconds after icon 0.
    if (!active || c->gotHamburgerAmount != static_cast<int>(active->hamburgerImages.size())) return;
    for (std::size_t i = 0; i < active->hamburgerImages.size(); ++i) {
      engine::Image* each = active->hamburgerImages[i].Get();
      if (!each) continue;
      engine::Transform& et = each->transform();
      engine::Tween::Scale(et, et.localScale() * 1.2f, 0.5f)
          .SetLoops(-1, engine::LoopType::Yoyo)
          .SetDelay(static_cast<float>(i) * c->setHambergerTweenDelayAmount);
    }
  });
}

void BonusStageController::Update() {
  if (LevelServices::IsPlaying() && isBonusStage && gotHamburgerAmount >= toBonusHamburgerAmount) Announce();
}

void BonusStageController::Announce() {
  // isBonusStage stays set, so it is the zeroed count that keeps Update from announcing again in
  // the next frame.
  gotHamburgerAmount = 0;
  engine::Log::Info("Play Bonus Stage");
  if (HamburgerUIInfo* info = ActiveInfo()) {
    for (auto& ref : info->hamburgerImages) {
      engine::Image* icon = ref.Get();
      if (!icon) continue;
      // The pulses loop without end and would go on changing the scale restored below.
      engine::Tween::KillTweens(icon->transform());
      icon->transform().SetLocalScale(defaultHamburgerImageScale);
      icon->gameObject().SetActive(false);
    }
  }
  engine::Text* text = bonusStageText.Get();
  if (!text) return;
  text->gameObject().SetActive(true);
  // The text may be destroyed before the tween ends, so the callback asks a Ref for it.
  engine::Ref<engine::Text> textRef(text);
  engine::Tween::Scale(text->transform(), engine::Vector3(1.3f), 0.3f)
      .SetLoops(8, engine::LoopType::Yoyo)
      .SetEase(engine::Ease::Linear)
      .OnComplete([textRef] {
        if (auto* t = textRef.Get()) t->gameObject().SetActive(false);
      });
}

}  // namespace game
