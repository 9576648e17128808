/*
 * Runs the HUD by polling the game state instead of being told about changes. Init has to come
 * first, because it stores rest sizes and fills the pools of combo words and coins that later
 * calls draw from. ManualUpdate then resets on a level change, reacts to a new state and advances
 * the label pulse, the result animation and the aiming line, while ManualLateUpdate refreshes the
 * header and drops a result whose level is gone. Money changes pass through AddMoney, which also
 * counts the earnings that become the reward of a clear.
 */
#include "game/framework/UIHandler.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/events/EventSystem.h"
#include "game/framework/GameManager.h"
#include "game/framework/GoalPointer.h"
#include "game/framework/InputProvider.h"
#include "game/framework/LevelManager.h"
#include "game/framework/LevelPrefab.h"
#include "game/framework/SettingsPanel.h"
#include "game/player/PlayerControlUI.h"
#include "game/player/PointerTrail.h"
#include "game/player/PlayerControlBase.h"
#include "game/player/PlayerMain.h"
#include "game/player/PlayerParametersController.h"
#include "game/sound/SoundPlayer.h"

namespace game {

using engine::Log;
using engine::Vector3;
using State = GameManager::GameState;

REGISTER_COMPONENT(UIHandler)

namespace {
// Can be null, so callers test the result unless an earlier check, such as StrengthenMode, has
// already covered it.
GameManager* GM() { return GameManager::instance(); }

// Accepts null, so a HUD with parts left unassigned still works.
void SetShown(engine::Component* c, bool shown) {
  if (c) c->gameObject().SetActive(shown);
}
// The cast selects the pointer overload above, and an empty reference arrives there as null.
template <class T>
void SetShown(const engine::Ref<T>& ref, bool shown) {
  SetShown(static_cast<engine::Component*>(ref.Get()), shown);
}
std::string PriceText(int price) { return "-" + std::to_string(price) + "$"; }
std::string LevelText(int level) { return "Lv." + std::to_string(level); }
std::string MoneyText(int money) { return std::to_string(money) + " $"; }
void Play(const engine::Ref<Vexlo::HyperCasual::SoundPlayer>& sound) {
  if (sound) sound->Play();
}
}  // namespace

// True implies that both the manager and its level manager exist. SetUpShop and UpdateTapToStart
// rely on this and use them without further tests.
bool UIHandler::StrengthenMode() const {
  GameManager* gm = GM();
  return gm && gm->LevelManager() && gm->LevelManager()->isStrentghenFart();
}

// Meant to run once: a second call would add another set of pooled copies and a second listener to
// every button. It also has to run before anything animates the label or the money display, since
// their current scales are stored as the rest sizes.
void UIHandler::Init() {
  SetShown(clearImage, false);
  SetShown(failedImage, false);
  if (_lineRenderer) _lineRenderer->SetPositionCount(0);
  SetShown(comboTextOrigin, false);
  GameManager* gm = GM();
  // The pool is built under the same condition that SetComboText tests: above 22 here, not below
  // 23 there. Change both together, or combos will find an empty pool.
  if (gm && gm->AbTests().Combo > 22 && comboTextOrigin) {
    for (int i = 0; i < 10; ++i) {
      engine::GameObject& copy = scene().Clone(comboTextOrigin->gameObject(), &gameObject());
      // An inactive copy counts as free; SetComboText takes the first inactive one and its
      // sequence deactivates it again.
      copy.SetActive(false);
      comboTexts.emplace_back(copy.GetComponent<engine::Text>());
    }
  }
  if (tapToStartRect) tapToStartDefaultSize = tapToStartRect->localScale();
  if (playerControlUI) playerControlUI->Init();
  SetUpShop();
  if (moneyTransform) moneyRestScale_ = moneyTransform->localScale();
  if (flyingCoinOrigin) {
    SetShown(flyingCoinOrigin, false);
    // At least one coin is made even if maxRewardCoins is 0 or negative, matching the lower bound
    // used in OnResultSettled.
    for (int i = 0; i < std::max(maxRewardCoins, 1); ++i) {
      engine::GameObject& copy = scene().Clone(flyingCoinOrigin->gameObject(), &gameObject());
      flyingCoins_.emplace_back(copy.GetComponent<engine::Image>());
    }
  }
  SetShown(rewardText, false);
  if (loadErrorScreen) loadErrorScreen->gameObject().SetActive(false);
  if (settingsPanel) settingsPanel->Init();
  // Every button of the HUD clicks, the level manager's restart button among them.
  engine::Ref<UIHandler> self(this);
  // Runs after SetUpShop, so on the upgrade buttons the purchase listener is added before the
  // click sound.
  for (engine::Button* button : GetComponentsInChildren<engine::Button>(true)) {
    button->onClick.AddListener([self] { if (self) Play(self->buttonSound); });
  }
}

// Outside strengthen mode the shop is hidden and no purchase listeners are added. Otherwise it
// tops up the money, connects the buttons and fills in the texts.
void UIHandler::SetUpShop() {
  if (!StrengthenMode()) {
    SetShown(fartForceButton, false);
    SetShown(fartIntervalButton, false);
    SetShown(fartRangeButton, false);
    if (moneyTransform) moneyTransform->gameObject().SetActive(false);
    if (tapToStartRect) tapToStartRect->gameObject().SetActive(false);
    return;
  }
  GameManager* gm = GM();
  auto table = gm->outGameStates();
  int defaultMoney = table ? table->DefaultMoney() : 0;
  // Raises the balance to the default and never lowers it: with a default of 100 and 30 saved, 70
  // is added; with 150 saved, nothing happens.
  if (gm->SaveData().money < defaultMoney) AddMoney(defaultMoney - gm->SaveData().money);
  // The listeners hold a reference and test it before use, so a click that comes after the HUD is
  // gone does nothing.
  engine::Ref<UIHandler> self(this);
  if (fartForceButton) fartForceButton->onClick.AddListener([self] { if (self) self->Buy(Upgrade::Force); });
  if (fartIntervalButton) fartIntervalButton->onClick.AddListener([self] { if (self) self->Buy(Upgrade::Speed); });
  if (fartRangeButton) fartRangeButton->onClick.AddListener([self] { if (self) self->Buy(Upgrade::Range); });
  ShowShopTexts();
}

// Rewrites the labels from the save data, so it must be called again after money or a level
// changes. Without a table the money is still shown, but prices and levels keep their old text.
void UIHandler::ShowShopTexts() {
  GameManager* gm = GM();
  if (!gm) return;
  const game::SaveData& save = gm->SaveData();
  if (moneyText) moneyText->text = MoneyText(save.money);
  auto table = gm->outGameStates();
  if (!table) return;
  if (fartForceSpendText) fartForceSpendText->text = PriceText(table->currentForceData(save).forceSpend);
  if (fartIntervalSpendText) fartIntervalSpendText->text = PriceText(table->currentSpeedData(save).speedSpend);
  if (fartRangeSpendText) fartRangeSpendText->text = PriceText(table->currentRangeData(save).rangeSpend);
  if (fartForceLevel) fartForceLevel->text = LevelText(save.fartforceLevel);
  if (fartIntervalLevel) fartIntervalLevel->text = LevelText(save.fartIntervalLevel);
  if (fartRangeLevel) fartRangeLevel->text = LevelText(save.fartRangeLevel);
}

void UIHandler::AddMoney(int money) {
  GameManager* gm = GM();
  if (!gm) return;
  // The balance stops at 0: 30 on hand and a change of -50 leaves 0, not -20.
  int total = std::max(0, gm->SaveData().money + money);
  if (moneyText) moneyText->text = MoneyText(total);
  gm->SaveMoney(total);
  // Only pick-ups earn: during play, or the coin of the knock-out that wins
  // the level; the top-up and the purchases happen before play.
  if (money > 0 && (gm->gameState() == State::Playing || gm->gameState() == State::Complete)) {
    levelEarnedMoney_ += money;
    ++levelPickUps_;
    // The coin is for show; the money is already saved, so a missing or busy coin loses nothing.
    FlyCoin(ThirdUpperBodyScreenPosition(), 0);
  }
}

// Applies the upgrade, takes the price and then raises the saved level. It does not compare price
// and balance itself; DecideButtons does that by disabling buttons that cannot be afforded.
void UIHandler::Buy(Upgrade upgrade) {
  GameManager* gm = GM();
  if (!gm || !gm->outGameStates()) return;
  // Stays in scope to the end of the function, so both the money save and the level save happen
  // during its lifetime.
  GameManager::SaveBatch oneWrite(*gm);
  auto table = gm->outGameStates();
  const game::SaveData& save = gm->SaveData();
  auto* controller = gm->PlayerParametersController();
  // Holds the row for the level before the purchase. Price and bonus both come from it, so it has
  // to be read before the level is raised below.
  ParameterLevelAndParameters entry;
  int price = 0;
  switch (upgrade) {
    case Upgrade::Force:
      entry = table->currentForceData(save);
      price = entry.forceSpend;
      // Only the bought parameter gets a non-zero change. Without a controller the purchase still
      // goes through, and money and level are saved.
      if (controller) controller->ChangePlayerParameter(entry.addForceValue, 0, 0, {0, 0});
      break;
    case Upgrade::Speed:
      entry = table->currentSpeedData(save);
      price = entry.speedSpend;
      if (controller) controller->ChangePlayerParameter(0, entry.addSpeedValue, 0, {0, 0});
      break;
    case Upgrade::Range:
      entry = table->currentRangeData(save);
      price = entry.rangeSpend;
      if (controller) controller->ChangePlayerParameter(0, 0, entry.addRangeValue, entry.addSizeValue);
      break;
  }
  AddMoney(-price);
  // The level rises after the payment; the refresh that follows then shows the next price and
  // tests it against the reduced balance.
  switch (upgrade) {
    case Upgrade::Force: gm->AddAndSaveFartForceLevel(); break;
    case Upgrade::Speed: gm->AddAndSaveFartSpeedLevel(); break;
    case Upgrade::Range: gm->AddAndSaveFartRangeLevel(); break;
  }
  ShowShopTexts();
  DecideButtons();
}

void UIHandler::DecideButtons() {
  GameManager* gm = GM();
  if (!gm) return;
  auto table = gm->outGameStates();
  auto set = [](const engine::Ref<engine::Button>& button, bool on) {
    if (button) button->interactable = on;
  };
  // With no rows there is no price to look up, so every button is turned off before the lookups
  // below.
  if (!table || table->ParametersCount() == 0) {
    set(fartForceButton, false);
    set(fartIntervalButton, false);
    set(fartRangeButton, false);
    return;
  }
  const game::SaveData& save = gm->SaveData();
  // A level must be below the count, and that is tested before the price is looked up. With 10
  // rows, level 9 can still be bought if there is money for it, and level 10 cannot.
  int count = table->ParametersCount();
  set(fartForceButton, save.fartforceLevel < count && save.money >= table->currentForceData(save).forceSpend);
  set(fartIntervalButton, save.fartIntervalLevel < count && save.money >= table->currentSpeedData(save).speedSpend);
  set(fartRangeButton, save.fartRangeLevel < count && save.money >= table->currentRangeData(save).rangeSpend);
}

void UIHandler::ManualUpdate() {
  GameManager* gm = GM();
  if (!gm) return;
  // isResetAll makes the reset happen once per level change, although the state can last many
  // frames. It is released when play begins.
  if (gm->gameState() == State::ChangeLevel && !isResetAll) {
    ResetAll();
    if (playerControlUI) playerControlUI->ResetAll();
    isResetAll = true;
  }
  if (gm->gameState() == State::Playing) isResetAll = false;
  // Reacts to the change of state and not to the state itself, so the result sound plays once.
  // seenState_ is updated first because PlayOnResult reads it.
  if (gm->gameState() != seenState_) {
    seenState_ = gm->gameState();
    PlayOnResult();
    // A level that is over needs no teaching: the guide would sit frozen over the result.
    bool over = seenState_ == State::Complete || seenState_ == State::GameOver;
    if (over && playerControlUI) playerControlUI->ResetAll();
  }
  if (settingsPanel) settingsPanel->ManualUpdate();
  UpdateTapToStart();
  UpdateResultImage();
  UpdateAimingLine();
  if (goalPointer) goalPointer->ManualUpdate();
  if (playerControlUI) playerControlUI->ManualUpdate();
  if (_pointerTrail) _pointerTrail->ManualUpdate();
}

void UIHandler::ManualLateUpdate() {
  GameManager* gm = GM();
  if (!gm) return;
  UpdateHeader();
  // The next level may have come up in this frame's routines: its first
  // picture must not carry the last level's result.
  LevelManager* levels = gm->LevelManager();
  // With no current level the id is the default one. That also differs from the id stored for a
  // real level, so the result goes away with its level.
  engine::ObjectId shown = levels && levels->currentLevel() ? levels->currentLevel()->gameObject().GetInstanceID() : engine::ObjectId{};
  if (isShowResultUI_ && shown != resultLevel_) PutResultAway();
}

void UIHandler::ShowLoadError() {
  engine::Transform* screen = loadErrorScreen.Get();
  if (!screen) {
    Log::Error("UIHandler: no load error screen (loadErrorScreen) to show");
    return;
  }
  // Last among its siblings, the screen is drawn over the rest of the HUD.
  screen->SetAsLastSibling();
  screen->gameObject().SetActive(true);
}

bool UIHandler::isShowingLoadError() const {
  engine::Transform* screen = loadErrorScreen.Get();
  // Tests the whole parent chain, so a screen that is active under a hidden parent does not count
  // as showing.
  return screen && screen->gameObject().activeInHierarchy();
}

void UIHandler::PutResultAway() {
  if (isShowResultUI_) {
    if (engine::Image* image = (isClear ? clearImage : failedImage).Get()) {
      image->gameObject().SetActive(false);
      // SetResultImage takes the image's current scale as the authored one, so an image hidden
      // halfway through its animation has to get its full size back here.
      image->transform().SetLocalScale(defaultUIScale);
    }
    isShowResultUI_ = false;
  }
  SetShown(rewardText, false);
}

void UIHandler::ResetAll() {
  // The level change starts as the result's time runs out; restarting the
  // counter of a result still on screen would show it a second time.
  PutResultAway();
  scaleCounter = 0;
  comboTextIndex_ = 0;
  levelEarnedMoney_ = 0;
  levelPickUps_ = 0;
  if (tapToStartRect) tapToStartRect->SetLocalScale(tapToStartDefaultSize);
  if (StrengthenMode()) DecideButtons();
}

// Measures the highest edge of the three buttons and the label as a share of the canvas height.
// Hidden parts are measured too, since nothing here tests whether they are active.
float UIHandler::ShopTop() const {
  if (!StrengthenMode()) return 0;
  auto* canvas = GetComponent<engine::RectTransform>();
  if (!canvas) return 0;
  engine::Vector3 screen[4];
  canvas->GetWorldCorners(screen);
  // Corner 0 is at the bottom left and corner 1 at the top left, so their y values give the bottom
  // and the height.
  float bottom = screen[0].y, height = screen[1].y - screen[0].y;
  if (height <= 0) return 0;
  float top = bottom;
  // The label pulses; the level is kept clear of its rest size, so the view
  // does not breathe with it.
  auto take = [&](engine::Component* part, engine::Vector3 restScale) {
    auto* rect = part ? part->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return;
    engine::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    float centre = (corners[0].y + corners[1].y) * 0.5f;
    float scale = rect->transform().localScale().y;
    // Undoes the current pulse: a label 230 high at scale 1.15 with rest scale 1 gives 115 / 1.15
    // = 100. Centred at 400 it ends at 500, which is 0.25 of a canvas 2000 high that starts at 0.
    // A scale of 0 skips the division.
    float half = (corners[1].y - corners[0].y) * 0.5f * (scale != 0 ? restScale.y / scale : 1.0f);
    top = std::max(top, centre + std::fabs(half));
  };
  for (engine::Button* button : {fartForceButton.Get(), fartIntervalButton.Get(), fartRangeButton.Get()}) {
    // Buttons do not pulse, so their current scale is passed as the rest scale and cancels out.
    take(button, button ? button->transform().localScale() : engine::Vector3(1));
  }
  if (engine::Transform* label = tapToStartRect.Get()) {
    take(label->gameObject().GetComponent<engine::RectTransform>(), tapToStartDefaultSize);
  }
  return (top - bottom) / height;
}

// Shows the shop while the game is paused before play and makes the label pulse. While a level is
// loading it returns early and leaves the visibility as it was.
void UIHandler::UpdateTapToStart() {
  if (!StrengthenMode()) return;
  GameManager* gm = GM();
  bool pause = gm->gameState() == State::Pause;
  auto showShop = [&](bool shown) {
    if (tapToStartRect) tapToStartRect->gameObject().SetActive(shown);
    SetShown(fartForceButton, shown);
    SetShown(fartIntervalButton, shown);
    SetShown(fartRangeButton, shown);
  };
  if (!pause) {
    showShop(false);
    return;
  }
  if (gm->LevelManager()->isLoadingLevel()) return;
  showShop(true);
  if (!tapToStartRect) return;
  // The multiplier is 1 or -1 and gives the direction. With the default speed 0.4 and amount 0.15,
  // each way takes 0.15 / 0.4 = 0.375 seconds.
  Vector3 scale = tapToStartRect->localScale() +
                  Vector3(tapToStartScaleSpeed * engine::Time::deltaTime() * scaleTapToStartTextMultiplier);
  tapToStartRect->SetLocalScale(scale);
  if (scale.x >= tapToStartDefaultSize.x + tapToStartScaleAmount) {
    // The scale is set exactly to the limit before the direction flips. Left beyond it, a shorter
    // next step could still be outside and flip the direction again.
    tapToStartRect->SetLocalScale(tapToStartDefaultSize + Vector3(tapToStartScaleAmount));
    scaleTapToStartTextMultiplier = -scaleTapToStartTextMultiplier;
  } else if (scale.x <= tapToStartDefaultSize.x) {
    // Also corrects the direction after ResetAll, which restores the size but not the multiplier:
    // a shrinking step from rest size lands here and turns into growth.
    tapToStartRect->SetLocalScale(tapToStartDefaultSize);
    scaleTapToStartTextMultiplier = -scaleTapToStartTextMultiplier;
  }
}

// Stores the timings and shows the chosen image at scale 0; UpdateResultImage does the rest.
// Without an image nothing is shown and isShowResultUI_ is left alone.
void UIHandler::SetResultImage(bool clear, float delayTime, float scaling, float resetDelay) {
  settingResultDelayTime = delayTime;
  scalingResultDuration = scaling;
  resetUIDelayDuration = resetDelay;
  isClear = clear;
  engine::Image* image = (clear ? clearImage : failedImage).Get();
  if (!image) return;
  // The image must be at its authored size at this point, because this scale is what the animation
  // grows to and what is restored afterwards.
  defaultUIScale = image->transform().localScale();
  image->transform().SetLocalScale(Vector3(0.0f));
  image->gameObject().SetActive(true);
  isShowResultUI_ = true;
  LevelManager* levels = GM() ? GM()->LevelManager() : nullptr;
  // Remembered so that ManualLateUpdate can tell when another level has replaced the one this
  // result belongs to.
  resultLevel_ = levels && levels->currentLevel() ? levels->currentLevel()->gameObject().GetInstanceID() : engine::ObjectId{};
}

void UIHandler::UpdateResultImage() {
  if (!isShowResultUI_) return;
  engine::Image* image = (isClear ? clearImage : failedImage).Get();
  float D = settingResultDelayTime, S = scalingResultDuration, R = resetUIDelayDuration;
  float k = outBackRatio, E = expandAmount;
  float dt = engine::Time::deltaTime();
  float& c = scaleCounter;
  if (c < D) {
    c += dt;
  } else if (c < D + S * k) {
    c += dt;
    // S * k cannot be 0 here: the branch needs a counter of at least D and below D + S * k. The
    // same reasoning covers S - S * k in the next branch.
    float t = engine::Mathf::Clamp01((c - D) / (S * k));
    if (image) image->transform().SetLocalScale(E * defaultUIScale * t);
  } else if (c < D + S) {
    c += dt;
    float t = engine::Mathf::Clamp01((c - D - S * k) / (S - S * k));
    if (image) image->transform().SetLocalScale(E * defaultUIScale + (defaultUIScale - E * defaultUIScale) * t);
    // The counter leaves this branch as soon as the test holds, so the caption hop and the reward
    // start once per result.
    if (c >= D + S) OnResultSettled();
  } else if (c < D + S + R) {
    c += dt;
  } else {
    if (image) {
      image->gameObject().SetActive(false);
      // Back to its authored size for the next result.
      image->transform().SetLocalScale(defaultUIScale);
    }
    isShowResultUI_ = false;
    // Ready for the next result, since SetResultImage does not reset the counter.
    c = 0;
  }
}

void UIHandler::UpdateAimingLine() {
  GameManager* gm = GM();
  LevelManager* levels = gm ? gm->LevelManager() : nullptr;
  PlayerControlBase* control = levels ? levels->PlayerControl() : nullptr;
  // When the control draws no line, the renderer is left untouched instead of being cleared.
  if (!control || !control->drawLine() || !_lineRenderer) return;
  PlayerMain* player = gm->playerMain.Get();
  InputProvider* input = gm->inputProvider();
  bool holding = gm->gameState() == State::Playing && input && input->inputType() == InputProvider::InputType::MouseHold;
  if (holding && player && player->spineRigidbody) {
    _lineRenderer->SetPositionCount(2);
    _lineRenderer->SetPosition(0, player->spineRigidbody->position());
    _lineRenderer->SetPosition(1, input->worldInputPosition());
  } else {
    // No points means no line, so it disappears when the hold or the play ends.
    _lineRenderer->SetPositionCount(0);
  }
}

Vector3 UIHandler::ThirdUpperBodyScreenPosition() const {
  GameManager* gm = GM();
  PlayerMain* player = gm ? gm->playerMain.Get() : nullptr;
  engine::Camera* camera = engine::Camera::main();
  // Index 2 needs at least three bodies. Zero is the fallback for a missing player, camera or
  // body, and callers cannot tell it from a real position at the screen's origin.
  if (!player || !camera || player->UpperRigidbodies().size() < 3 || !player->UpperRigidbodies()[2]) return Vector3(0.0f);
  return camera->WorldToScreenPoint(player->UpperRigidbodies()[2]->position());
}

// Places the arrow at the player's upper body, turns it along the shot and then moves it outwards.
// Outside play it is hidden; if the player's bodies are missing during play, it stays as it was.
void UIHandler::SetArrow() {
  GameManager* gm = GM();
  engine::Transform* arrow = ArrowTransform.Get();
  if (!arrow) return;
  if (!gm || gm->gameState() != State::Playing) {
    arrow->gameObject().SetActive(false);
    return;
  }
  PlayerMain* player = gm->playerMain.Get();
  if (!player || player->UpperRigidbodies().size() < 3 || !player->UpperRigidbodies()[2]) return;
  arrow->gameObject().SetActive(true);
  // The shot leaves opposite the spine's right axis. The head is turned to
  // face the camera whenever the character is not waiting, so its axis would
  // point the arrow straight up whatever the aim.
  engine::Transform& body =
      player->spineRigidbody ? player->spineRigidbody->transform() : player->UpperRigidbodies()[2]->transform();
  Vector3 screen = ThirdUpperBodyScreenPosition();
  arrow->SetPosition(screen);
  arrow->SetRight(-body.right());
  Vector3 p = arrow->position();
  // Setting the direction comes after the first placement, and depth is then dropped so that the
  // arrow lies in the plane of the screen.
  arrow->SetPosition({p.x, p.y, 0});
  engine::Quaternion q = arrow->rotation();
  q.y = 0;
  // Removing a component leaves a quaternion that may not have unit length, so it is normalized
  // before use.
  arrow->SetRotation(glm::normalize(q));
  // The offset comes last because it follows the arrow's final right axis; the arrow then starts
  // 50 units away from the body.
  arrow->SetPosition(arrow->position() + arrow->right() * 50.0f);
}

void UIHandler::UnSetArrow() {
  if (ArrowTransform) ArrowTransform->gameObject().SetActive(false);
}

// Takes a free label from the pool, gives it the current word and colour and plays a
// grow-and-shrink with a swing. Words advance by one per call and stay on the last one until
// ResetAll starts them over.
void UIHandler::SetComboText() {
  GameManager* gm = GM();
  if (!gm || gm->AbTests().Combo < 23) return;
  Vector3 screen = ThirdUpperBodyScreenPosition();
  float sx = engine::Random::Range(-randomPositionRange, randomPositionRange);
  float sy = engine::Random::Range(-randomPositionRange, randomPositionRange);
  engine::Text* label = nullptr;
  for (auto& ref : comboTexts) {
    if (ref && !ref->gameObject().activeSelf()) {
      label = ref.Get();
      break;
    }
  }
  if (!label) {
    Log::Error("text is null");
    return;
  }
  if (comboWords.empty()) return;
  // Keeps the index inside the word list, which may be shorter than the pool: with 5 words an
  // index of 7 becomes 4.
  if (comboTextIndex_ >= static_cast<int>(comboWords.size())) comboTextIndex_ = static_cast<int>(comboWords.size()) - 1;
  auto i = static_cast<std::size_t>(comboTextIndex_);
  label->text = comboWords[i];
  // Colours may be fewer than words; a label without one keeps the colour of its previous use.
  if (i < colors.size()) label->color = colors[i];
  engine::Transform& t = label->transform();
  t.SetPosition(screen + adjustComboTextPosition + Vector3(sx, sy, 0));
  t.SetLocalScale(Vector3(0.0f));
  label->gameObject().SetActive(true);
  engine::Ref<engine::GameObject> labelObject(label->gameObject());
  engine::Tween::Sequence()
      .Append(engine::Tween::Scale(t, ScaleAmount, ScaleDuration))
      .Append(engine::Tween::Scale(t, 0.0f, ScaleDuration * 0.5f))
      .AppendCallback([labelObject] {
        // Hiding the label returns it to the pool. The reference is tested because the label may
        // be gone by the time the sequence ends.
        if (labelObject) labelObject->SetActive(false);
      })
      .SetTarget(t);
  engine::Quaternion saved = t.localRotation();
  // Fits the swings into the time the label is visible: 0.4 * 1.5 = 0.6 seconds at 0.1 each gives
  // 6. A duration of 0 gives 0 swings and avoids dividing by zero.
  int swings = rotateDuration > 0 ? static_cast<int>((ScaleDuration * 1.5f) / rotateDuration) : 0;
  engine::Ref<engine::Transform> labelTransform(t);
  engine::Tween::LocalRotate(t, Vector3(0, 0, -saved.z), rotateDuration)
      .SetEase(engine::Ease::Linear)
      .SetLoops(swings, engine::LoopType::Yoyo)
      .OnComplete([labelTransform, saved] {
        if (labelTransform) labelTransform->SetLocalRotation(saved);
      });
  int last = static_cast<int>(comboTexts.size()) - 1;
  // The pool size limits the index here, and the inner max keeps it from going negative when the
  // pool is empty.
  comboTextIndex_ = std::min(comboTextIndex_ + 1, std::max(last, 0));
}

// Its caller has already tested the manager. Text and visibility are written only when they
// differ, although this is called repeatedly.
void UIHandler::UpdateHeader() {
  GameManager* gm = GM();
  LevelManager* levels = gm->LevelManager();
  if (levelText && levels) {
    // The index counts from 0, so index 11 reads LEVEL 12.
    std::string text = "LEVEL " + std::to_string(levels->shownLevelIndex() + 1);
    if (levelText->text != text) levelText->text = text;
  }
  // Restarting makes sense only while there is a level to restart.
  if (levels && levels->resetButton) {
    bool shown = gm->gameState() == State::Playing && !levels->isLoadingLevel();
    if (levels->resetButton->gameObject().activeSelf() != shown) levels->resetButton->gameObject().SetActive(shown);
  }
}

void UIHandler::PlayOnResult() {
  switch (seenState_) {
    case State::Complete: Play(clearSound); break;
    case State::GameOver: Play(failedSound); break;
    default: break;
  }
}

void UIHandler::OnResultSettled() {
  engine::Image* image = (isClear ? clearImage : failedImage).Get();
  if (!image) return;
  // The caption hops once the image has its size: the result lands.
  if (image->transform().childCount() > 0) {
    engine::Transform& caption = image->transform().GetChild(0);
    Vector3 rest = caption.localPosition();
    // Clears tweens already running on the caption, so that two hops do not move it at the same
    // time.
    engine::Tween::KillTweens(caption, true);
    engine::Tween::Sequence()
        .Append(engine::Tween::LocalMove(caption, rest + Vector3(0, resultHopHeight, 0), 0.16f).SetEase(engine::Ease::OutQuad))
        .Append(engine::Tween::LocalMove(caption, rest, 0.45f).SetEase(engine::Ease::OutBounce))
        .SetTarget(caption);
  }
  // A failure, or a clear without earnings, ends after the hop: no reward text and no coins.
  if (!isClear || levelEarnedMoney_ <= 0) return;
  if (rewardText) {
    rewardText->text = "+" + std::to_string(levelEarnedMoney_) + " $";
    SetShown(rewardText, true);
  }
  Vector3 from = image->transform().position();
  // One coin per pick-up within the pool's size: 3 pick-ups send 3 coins, 25 send 10 by default.
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires.
  int coins = std::clamp(levelPickUps_, 1, std::max(maxRewardCoins, 1));
  for (int i = 0; i < coins; ++i) {
    Vector3 scatter(engine::Random::Range(-60.0f, 60.0f), engine::Random::Range(-40.0f, 40.0f), 0);
    // Coins leave one after another. With the default 0.08 interval the tenth waits 9 * 0.08 =
    // 0.72 seconds.
    FlyCoin(from + scatter, coinFlightInterval * static_cast<float>(i));
  }
}

// Sends one pooled coin to the money display after a delay. It changes no balance, so skipping a
// coin is harmless.
void UIHandler::FlyCoin(Vector3 from, float delay) {
  if (!moneyTransform) return;
  engine::Image* coin = nullptr;
  for (auto& ref : flyingCoins_) {
    if (ref && !ref->gameObject().activeSelf()) {
      coin = ref.Get();
      break;
    }
  }
  if (!coin) return;  // a screen full of coins already says it
  engine::Transform& t = coin->transform();
  t.SetPosition({from.x, from.y, 0});
  t.SetLocalScale(Vector3(0.0f));
  // Activated before the delay has passed, which reserves the coin so the next call cannot take
  // it. Its zero scale keeps it unseen until then.
  coin->gameObject().SetActive(true);
  engine::Ref<engine::GameObject> coinObject(coin->gameObject());
  engine::Ref<UIHandler> self(this);
  // The target is read once at the start, so a coin in flight does not follow a display that
  // moves.
  Vector3 to = moneyTransform->position();
  engine::Tween::Sequence()
      .AppendInterval(delay)
      .Append(engine::Tween::Scale(t, 1.0f, 0.12f).SetEase(engine::Ease::OutBack))
      .Append(engine::Tween::Move(t, {to.x, to.y, 0}, coinFlightDuration).SetEase(engine::Ease::InCubic))
      .AppendCallback([coinObject, self] {
        if (coinObject) coinObject->SetActive(false);
        if (!self) return;
        Play(self->coinSound);
        if (engine::Transform* money = self->moneyTransform.Get()) {
          // Coins can land closer together than the 0.2 second pulse lasts, so the previous pulse
          // is stopped first. Starting from the stored rest scale and not the current one keeps
          // repeated landings from enlarging the display step by step.
          engine::Tween::KillTweens(*money);
          money->SetLocalScale(self->moneyRestScale_ * 1.25f);
          engine::Tween::Scale(*money, self->moneyRestScale_, 0.2f).SetEase(engine::Ease::OutQuad).SetTarget(*money);
        }
      })
      .SetTarget(t);
}

int UIHandler::flyingCoinCount() const {
  int n = 0;
  // Each active coin adds 1, including those still waiting out their delay at zero scale.
  for (auto& ref : flyingCoins_) n += ref && ref->gameObject().activeSelf();
  return n;
}

engine::Button* UIHandler::FartForceButton() const { return fartForceButton.Get(); }
engine::Button* UIHandler::FartIntervalButton() const { return fartIntervalButton.Get(); }
engine::Button* UIHandler::FartRangeButton() const { return fartRangeButton.Get(); }

}  // namespace game
