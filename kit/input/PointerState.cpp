/*
 * Keeps one record per pointer id with its present, previous and press positions, and sums
 * movement over the pointers held down. OnDown and OnUp set the pressed state, while
 * UpdatePositions copies positions from FullScreenInputHandler; each call shifts present to
 * previous, so a second call in one frame would lose that frame's movement. The queries skip
 * released pointers, except GetPointers, which lists them too.
 */
#include "kit/input/PointerState.h"

#include <algorithm>

#include "kit/input/FullScreenInputHandler.h"

namespace Vexlo {

using engine::Vector2;

namespace {
Vector2 Normalize(Vector2 p) { return FullScreenInputHandler::NormalizePointer(p); }
}  // namespace

Vector2 PointerState::Pointer::NormalizedScreenPosition() const { return Normalize(screenPosition_); }
Vector2 PointerState::Pointer::PrevNormalizedScreenPosition() const { return Normalize(prevScreenPosition_); }
Vector2 PointerState::Pointer::DownNormalizedScreenPosition() const { return Normalize(downScreenPosition_); }
Vector2 PointerState::Pointer::NormalizedScreenPositionDelta() const {
  return NormalizedScreenPosition() - PrevNormalizedScreenPosition();
}
Vector2 PointerState::Pointer::DownNormalizedScreenPositionDelta() const {
  return NormalizedScreenPosition() - DownNormalizedScreenPosition();
}

PointerState::PointerState() : PointerState(nullptr) {}

PointerState::PointerState(Clock now) : now_(std::move(now)) {
  if (!now_) now_ = [] { return std::chrono::system_clock::now(); };
}

// Creates the record on first use, so an unknown id needs no check, even in OnUp.
PointerState::Pointer& PointerState::Get(int pointerId) {
  for (Pointer& p : pointers_) {
    if (p.id_ == pointerId) return p;
  }
  return pointers_.emplace_back(pointerId);
}

void PointerState::OnDown(int pointerId, Vector2 screenPosition) {
  Pointer& p = Get(pointerId);
  p.down_ = true;
  p.downTime_ = now_();
  // All three are set together, so a new press starts with zero deltas and nothing left from an
  // earlier press.
  p.screenPosition_ = p.prevScreenPosition_ = p.downScreenPosition_ = screenPosition;
}

void PointerState::OnUp(int pointerId) { Get(pointerId).down_ = false; }

void PointerState::UpdatePositions(const FullScreenInputHandler& handler) {
  const auto& tracked = handler.GetPointers();
  for (const auto& seen : tracked) {
    Pointer& p = Get(seen.Id);
    p.prevScreenPosition_ = p.screenPosition_;
    p.screenPosition_ = seen.ScreenPosition;
  }
  // A pointer the handler no longer tracks counts as lifted even without an OnUp. The handler
  // forgets pointers only in ManualLateUpdate, so this depends on that call.
  for (Pointer& p : pointers_) {
    if (!p.down_) continue;
    bool stillTracked = std::any_of(tracked.begin(), tracked.end(), [&](const auto& s) { return s.Id == p.id_; });
    if (!stillTracked) p.down_ = false;
  }
}

bool PointerState::AnyDown() const {
  return std::any_of(pointers_.begin(), pointers_.end(), [](const Pointer& p) { return p.down_; });
}

void PointerState::ResetDownPointers() {
  for (Pointer& p : pointers_) {
    if (p.down_) p.ResetDownPointer();
  }
}

std::optional<Vector2> PointerState::NewestNormalizedPointer() const {
  const Pointer* newest = nullptr;
  for (const Pointer& p : pointers_) {
    // Strictly later: of two presses at the same instant the first listed wins.
    if (p.down_ && (!newest || p.downTime_ > newest->downTime_)) newest = &p;
  }
  if (!newest) return std::nullopt;
  return newest->NormalizedScreenPosition();
}

// A sum, not a mean: two fingers each moving 0.1 to the right give 0.2, and opposite moves cancel.
Vector2 PointerState::NormalizedPointerDeltaSum() const {
  Vector2 sum{0, 0};
  for (const Pointer& p : pointers_) {
    if (p.down_) sum += p.NormalizedScreenPositionDelta();
  }
  return sum;
}

Vector2 PointerState::DownNormalizedPointerDeltaSum() const {
  Vector2 sum{0, 0};
  for (const Pointer& p : pointers_) {
    if (p.down_) sum += p.DownNormalizedScreenPositionDelta();
  }
  return sum;
}

// In screen pixels, unlike the two sums above, so the result depends on the resolution.
Vector2 PointerState::DownPointerDeltaSum() const {
  Vector2 sum{0, 0};
  for (const Pointer& p : pointers_) {
    if (p.down_) sum += p.DownScreenPositionDelta();
  }
  return sum;
}

// The entries point at the records themselves, not at copies, so resetting one through the
// interface changes this state.
std::vector<IPointer*> PointerState::GetPointers() {
  std::vector<IPointer*> out;
  out.reserve(pointers_.size());
  for (Pointer& p : pointers_) out.push_back(&p);
  return out;
}

}  // namespace Vexlo
