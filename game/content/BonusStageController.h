#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

/// One HUD layout of the hamburger counter.
struct HamburgerUIInfo {
  int version = 0;
  engine::Ref<engine::GameObject> UIsParent;
  engine::Ref<engine::GameObject> Panel;
  std::vector<engine::Ref<engine::Image>> hamburgerImages;
  std::vector<engine::Ref<engine::Image>> hamburgerGrayImages;
  REFLECT(version, UIsParent, Panel, hamburgerImages, hamburgerGrayImages)
};

/// The bonus-stage counter: a row of hamburger icons for the level table in
/// use, filled one by one, announcing "Play Bonus Stage" once enough are counted.
class BonusStageController : public engine::Behaviour {
 public:
  static constexpr int kActiveVersion = 8;

  std::vector<HamburgerUIInfo> hamburgerUIInfos;
  std::vector<std::string> setBonusStageVersions;
  int toBonusHamburgerAmount = 3;
  engine::Ref<engine::Text> bonusStageText;
  float setHambergerTweenDelayAmount = 0.2f;
  REFLECT(hamburgerUIInfos, setBonusStageVersions, toBonusHamburgerAmount, bonusStageText,
          setHambergerTweenDelayAmount)

  // Run-time state.
  std::optional<std::size_t> activeHamburgerUIInfo;
  bool isBonusStageTable = false;
  int gotHamburgerAmount = 0;
  bool isBonusStage = false;
  engine::Vector3 defaultHamburgerImageScale{1, 1, 1};

  void Init();
  void CheckUI();
  void JudgeIsBonusStage();
  engine::Vector3 GetNextHamburgerUIWorldPosition() const;
  void SetHamburgerImage();
  void Update() override;

  HamburgerUIInfo* ActiveInfo();

 private:
  void Announce();
};

/// Marks the HUD object that provides the hamburger counter.
class HamburgerUIProvider : public engine::Component {};

}  // namespace game
