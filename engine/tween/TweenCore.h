#pragma once
// The library's inside: what a tween is and the table that owns them. Only
// the tween module's sources include this.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine::tween_detail {

class PathPlugin;

/// What a tweener animates: it reads its start values once, then applies progress.
class TweenPlugin {
 public:
  virtual ~TweenPlugin() = default;
  /// Reads the start values; with `relative` the end value is an offset from them.
  virtual void Startup(bool relative) = 0;
  /// Progress `t` is eased and may leave [0, 1] for overshooting curves; exactly
  /// 0 and 1 must give the start and end values. `incrementalRuns` is how many
  /// whole runs an incremental loop has already added.
  virtual void Apply(float t, int incrementalRuns) = 0;
  virtual PathPlugin* AsPath() { return nullptr; }
};

struct SequenceItem {
  float start = 0;
  std::uint32_t index = 0, generation = 0;  // the tween; generation 0 for a callback
  std::function<void()> callback;
  bool isCallback() const { return generation == 0; }
};

struct TweenCore {
  bool isSequence = false;
  std::uint32_t index = 0, generation = 0;
  bool killed = false;
  TweenCore* parent = nullptr;  // the sequence that controls it

  bool hasTarget = false;
  Ref<Object> target;
  std::unique_ptr<TweenPlugin> plugin;

  // Settings.
  float duration = 0;  // one run; for a sequence, its timeline's length
  float delay = 0;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  float overshoot = 0, period = 0;
  std::function<float(float)> customEase;
  UpdateType updateType = UpdateType::Normal;
  bool independent = false;
  bool autoKill = true;
  bool relative = false;

  // Play state.
  bool playing = true;
  bool startedUp = false;  // start values read
  bool started = false;    // OnStart delivered
  bool complete = false;
  float delayElapsed = 0;
  double elapsed = 0;  // played since the delay, across runs
  int completedLoops = 0;

  std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

  // Sequences.
  std::vector<SequenceItem> items;
  float lastInsertStart = 0;
  double playhead = 0;        // position on the timeline, after the sequence's ease
  bool playheadFresh = true;  // nothing played since the timeline was (re)wound

  double total() const {
    return loops < 0 ? std::numeric_limits<double>::infinity() : static_cast<double>(duration) * loops;
  }
  /// What it occupies on a parent timeline.
  double span() const { return delay + (loops < 0 ? static_cast<double>(duration) : total()); }
};

/// The table of tweens: slots addressed by generational ids, plus the
/// top-level tweens in the order they were made (which is the order they advance in).
class TweenManager {
 public:
  static TweenManager& Get();

  TweenCore& Create(bool sequence);
  TweenCore* Resolve(std::uint32_t index, std::uint32_t generation) const {
    if (generation == 0 || index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[index];
    if (slot.generation != generation || !slot.core || slot.core->killed) return nullptr;
    return slot.core.get();
  }

  void Update(UpdateType slot, float deltaTime, float unscaledDeltaTime);
  void Kill(TweenCore& tween, bool quiet);
  void Complete(TweenCore& tween);
  void Rewind(TweenCore& tween, bool includeDelay);

  /// Every live top-level tween (a snapshot: safe against tweens made or killed meanwhile).
  std::vector<TweenCore*> TopLevel() const;
  int LiveCount() const;

  /// The curve of tweens that set none.
  Ease defaultEase = Ease::OutQuad;

  /// Kill, complete and the rest may run callbacks that kill or make tweens;
  /// a tween's memory is released only once no such call is running.
  class Busy {
   public:
    Busy() { ++Get().busy_; }
    ~Busy() {
      if (--Get().busy_ == 0) Get().Flush();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
  };

 private:
  struct Slot {
    std::unique_ptr<TweenCore> core;
    std::uint32_t generation = 1;
  };
  void Flush();

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> pendingFree_;
  std::vector<std::uint32_t> active_;
  int busy_ = 0;
};

// Playing, shared by the manager and the handles.
/// Moves a tween to `elapsed` (after its delay), applying its value; false when it was killed on the way.
bool Goto(TweenCore& tween, double elapsed, bool callbacks);
/// A nested tween at `time` on its parent's timeline (its delay included).
bool GotoNested(TweenCore& tween, double time, bool callbacks);
void Fire(TweenCore& tween, const std::function<void()>& callback, const char* what);
bool TargetGone(const TweenCore& tween);

}  // namespace engine::tween_detail
