#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "kit/input/IPointer.h"

namespace Vexlo {

class FullScreenInputHandler;

/// Per pointer id: pressed or not, where it is, where it was at the previous
/// update and where it went down; and the questions a touch game asks each
/// frame. Presses and releases come from the owner (the pointer-down and
/// pointer-up events of a full-screen receiver), positions from the
/// full-screen handler once per frame. Main thread only.
class PointerState {
 public:
  using DateTime = IPointer::DateTime;
  /// Where press times come from; the wall clock unless a test says otherwise.
  using Clock = std::function<DateTime()>;

  class Pointer final : public IPointer {
   public:
    explicit Pointer(int id) : id_(id) {}

    engine::Vector2 ScreenPosition() const override { return screenPosition_; }
    engine::Vector2 NormalizedScreenPosition() const override;
    engine::Vector2 PrevScreenPosition() const override { return prevScreenPosition_; }
    engine::Vector2 PrevNormalizedScreenPosition() const override;
    engine::Vector2 DownScreenPosition() const override { return downScreenPosition_; }
    engine::Vector2 DownNormalizedScreenPosition() const override;
    engine::Vector2 ScreenPositionDelta() const override { return screenPosition_ - prevScreenPosition_; }
    engine::Vector2 NormalizedScreenPositionDelta() const override;
    engine::Vector2 DownScreenPositionDelta() const override { return screenPosition_ - downScreenPosition_; }
    engine::Vector2 DownNormalizedScreenPositionDelta() const override;
    bool Down() const override { return down_; }
    int Id() const override { return id_; }
    DateTime DownTime() const override { return downTime_; }
    void ResetDownPointer() override { downScreenPosition_ = screenPosition_; }

   private:
    friend class PointerState;
    int id_;
    engine::Vector2 screenPosition_{0, 0};
    engine::Vector2 prevScreenPosition_{0, 0};
    engine::Vector2 downScreenPosition_{0, 0};
    bool down_ = false;
    DateTime downTime_{};
  };

  PointerState();
  explicit PointerState(Clock now);

  /// The pointer is pressed at `screenPosition`; every delta starts at zero.
  void OnDown(int pointerId, engine::Vector2 screenPosition);
  void OnUp(int pointerId);
  /// Takes this frame's positions from the handler; a pressed pointer the
  /// handler no longer tracks is released (its up event never came).
  void UpdatePositions(const FullScreenInputHandler& handler);

  bool AnyDown() const;
  /// Every pressed pointer is re-anchored where it is now.
  void ResetDownPointers();
  /// The normalised position of the pointer pressed last; none when none is pressed.
  std::optional<engine::Vector2> NewestNormalizedPointer() const;
  /// Movement of the pressed pointers in the last update, normalised.
  engine::Vector2 NormalizedPointerDeltaSum() const;
  /// Movement of the pressed pointers since their anchors, normalised.
  engine::Vector2 DownNormalizedPointerDeltaSum() const;
  /// The same in pixels.
  engine::Vector2 DownPointerDeltaSum() const;
  /// Every pointer ever named, pressed or not, in the order first named. The
  /// views stay valid for the life of this object; do not press, release or
  /// name new pointers while walking the list.
  std::vector<IPointer*> GetPointers();

 private:
  Pointer& Get(int pointerId);

  Clock now_;
  // A deque: pointers are never removed, and references to them must survive new ones.
  std::deque<Pointer> pointers_;
};

}  // namespace Vexlo
