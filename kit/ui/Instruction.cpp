#include "kit/ui/Instruction.h"

#include <cmath>

#include "engine/core/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace Vexlo::HyperCasual {

REGISTER_COMPONENT(Instruction)

bool Instruction::Visible() const {
  auto* object = root.Get();
  return object && object->activeInHierarchy();
}

void Instruction::Show() {
  root->SetActive(true);
  time = 0;
  ManualUpdate(0);
}

void Instruction::Hide() { root->SetActive(false); }

void Instruction::ManualUpdate(float deltaTime) {
  if (!Visible()) return;
  time += deltaTime;
  // A glide of no length would divide by zero: the finger then rests at the start.
  float f = moveDuration > 0 ? time / moveDuration - std::floor(time / moveDuration) : 0;
  float r = 1 - f;
  engine::Image& finger = *fingerImage;
  finger.rectTransform().SetAnchoredPosition(start + (end - start) * (1 - r * r));
  finger.color.a = r * r;
}

}  // namespace Vexlo::HyperCasual
