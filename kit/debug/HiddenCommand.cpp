/*
 * Watches pointer queries for new presses and compares the latest ones with a code. Raycast passes
 * the position of a starting press to Press, which maps it to a digit by CellDigit, slides it into
 * word and calls onMatch on equality. A held pointer adds no further digits.
 */
#include "kit/debug/HiddenCommand.h"

#include <cmath>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Screen.h"

namespace Vexlo::HyperCasual {

REGISTER_COMPONENT(HiddenCommand)

void HiddenCommand::Awake() { EnsurePrepared(); }

void HiddenCommand::EnsurePrepared() {
  if (password.empty()) password = kUnreachablePassword;
  // The comparison needs equal lengths. As this also runs before each press, a password later
  // changed to another length restarts the window with blanks.
  if (word.size() != password.size()) word.assign(password.size(), ' ');
}

char HiddenCommand::CellDigit(engine::Vector2 p, int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  // On a 1080 x 1920 screen (900, 200) falls in column 2, row 0, giving '3'; x = 1080 gives column
  // 3 and is rejected.
  double column = std::floor(static_cast<double>(p.x) * 3 / width);
  double row = std::floor(static_cast<double>(p.y) * 3 / height);
  if (column < 0 || column > 2 || row < 0 || row > 2) return 0;
  return static_cast<char>('1' + static_cast<int>(column) + 3 * static_cast<int>(row));
}

bool HiddenCommand::Press(engine::Vector2 screenPosition) {
  EnsurePrepared();
  engine::Camera* eye = camera ? camera.Get() : engine::Camera::main();
  int width = eye ? eye->pixelWidth() : engine::Screen::width();
  int height = eye ? eye->pixelHeight() : engine::Screen::height();
  char digit = CellDigit(screenPosition, width, height);
  if (!digit) return false;
  // Dropping the oldest digit lets a code follow wrong presses: for "12", the presses 1, 1, 2
  // match.
  word.erase(0, 1);
  word.push_back(digit);
  if (word != password) return false;
  if (onMatch) engine::Guarded(this, "HiddenCommand.onMatch", [&] { onMatch(); });
  return true;
}

void HiddenCommand::Raycast(engine::PointerEventData& eventData, std::vector<engine::RaycastResult>&) {
  // A press shows as the pointer becoming eligible for a click.
  bool pressed = eventData.eligibleForClick;
  if (!down && pressed) Press(eventData.position);
  down = pressed;
}

}  // namespace Vexlo::HyperCasual
