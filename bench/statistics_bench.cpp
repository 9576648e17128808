// The statistics toolkit's hot paths beside their standard-library counterparts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <queue>
#include <random>
#include <vector>

#include "kit/NotInventedHere/PriorityQueue.h"
#include "kit/statistics/Rand64.h"

namespace {

// The generator is built once outside the loop, so seeding stays out of the time. DoNotOptimize
// keeps the compiler from dropping draws that nobody reads.
void BM_Rand64NextDouble(benchmark::State& state) {
  Vexlo::Statistics::Rand64 random(88172645463325252LL);
  for (auto _ : state) benchmark::DoNotOptimize(random.NextDouble());
}
BENCHMARK(BM_Rand64NextDouble);

void BM_StdMt19937_64UniformReal(benchmark::State& state) {
  std::mt19937_64 engine(88172645463325252ULL);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  for (auto _ : state) benchmark::DoNotOptimize(uniform(engine));
}
BENCHMARK(BM_StdMt19937_64UniformReal);

constexpr int kQueueElements = 1'000'000;

// The fixed seed gives both queues the same numbers on every run. The engine yields unsigned
// 32-bit values, so the cast makes about half of them negative.
std::vector<int> QueueInput() {
  std::mt19937 engine(7);
  std::vector<int> values(kQueueElements);
  for (int& v : values) v = static_cast<int>(engine());
  return values;
}

// Push 10^6 integers, then pop them all, smallest first.
void BM_PriorityQueuePushPop(benchmark::State& state) {
  const auto values = QueueInput();
  for (auto _ : state) {
    // Built afresh in each iteration, so set-up counts in the time, as the reserve does for the
    // standard queue.
    PriorityQueue<int> queue(kQueueElements, 1);
    for (int v : values) queue.Push(v);
    // A million ints can add up to about 2 * 10^15 in size, far beyond an int.
    std::int64_t sum = 0;
    while (queue.Count() > 0) sum += queue.Pop();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kQueueElements);
}
BENCHMARK(BM_PriorityQueuePushPop)->Unit(benchmark::kMillisecond);

void BM_StdPriorityQueuePushPop(benchmark::State& state) {
  const auto values = QueueInput();
  for (auto _ : state) {
    std::vector<int> storage;
    storage.reserve(kQueueElements);
    // std::greater turns the default largest-first order into smallest first. Moving the reserved
    // storage in spares the pushes from reallocating.
    std::priority_queue<int, std::vector<int>, std::greater<int>> queue(std::greater<int>{}, std::move(storage));
    for (int v : values) queue.push(v);
    std::int64_t sum = 0;
    while (!queue.empty()) {
      sum += queue.top();
      queue.pop();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kQueueElements);
}
BENCHMARK(BM_StdPriorityQueuePushPop)->Unit(benchmark::kMillisecond);

// A scheduler's pattern: a queue held near 1,000 elements, each pop followed
// by a push of a later key, 10^6 operations in all.
constexpr int kMixedSize = 1'000;

// Both queues go through the same steps here. The pop passed in must cope with an empty queue,
// since the loop never checks the size.
template <class Queue, class Push, class Pop>
void MixedWorkload(benchmark::State& state, Push push, Pop pop) {
  const auto values = QueueInput();
  for (auto _ : state) {
    Queue queue = Queue();
    for (int i = 0; i < kMixedSize; ++i) push(queue, values[static_cast<std::size_t>(i)]);
    std::int64_t sum = 0;
    // A round reads values i and i + 1. Both bounds are even, so the last round starts at 999,998
    // and stays inside the input.
    for (int i = kMixedSize; i < kQueueElements; i += 2) {
      int top = pop(queue);
      sum += top;
      push(queue, top + (values[static_cast<std::size_t>(i)] & 0xffff));
      // The low bit acts as a coin: odd pushes, even pops.
      if (values[static_cast<std::size_t>(i + 1)] & 1) push(queue, values[static_cast<std::size_t>(i + 1)]);
      else sum += pop(queue);
      // i stays even, so this extra push comes once in 32 rounds, first at i = 1024.
      if (i % 64 == 0) push(queue, values[static_cast<std::size_t>(i)] >> 1);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kQueueElements);
}

// Supplies the constructor arguments, because MixedWorkload creates its queue without any.
struct OurQueue : PriorityQueue<int> {
  OurQueue() : PriorityQueue<int>(kQueueElements, 1) {}
};
using StdQueue = std::priority_queue<int, std::vector<int>, std::greater<int>>;

void BM_PriorityQueueMixed(benchmark::State& state) {
  MixedWorkload<OurQueue>(
      state, [](OurQueue& q, int v) { q.Push(v); }, [](OurQueue& q) { return q.Count() > 0 ? q.Pop() : 0; });
}
BENCHMARK(BM_PriorityQueueMixed)->Unit(benchmark::kMillisecond);

void BM_StdPriorityQueueMixed(benchmark::State& state) {
  MixedWorkload<StdQueue>(
      state, [](StdQueue& q, int v) { q.push(v); },
      [](StdQueue& q) {
        // Answers 0 like the other queue's pop, so both runs go on to push the same keys.
        if (q.empty()) return 0;
        int top = q.top();
        q.pop();
        return top;
      });
}
BENCHMARK(BM_StdPriorityQueueMixed)->Unit(benchmark::kMillisecond);

}  // namespace
