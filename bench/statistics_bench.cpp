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
    PriorityQueue<int> queue(kQueueElements, 1);
    for (int v : values) queue.Push(v);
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

}  // namespace
