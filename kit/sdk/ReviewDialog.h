#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace engine {
class Button;
}

namespace Vexlo::HyperCasual {

class InAppReviewSdk;

/// The simulated review service's rating dialog (from the template
/// "Vexlo/Prefabs/ReviewDialog"): five stars and "Not now"; any of them
/// closes it and ends the launch step.
class ReviewDialog : public engine::Behaviour {
 public:
  static constexpr const char* kTemplate = "Vexlo/Prefabs/ReviewDialog";

  engine::Ref<engine::GameObject> panel;
  std::vector<engine::Ref<engine::Button>> stars;
  engine::Ref<engine::Button> notNow;
  REFLECT(panel, stars, notNow)

  void Bind(InAppReviewSdk& sdk);
  void Sync(const InAppReviewSdk& sdk);

 private:
  bool bound_ = false;
};

}  // namespace Vexlo::HyperCasual
