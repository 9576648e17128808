#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "game/framework/GameManager.h"

namespace engine {
class GraphicRaycaster;
class EventSystem;
class Image;
class LineRenderer;
class Text;
class Button;
}  // namespace engine
namespace Vexlo::HyperCasual {
class SoundPlayer;
}

namespace game {

class GoalPointer;
class PlayerControlUI;
class PointerTrail;
class SettingsPanel;

/// The game's HUD: result images, the aiming line and arrow, combo words and,
/// in strengthen mode, money, tap-to-start and the three upgrade buttons.
class UIHandler : public engine::Behaviour {
 public:
  enum class ButtonType { All = 0, Force = 1, Speed = 2, Range = 3 };

  engine::Ref<engine::GraphicRaycaster> uiRaycaster;
  engine::Ref<engine::EventSystem> uiEventSystem;
  engine::Ref<engine::Image> clearImage;
  engine::Ref<engine::Image> failedImage;
  engine::Ref<engine::LineRenderer> _lineRenderer;
  engine::Ref<engine::Transform> ArrowTransform;
  engine::Ref<engine::Text> comboTextOrigin;
  std::vector<std::string> comboWords;
  std::vector<engine::Color> colors;
  engine::Vector3 adjustComboTextPosition{0, 150, 0};
  float ScaleAmount = 1.5f;
  float ScaleDuration = 0.4f;
  float randomPositionRange = 60;
  float rotateDuration = 0.1f;
  engine::Ref<PlayerControlUI> playerControlUI;
  engine::Ref<engine::Transform> tapToStartRect;
  float tapToStartScaleAmount = 0.15f;
  float tapToStartScaleSpeed = 0.4f;
  engine::Ref<engine::Button> fartForceButton, fartIntervalButton, fartRangeButton;
  engine::Ref<engine::Text> fartForceSpendText, fartIntervalSpendText, fartRangeSpendText;
  engine::Ref<engine::Text> fartForceLevel, fartIntervalLevel, fartRangeLevel;
  engine::Ref<engine::Transform> moneyTransform;
  engine::Ref<engine::Text> moneyText;
  engine::Ref<PointerTrail> _pointerTrail;
  /// "LEVEL 12": the level reached, counted from 1.
  engine::Ref<engine::Text> levelText;
  engine::Ref<SettingsPanel> settingsPanel;
  /// A click on any of the HUD's buttons; the clear (confetti pop, jingle) and
  /// the failure; one coin reaching the money display.
  engine::Ref<Vexlo::HyperCasual::SoundPlayer> buttonSound, clearSound, failedSound, coinSound;
  /// Template of the coins that fly to the money display: from the player at a
  /// pick-up, and from the result as the level's reward once it has settled.
  engine::Ref<engine::Image> flyingCoinOrigin;
  float coinFlightDuration = 0.55f;
  float coinFlightInterval = 0.08f;
  int maxRewardCoins = 10;
  /// "+120 $" under the clear while the reward flies.
  engine::Ref<engine::Text> rewardText;
  /// The hop of the result's caption once its image has settled, in canvas units.
  float resultHopHeight = 60;
  /// Covers the game when no level of the table can be played.
  engine::Ref<engine::Transform> loadErrorScreen;
  engine::Ref<GoalPointer> goalPointer;
  REFLECT(uiRaycaster, uiEventSystem, clearImage, failedImage, _lineRenderer, ArrowTransform, comboTextOrigin,
          comboWords, colors, adjustComboTextPosition, ScaleAmount, ScaleDuration, randomPositionRange, rotateDuration,
          playerControlUI, tapToStartRect, tapToStartScaleAmount, tapToStartScaleSpeed, fartForceButton,
          fartIntervalButton, fartRangeButton, fartForceSpendText, fartIntervalSpendText, fartRangeSpendText,
          fartForceLevel, fartIntervalLevel, fartRangeLevel, moneyTransform, moneyText, _pointerTrail, levelText,
          settingsPanel, buttonSound, clearSound, failedSound, coinSound, flyingCoinOrigin, coinFlightDuration,
          coinFlightInterval, maxRewardCoins, rewardText, resultHopHeight, loadErrorScreen, goalPointer)

  void Init();
  void ManualUpdate();
  /// After the frame's routines, which may have put up another level.
  void ManualLateUpdate();
  void SetResultImage(bool isClear, float delayTime, float scalingResultDuration, float resetUIDelayDuration);
  void AddMoney(int money);
  void SetArrow();
  void UnSetArrow();
  void SetComboText();
  void ResetAll();
  /// Hides the result image and the level's reward.
  void PutResultAway();
  void ShowLoadError();
  bool isShowingLoadError() const;

  engine::Button* FartForceButton() const;
  engine::Button* FartIntervalButton() const;
  engine::Button* FartRangeButton() const;
  bool isShowResultUI() const { return isShowResultUI_; }
  int comboTextIndex() const { return comboTextIndex_; }
  /// Decides which upgrade buttons can be pressed.
  void DecideButtons();
  /// Money picked up in the level now playing, and how many pick-ups brought it.
  int levelEarnedMoney() const { return levelEarnedMoney_; }
  int flyingCoinCount() const;
  /// Where the start screen's shop (its buttons and tap-to-start label at rest
  /// size) ends, as a share of the screen's height from the bottom; 0 without a shop.
  float ShopTop() const;

 private:
  enum class Upgrade { Force, Speed, Range };
  bool StrengthenMode() const;
  void SetUpShop();
  void Buy(Upgrade upgrade);
  void ShowShopTexts();
  void UpdateTapToStart();
  void UpdateResultImage();
  void UpdateAimingLine();
  engine::Vector3 ThirdUpperBodyScreenPosition() const;
  void UpdateHeader();
  void PlayOnResult();
  void OnResultSettled();
  void FlyCoin(engine::Vector3 from, float delay);

  engine::Vector3 tapToStartDefaultSize{1, 1, 1};
  float scaleTapToStartTextMultiplier = 1;
  std::vector<engine::Ref<engine::Text>> comboTexts;
  int comboTextIndex_ = 0;
  bool isShowResultUI_ = false;
  /// The level whose end the result shows.
  engine::ObjectId resultLevel_{};
  bool isClear = false;
  float settingResultDelayTime = 1, scalingResultDuration = 1, resetUIDelayDuration = 1;
  float scaleCounter = 0;
  engine::Vector3 defaultUIScale{1, 1, 1};
  float expandAmount = 1.4f;
  float outBackRatio = 0.8f;
  bool isResetAll = false;

  GameManager::GameState seenState_ = GameManager::GameState::ChangeLevel;
  int levelEarnedMoney_ = 0, levelPickUps_ = 0;
  std::vector<engine::Ref<engine::Image>> flyingCoins_;
  engine::Vector3 moneyRestScale_{1, 1, 1};
};

}  // namespace game
