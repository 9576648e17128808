#pragma once
#include <cstddef>
#include <functional>

#include "engine/core/Engine.h"

namespace Vexlo::HyperCasual {

/// Hands completions from other threads (file I/O) and simulated SDK
/// callbacks to the frame loop, so kit code never runs off the main thread.
class MainThreadDispatcher {
 public:
  /// Any thread. `work` runs on the main thread at the next Drain.
  static void Post(std::function<void()> work);
  /// Main thread. `work` runs at the first Drain once `seconds` of unscaled
  /// time (the engine clock, so headless runs replay exactly) have passed.
  static void PostAfter(double seconds, std::function<void()> work);
  /// Main thread: runs the work that is due, in posting order, each inside the
  /// error boundary. Work posted meanwhile waits for the next Drain, so a
  /// completion that queues more work cannot starve the frame.
  static int Drain();
  static std::size_t PendingCount();
  /// Drops everything still waiting (the engine is going away).
  static void Clear();

  /// Adds the frame hook to the running engine unless it is there. Adding a
  /// system reorders the engine's system list, so this must not be called
  /// from inside an engine system's own hook.
  static void EnsureInstalled();
};

/// Drains the dispatcher at the start of every frame, where platform
/// callbacks arrive, before any component runs.
class MainThreadDispatcherSystem : public engine::EngineSystem {
 public:
  const char* systemName() const override { return "MainThreadDispatcher"; }
  int order() const override { return -1000; }
  void OnFrameStart() override { MainThreadDispatcher::Drain(); }
  void OnShutdown() override { MainThreadDispatcher::Clear(); }
};

}  // namespace Vexlo::HyperCasual
