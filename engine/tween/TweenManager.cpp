/*
 * Advances tweens and sequences through time and settles when their callbacks run and when their
 * memory goes. Update turns frame time into an elapsed time per top-level tween and hands it to
 * Goto, which splits into TweenerGoto, where a plugin writes one value, and SequenceGoto, where
 * MovePlayhead walks a timeline and comes back through GotoNested for the children. A callback on
 * the way may kill the tween, so these functions return false once it is dead and the caller must
 * stop using it. Kill only marks a tween and queues its slot; Flush frees it when the outermost
 * Busy ends.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/tween/TweenCore.h"

namespace engine::tween_detail {

TweenManager& TweenManager::Get() { return Services::Current().Get<TweenManager>(); }

// Reuses a freed slot before growing the table. The slot keeps its generation from one occupant to
// the next, so an id held for the previous tween does not resolve to the new one.
TweenCore& TweenManager::Create(bool sequence) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  // This reference lasts only until slots_ grows, but the core sits on the heap, so the returned
  // reference outlives later calls to Create.
  Slot& slot = slots_[index];
  slot.core = std::make_unique<TweenCore>();
  TweenCore& core = *slot.core;
  core.index = index;
  core.generation = slot.generation;
  core.isSequence = sequence;
  // A sequence's ease bends its whole timeline on top of the children's own eases, so it starts
  // out linear.
  core.ease = sequence ? Ease::Linear : Tween::defaultEase();
  active_.push_back(index);
  return core;
}

// Tweens adopted by a sequence stay in active_ until the next Flush with work to do, hence the
// parent check. A caller that kills tweens while walking the result needs a Busy of its own, or a
// killed entry is freed as soon as Kill returns.
std::vector<TweenCore*> TweenManager::TopLevel() const {
  std::vector<TweenCore*> out;
  for (std::uint32_t index : active_) {
    TweenCore* core = slots_[index].core.get();
    if (core && !core->killed && !core->parent) out.push_back(core);
  }
  return out;
}

// Counts nested tweens too, unlike TopLevel, because it walks the slots and not the active list.
int TweenManager::LiveCount() const {
  int count = 0;
  for (const Slot& slot : slots_) count += slot.core && !slot.core->killed ? 1 : 0;
  return count;
}

void TweenManager::Flush() {
  if (pendingFree_.empty()) return;
  // The active list is cleaned before any slot is handed out again, so it
  // never names a slot's next occupant.
  std::erase_if(active_, [this](std::uint32_t index) {
    const TweenCore* core = slots_[index].core.get();
    return !core || core->killed || core->parent;
  });
  for (std::uint32_t index : pendingFree_) {
    slots_[index].core.reset();
    free_.push_back(index);
  }
  pendingFree_.clear();
}

// The killed flag is set before children and callbacks run, so a Kill made from inside OnKill
// returns at once. Children go with the same `quiet`, and their OnKill comes before the parent's.
// The local Busy keeps the tween's memory alive until its own callback has returned.
void TweenManager::Kill(TweenCore& tween, bool quiet) {
  if (tween.killed) return;
  Busy busy;
  tween.killed = true;
  Slot& slot = slots_[tween.index];
  // Ids handed out earlier stop resolving from here on. Generation 0 marks a callback item and
  // never resolves, so the counter wraps from 4294967295 to 1.
  if (++slot.generation == 0) slot.generation = 1;
  pendingFree_.push_back(tween.index);
  for (const SequenceItem& item : tween.items) {
    if (item.isCallback()) continue;
    if (TweenCore* child = Resolve(item.index, item.generation)) Kill(*child, quiet);
  }
  if (!quiet) Fire(tween, tween.onKill, "tween OnKill");
}

// A tween that was never given a target cannot lose one, so it is not reported as gone.
bool TargetGone(const TweenCore& tween) { return tween.hasTarget && !tween.target.Get(); }

void Fire(TweenCore& tween, const std::function<void()>& callback, const char* what) {
  if (!callback) return;
  // A callback may replace or clear its own slot; run a copy.
  std::function<void()> run = callback;
  Guarded(tween.target.Get(), what, run);
}

namespace {

float Eased(const TweenCore& t, float f) {
  // A custom curve is not called at the ends: the plugin must receive exactly 0 and 1 there to
  // land on its start and end values. If the curve fails in between, the raw progress is used,
  // which makes that step linear.
  if (t.customEase) {
    if (f <= 0.0f) return 0.0f;
    if (f >= 1.0f) return 1.0f;
    float v = 0.0f;
    if (!Guarded(t.target.Get(), "tween ease", [&] { v = t.customEase(f); })) return f;
    return v;
  }
  return EaseValue(t.ease, f, t.overshoot, t.period);
}

// A zero-length tween has nothing to repeat, and endless repeats of nothing
// would never let a frame end.
void NormaliseZeroLength(TweenCore& t) {
  if (t.duration <= 0.0f) {
    t.duration = 0.0f;
    t.loops = 1;
  }
}

bool Startup(TweenCore& t) {
  // The flag goes up before the plugin runs, so start values are read once, even across rewinds.
  if (t.startedUp) return true;
  t.startedUp = true;
  if (t.isSequence) {
    // MovePlayhead stops scanning at the first item past its stop, which needs this order. The
    // sort is stable so that items sharing a start time keep the order they were added in.
    std::stable_sort(t.items.begin(), t.items.end(),
                     [](const SequenceItem& a, const SequenceItem& b) { return a.start < b.start; });
    NormaliseZeroLength(t);
    return true;
  }
  NormaliseZeroLength(t);
  if (!t.plugin) return true;
  try {
    t.plugin->Startup(t.relative);
    return true;
  } catch (const MissingReferenceError&) {
    // What it animates is gone: the quiet end a destroyed target gets.
  } catch (...) {
    ReportCurrentException(t.target.Get(), "tween start");
  }
  TweenManager::Get().Kill(t, true);
  return false;
}

// Returns false after quietly killing the tween when the plugin throws; a missing reference is not
// reported, other exceptions are. A tween without a plugin still runs its time and callbacks.
bool ApplyPlugin(TweenCore& t, float eased, int incrementalRuns) {
  if (!t.plugin) return true;
  try {
    t.plugin->Apply(eased, incrementalRuns);
    return true;
  } catch (const MissingReferenceError&) {
  } catch (...) {
    ReportCurrentException(t.target.Get(), "tween update");
  }
  TweenManager::Get().Kill(t, true);
  return false;
}

// Progress within run `loop` at `position` seconds into it, before easing.
float RunProgress(const TweenCore& t, double position, int loop) {
  // With a 2 s Yoyo tween, 0.5 s into run 1 gives 0.25, which is flipped to 0.75; even runs are
  // not flipped. A zero-length run counts as finished.
  float f = t.duration > 0.0f ? static_cast<float>(position / t.duration) : 1.0f;
  if (t.loopType == LoopType::Yoyo && (loop & 1)) f = 1.0f - f;
  return f;
}

// Startup has to come first, since it may change the duration and loops that total() reads. For 2
// s and 3 loops, 5 s gives 2 completed runs and 1 s into run 2.
bool TweenerGoto(TweenCore& t, double elapsed, bool callbacks) {
  if (!Startup(t)) return false;
  const double total = t.total();
  elapsed = std::clamp(elapsed, 0.0, total);
  const int before = t.completedLoops;
  int loop, completed;
  double position;
  if (elapsed >= total) {
    // The very end belongs to the last run. At 6 s of 3 runs of 2 s, plain division would give run
    // 3 at position 0 and show the start value again; this gives run 2 at 2 s.
    completed = t.loops;
    loop = t.loops - 1;
    position = t.duration;
  } else {
    completed = static_cast<int>(std::floor(elapsed / t.duration));
    loop = completed;
    position = elapsed - static_cast<double>(completed) * t.duration;
  }
  t.elapsed = elapsed;
  t.completedLoops = completed;
  const bool reachedEnd = elapsed >= total;
  // Moving back from the end lets OnComplete fire again on the next arrival.
  if (!reachedEnd) t.complete = false;

  if (callbacks && !t.started) {
    t.started = true;
    Fire(t, t.onStart, "tween OnStart");
    if (t.killed) return false;
  }
  // Counts runs already added, not runs completed: at the end of 3 incremental runs this is 2,
  // with progress 1 supplying the third.
  const int runs = t.loopType == LoopType::Incremental ? loop : 0;
  if (!ApplyPlugin(t, Eased(t, RunProgress(t, position, loop)), runs)) return false;
  if (!callbacks) {
    t.complete = reachedEnd;
    return true;
  }
  Fire(t, t.onUpdate, "tween OnUpdate");
  // A jump over several runs reports each of them: going from 1 completed run to 3 fires twice.
  // Moving backwards fires none.
  for (int k = before; k < completed && !t.killed; ++k) Fire(t, t.onStepComplete, "tween OnStepComplete");
  if (t.killed) return false;
  if (reachedEnd && !t.complete) {
    t.complete = true;
    Fire(t, t.onComplete, "tween OnComplete");
  }
  return !t.killed;
}

// The timeline position for `position` seconds into run `loop`.
double LocalTime(const TweenCore& s, double position, int loop) {
  // On a 4 s Yoyo timeline with a linear ease, 1 s into run 1 is position 3. An overshooting ease
  // can give a position outside the timeline.
  return static_cast<double>(Eased(s, RunProgress(s, position, loop))) * s.duration;
}

// Moves a sequence's playhead to `to`, bringing along every tween and
// callback it passes in timeline order, even when one step jumps across many:
// the move is cut at each callback and at each end (going back: each start)
// of a tween, so a callback at 0.25 s runs before a tween ending at 0.5 s
// reports its completion.
bool MovePlayhead(TweenCore& s, double to, bool callbacks) {
  TweenManager& manager = TweenManager::Get();
  const double from = s.playhead;
  // On a fresh timeline nothing at the starting position has played yet, so items exactly at
  // `from` count as passed this once.
  const bool fresh = s.playheadFresh;
  auto childOf = [&](const SequenceItem& item) -> TweenCore* {
    return item.isCallback() ? nullptr : manager.Resolve(item.index, item.generation);
  };
  std::vector<double> stops;
  if (to > from || (to == from && fresh)) {
    s.playheadFresh = false;
    for (const SequenceItem& item : s.items) {
      if (item.isCallback()) {
        // Callbacks fire over the range after `from` up to and including `to`. Moving 0 to 0.25
        // and then 0.25 to 0.5 runs a callback at 0.25 in the first move only.
        if ((item.start > from || (fresh && item.start >= from)) && item.start <= to) stops.push_back(item.start);
      } else if (TweenCore* child = childOf(item)) {
        const double end = item.start + child->span();
        if (end > from && end < to) stops.push_back(end);
      }
    }
    stops.push_back(to);
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    double prev = from;
    for (double stop : stops) {
      // Tweens already under way catch up to the stop...
      for (const SequenceItem& item : s.items) {
        if (s.killed) return false;
        if (item.start >= stop) break;
        TweenCore* child = childOf(item);
        // A child that finished before this piece of the move is left alone, so it does not write
        // its end value over a later tween of the same property.
        if (!child || (child->complete && item.start + child->span() <= prev)) continue;
        GotoNested(*child, stop - item.start, callbacks);
      }
      // ...then what sits exactly at it, in the order it was added.
      for (const SequenceItem& item : s.items) {
        if (s.killed) return false;
        if (item.start > stop) break;
        if (item.start < stop) continue;
        if (item.isCallback()) {
          bool passed = item.start > from || (fresh && item.start >= from);
          if (passed && callbacks) Fire(s, item.callback, "sequence callback");
        } else if (TweenCore* child = childOf(item)) {
          // Placing a child at its own time 0 starts it here unless it has a delay; a zero-length
          // child without one also completes here.
          GotoNested(*child, 0.0, callbacks);
        }
      }
      prev = stop;
    }
  } else if (to < from) {
    for (const SequenceItem& item : s.items) {
      if (item.isCallback()) {
        // The mirror of the forward range: `to` is included and `from` is not. A callback at the
        // point where a Yoyo sequence turns therefore runs once, not once per direction.
        if (item.start < from && item.start >= to) stops.push_back(item.start);
      } else if (item.start > to && item.start < from) {
        stops.push_back(item.start);
      }
    }
    stops.push_back(to);
    std::sort(stops.begin(), stops.end(), std::greater<>());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    double prev = from;
    for (double stop : stops) {
      // Later items are undone first, so where two tweens drive one property the earlier one has
      // the last word.
      for (std::size_t i = s.items.size(); i-- > 0;) {
        if (s.killed) return false;
        const SequenceItem& item = s.items[i];
        TweenCore* child = childOf(item);
        if (!child || !child->startedUp) continue;
        // Skips children that begin at or after the previous stop, already wound back, and those
        // that end at or before this one, which the move does not reach.
        if (item.start >= prev || item.start + child->span() <= stop) continue;
        GotoNested(*child, std::max(0.0, stop - item.start), callbacks);
      }
      for (std::size_t i = s.items.size(); i-- > 0;) {
        if (s.killed) return false;
        const SequenceItem& item = s.items[i];
        if (item.isCallback() && item.start == stop && callbacks) Fire(s, item.callback, "sequence callback");
      }
      prev = stop;
    }
  }
  if (s.killed) return false;
  s.playhead = to;
  return true;
}

// Every tween on the timeline back to its start values, last first, quietly.
void RewindTimeline(TweenCore& s) {
  TweenManager& manager = TweenManager::Get();
  for (std::size_t i = s.items.size(); i-- > 0;) {
    SequenceItem& item = s.items[i];
    if (item.isCallback()) continue;
    TweenCore* child = manager.Resolve(item.index, item.generation);
    // A child that never started has changed nothing, and winding it back would make it read its
    // start values too early.
    if (!child || !child->startedUp) continue;
    if (child->isSequence) {
      RewindTimeline(*child);
    } else {
      TweenerGoto(*child, 0.0, false);
    }
    // Needed even after TweenerGoto: a zero-length child counts as complete at time 0 and would
    // otherwise stay so. `startedUp` and `started` are kept, so start values are not read again
    // and OnStart does not repeat.
    child->elapsed = 0;
    child->completedLoops = 0;
    child->complete = false;
  }
  s.playhead = 0;
  s.playheadFresh = true;
}

bool SequenceGoto(TweenCore& s, double elapsed, bool callbacks) {
  Startup(s);
  const double total = s.total();
  elapsed = std::clamp(elapsed, 0.0, total);
  if (elapsed < s.elapsed) {
    // Backwards across runs: wind back to the start, then play forward in silence.
    RewindTimeline(s);
    s.elapsed = 0;
    s.completedLoops = 0;
    s.complete = false;
    callbacks = false;
  }
  if (callbacks && !s.started) {
    s.started = true;
    Fire(s, s.onStart, "tween OnStart");
    if (s.killed) return false;
  }
  const double d = s.duration;
  int runsEnded = 0;
  bool ended = false;
  // Each pass plays at most one run. With 2 s runs, going from 1.5 to 4.5 s has the targets 2, 4
  // and 4.5, and leaves 2 completed runs.
  for (;;) {
    const int loop = s.completedLoops;
    const double loopStart = d * loop;
    const double loopEnd = loopStart + d;
    const double target = std::min(elapsed, loopEnd);
    if (!MovePlayhead(s, LocalTime(s, target - loopStart, loop), callbacks)) return false;
    s.elapsed = target;
    if (target < loopEnd) break;
    s.completedLoops += 1;
    runsEnded += 1;
    if (s.loops >= 0 && s.completedLoops >= s.loops) {
      ended = !s.complete;
      s.complete = true;
      break;
    }
    // Back-and-forth runs play the timeline backwards from where it is;
    // the others start it over.
    if (s.loopType != LoopType::Yoyo) RewindTimeline(s);
    if (target >= elapsed) break;
  }
  if (!callbacks) return true;
  Fire(s, s.onUpdate, "tween OnUpdate");
  for (int k = 0; k < runsEnded && !s.killed; ++k) Fire(s, s.onStepComplete, "tween OnStepComplete");
  if (ended && !s.killed) Fire(s, s.onComplete, "tween OnComplete");
  return !s.killed;
}

}  // namespace

// The Busy keeps the tween readable while its callbacks run, even if one kills it. After false, a
// caller without a Busy of its own must not touch the tween.
bool Goto(TweenCore& tween, double elapsed, bool callbacks) {
  TweenManager::Busy busy;
  if (tween.killed) return false;
  if (TargetGone(tween)) {
    TweenManager::Get().Kill(tween, true);
    return false;
  }
  return tween.isSequence ? SequenceGoto(tween, elapsed, callbacks) : TweenerGoto(tween, elapsed, callbacks);
}

bool GotoNested(TweenCore& tween, double time, bool callbacks) {
  // With a delay of 0.5, parent time 0.2 gives -0.3: a child that has not started is left alone,
  // one that has is put back to its start silently.
  double elapsed = time - tween.delay;
  if (elapsed < 0.0) {
    if (!tween.startedUp) return true;
    elapsed = 0.0;
    callbacks = false;
  }
  return Goto(tween, elapsed, callbacks);
}

void TweenManager::Update(UpdateType slot, float deltaTime, float unscaledDeltaTime) {
  // Holding this stops Flush from shrinking active_ during the loop, so the indexes stay valid.
  // Callbacks may still append to active_ or grow slots_, which is why the loop uses indexes and
  // the core pointer.
  Busy busy;
  // Tweens made during this pass wait for the next one.
  const std::size_t count = active_.size();
  for (std::size_t i = 0; i < count; ++i) {
    TweenCore* t = slots_[active_[i]].core.get();
    if (!t || t->killed || t->parent || t->updateType != slot) continue;
    if (TargetGone(*t)) {
      Kill(*t, true);
      continue;
    }
    if (!t->playing || t->complete) continue;
    double step = t->independent ? unscaledDeltaTime : deltaTime;
    if (t->delayElapsed < t->delay) {
      t->delayElapsed += static_cast<float>(step);
      if (t->delayElapsed < t->delay) continue;
      // Time left over from the delay is played in the same frame: delay 0.5, 0.4 already waited
      // and a step of 0.3 leave 0.2 to play.
      step = t->delayElapsed - t->delay;
      t->delayElapsed = t->delay;
    }
    if (!Goto(*t, t->elapsed + step, true)) continue;
    if (t->complete && t->autoKill) Kill(*t, false);
  }
}

void TweenManager::Complete(TweenCore& t) {
  Busy busy;
  if (t.killed || t.complete) return;
  if (TargetGone(t)) {
    Kill(t, true);
    return;
  }
  // An endless tween completes at the end of the run it is in.
  if (t.loops < 0) t.loops = t.completedLoops + 1;
  // Completing skips whatever delay is left.
  t.delayElapsed = t.delay;
  // total() is finite by now: an endless tween with 2 completed runs of 1.5 s was given 3 loops
  // and goes to 4.5 s.
  if (!Goto(t, t.total(), true)) return;
  if (t.autoKill) Kill(t, false);
}

void TweenManager::Rewind(TweenCore& t, bool includeDelay) {
  Busy busy;
  if (t.killed) return;
  if (t.startedUp && !TargetGone(t)) {
    if (t.isSequence) {
      RewindTimeline(t);
    } else {
      TweenerGoto(t, 0.0, false);
    }
  }
  // Applying the start value can fail and kill the tween.
  if (t.killed) return;
  t.elapsed = 0;
  t.completedLoops = 0;
  t.complete = false;
  // A rewound tween stays paused until something sets it playing again.
  t.playing = false;
  if (includeDelay) t.delayElapsed = 0;
}

}  // namespace engine::tween_detail
