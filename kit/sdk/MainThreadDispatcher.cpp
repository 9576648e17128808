/*
 * Queues closures under a mutex and runs them on the frame loop. Post and PostAfter add entries
 * with a due time, and Drain takes out those that are due and runs them. EnsureInstalled hooks the
 * draining system into the engine; until it is there, posted work waits for a manual Drain.
 */
#include "kit/sdk/MainThreadDispatcher.h"

#include <limits>
#include <mutex>
#include <vector>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/Time.h"

namespace Vexlo::HyperCasual {
namespace {

struct Pending {
  double dueTime;  // engine realtime; -inf for "next drain"
  std::uint64_t sequence;
  std::function<void()> work;
};

struct DispatcherState {
  std::mutex mutex;
  std::vector<Pending> pending;
  std::uint64_t nextSequence = 0;
};

// Never destroyed: I/O threads may still post while the process exits.
DispatcherState& State() {
  static auto* state = new DispatcherState();
  return *state;
}

}  // namespace

void MainThreadDispatcher::Post(std::function<void()> work) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Minus infinity is below any clock reading, so the entry is due at the next Drain.
  s.pending.push_back({-std::numeric_limits<double>::infinity(), s.nextSequence++, std::move(work)});
}

void MainThreadDispatcher::PostAfter(double seconds, std::function<void()> work) {
  // Negative and NaN delays both fail the comparison and count as zero.
  double due = engine::Time::realtimeSinceStartup() + (seconds > 0 ? seconds : 0);
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.pending.push_back({due, s.nextSequence++, std::move(work)});
}

int MainThreadDispatcher::Drain() {
  double now = engine::Time::realtimeSinceStartup();
  std::vector<Pending> due;
  {
    auto& s = State();
    // The lock covers just the split. Work runs after its release, because a closure that posts
    // would otherwise lock the non-recursive mutex twice.
    std::lock_guard lock(s.mutex);
    std::vector<Pending> later;
    for (auto& p : s.pending) (p.dueTime <= now ? due : later).push_back(std::move(p));
    s.pending = std::move(later);
  }
  // The vector keeps posting order, which is what callers observe.
  for (auto& p : due) engine::Guarded(nullptr, "main-thread completion", p.work);
  return static_cast<int>(due.size());
}

std::size_t MainThreadDispatcher::PendingCount() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.pending.size();
}

void MainThreadDispatcher::Clear() {
  std::vector<Pending> dropped;
  {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    dropped.swap(s.pending);
  }
  // Destroyed outside the lock: a closure's destructor may post again.
}

void MainThreadDispatcher::EnsureInstalled() {
  auto* running = engine::Engine::TryInstance();
  if (running && !running->GetSystem<MainThreadDispatcherSystem>()) running->AddSystem<MainThreadDispatcherSystem>();
}

}  // namespace Vexlo::HyperCasual
