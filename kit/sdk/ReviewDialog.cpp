/*
 * Connects the rating dialog's buttons to the review service and mirrors the service's dialog
 * state onto the panel. Bind attaches listeners once; Sync can run each frame.
 */
#include "kit/sdk/ReviewDialog.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "kit/sdk/ReviewSdk.h"

namespace Vexlo::HyperCasual {

REGISTER_COMPONENT(ReviewDialog)

void ReviewDialog::Bind(InAppReviewSdk& sdk) {
  if (bound_) return;
  bound_ = true;
  InAppReviewSdk* s = &sdk;  // an engine system: it outlives the dialog
  for (std::size_t i = 0; i < stars.size(); ++i) {
    if (auto* star = stars[i].Get()) {
      // Index 0 is one star, index 4 is five.
      const int rating = static_cast<int>(i) + 1;
      star->onClick.AddListener([s, rating] { s->UserRate(rating); });
    }
  }
  if (auto* button = notNow.Get()) button->onClick.AddListener([s] { s->UserClose(); });
}

void ReviewDialog::Sync(const InAppReviewSdk& sdk) {
  // SetActive is called just when the state differs.
  if (auto* p = panel.Get(); p && p->activeSelf() != sdk.dialogShown()) p->SetActive(sdk.dialogShown());
}

}  // namespace Vexlo::HyperCasual
