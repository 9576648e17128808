/*
 * Checks a fixed-capacity binary heap whose order comes from a type number or from a comparer. The
 * tests push elements, then read them back by popping, by copying to an array or by enumerating;
 * only popping and clearing take elements out. Small cases pin the contracts for capacity,
 * emptiness and enumerator state. Two long runs with fixed seeds then compare the queue step by
 * step with reference heaps, the second down to the order of equal keys.
 */
#include "kit/NotInventedHere/PriorityQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <queue>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Empties the queue, so call it last or refill the queue afterwards.
template <typename T>
std::vector<T> Drain(PriorityQueue<T>& queue) {
  std::vector<T> out;
  while (queue.Count() > 0) out.push_back(queue.Pop());
  return out;
}

TEST(PriorityQueue, TypeOneIsSmallestFirstTypeZeroLargestFirst) {
  PriorityQueue<int> smallest(3, 1), largest(3, 0);
  for (int v : {5, 1, 3}) {
    smallest.Push(v);
    largest.Push(v);
  }
  EXPECT_EQ(smallest.Peek(), 1);
  EXPECT_EQ(Drain(smallest), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(Drain(largest), (std::vector<int>{5, 3, 1}));
}

TEST(PriorityQueue, ComparerDecidesAndEqualElementsKeepTheirPlace) {
  using Item = std::pair<int, std::string>;
  // A negative result means that the first argument leaves earlier, so this difference puts small
  // keys first.
  PriorityQueue<Item> queue(8, [](const Item& a, const Item& b) { return a.first - b.first; });
  queue.Push({2, "first two"});
  queue.Push({1, "one"});
  queue.Push({2, "second two"});
  queue.Push({3, "three"});
  EXPECT_EQ(queue.Pop().second, "one");
  // After the pop, "three" is sifted down from the root between two equal children, and the left
  // one, the older, moves up. This is a result of the arrangement here, not a general first-in,
  // first-out promise.
  EXPECT_EQ(queue.Peek().second, "first two");
  EXPECT_EQ(queue.Count(), 3);
}

TEST(PriorityQueue, EmptyComparerFallsBackToLargestFirst) {
  // A default-constructed comparer holds no function to call, so the queue orders as type 0 does.
  PriorityQueue<int> queue(4, PriorityQueue<int>::Comparer{});
  for (int v : {2, 7, 4}) queue.Push(v);
  EXPECT_EQ(Drain(queue), (std::vector<int>{7, 4, 2}));
}

TEST(PriorityQueue, ToArrayIsInPriorityOrderAndKeepsTheElements) {
  PriorityQueue<int> queue(3, 1);
  for (int v : {4, 2, 9}) queue.Push(v);
  EXPECT_EQ(queue.ToArray(), (std::vector<int>{2, 4, 9}));
  EXPECT_EQ(queue.Count(), 3);
  EXPECT_EQ(Drain(queue), (std::vector<int>{2, 4, 9}));
}

TEST(PriorityQueue, EnumerationYieldsInOrderAndAbandoningItLosesNothing) {
  PriorityQueue<int> queue(5, 1);
  for (int v : {8, 3, 6, 1, 9}) queue.Push(v);
  std::vector<int> seen;
  for (int v : queue) {
    seen.push_back(v);
    // Leaving the loop early must not cost the queue the element already seen, nor those still to
    // come.
    if (seen.size() == 1) break;
  }
  EXPECT_EQ(seen, (std::vector<int>{1}));
  EXPECT_EQ(queue.Count(), 5);

  seen.clear();
  for (int v : queue) seen.push_back(v);
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 6, 8, 9}));
  EXPECT_EQ(Drain(queue), (std::vector<int>{1, 3, 6, 8, 9}));
}

TEST(PriorityQueue, EnumeratorSteps) {
  PriorityQueue<int> queue(2, 0);
  queue.Push(1);
  queue.Push(2);
  auto e = queue.GetEnumerator();
  // Current is only valid between a successful MoveNext and the one that returns false; before and
  // after that it throws.
  EXPECT_THROW(e.Current(), std::runtime_error);
  ASSERT_TRUE(e.MoveNext());
  EXPECT_EQ(e.Current(), 2);
  ASSERT_TRUE(e.MoveNext());
  EXPECT_EQ(e.Current(), 1);
  EXPECT_FALSE(e.MoveNext());
  EXPECT_THROW(e.Current(), std::runtime_error);
}

TEST(PriorityQueue, ContainsSearchesTheWholeHeap) {
  PriorityQueue<int> queue(31, 1);
  // 31 = 2^5 - 1 fills five complete rows. Ascending values never climb, so 31 ends up in the last
  // slot, and a search that stopped early would miss it.
  for (int v = 1; v <= 31; ++v) queue.Push(v);
  EXPECT_TRUE(queue.Contains(1));
  EXPECT_TRUE(queue.Contains(17));
  EXPECT_TRUE(queue.Contains(31));  // a leaf on the bottom row
  EXPECT_FALSE(queue.Contains(0));
  EXPECT_FALSE(queue.Contains(32));
  // The popped value must not be found in a slot the queue no longer uses.
  queue.Pop();
  EXPECT_FALSE(queue.Contains(1));
}

TEST(PriorityQueue, CapacityIsFixed) {
  PriorityQueue<int> queue(2, 1);
  queue.Push(3);
  queue.Push(1);
  // 0 would become the new head. The refused push must leave the count and the order untouched.
  EXPECT_THROW(queue.Push(0), std::runtime_error);
  EXPECT_EQ(queue.Count(), 2);
  EXPECT_EQ(Drain(queue), (std::vector<int>{1, 3}));

  // A capacity of 0 is legal and simply always full; a negative one is refused at construction.
  PriorityQueue<int> none(0, 1);
  EXPECT_THROW(none.Push(1), std::runtime_error);
  EXPECT_THROW(PriorityQueue<int>(-1, 1), std::invalid_argument);
}

TEST(PriorityQueue, EmptyQueueRefusesPopAndPeek) {
  PriorityQueue<int> queue(4, 1);
  EXPECT_THROW(queue.Pop(), std::runtime_error);
  EXPECT_THROW(queue.Peek(), std::runtime_error);
  queue.Push(5);
  queue.Pop();
  EXPECT_THROW(queue.Pop(), std::runtime_error);
  EXPECT_EQ(queue.Count(), 0);
}

TEST(PriorityQueue, ClearEmptiesAndTheQueueStaysUsable) {
  PriorityQueue<int> queue(3, 1);
  for (int v : {3, 2, 1}) queue.Push(v);
  queue.Clear();
  EXPECT_EQ(queue.Count(), 0);
  EXPECT_FALSE(queue.Contains(2));
  // Three pushes into a capacity of 3 succeed only if Clear gave back every slot.
  for (int v : {6, 5, 4}) queue.Push(v);
  EXPECT_EQ(Drain(queue), (std::vector<int>{4, 5, 6}));
}

TEST(PriorityQueue, MatchesTheStandardQueueUnderRandomUse) {
  for (int type : {0, 1}) {
    std::mt19937 rng(static_cast<unsigned>(1234 + type));
    PriorityQueue<int> queue(64, type);
    std::priority_queue<int> maxFirst;
    std::priority_queue<int, std::vector<int>, std::greater<int>> minFirst;
    for (int step = 0; step < 20000; ++step) {
      int size = queue.Count();
      // An empty queue must push and a full one must pop; in between, two of three steps push on
      // average, so the run spends much of its time near the capacity limit.
      bool push = size == 0 || (size < 64 && rng() % 3 != 0);
      if (push) {
        int v = static_cast<int>(rng() % 100);
        queue.Push(v);
        type == 0 ? maxFirst.push(v) : minFirst.push(v);
      } else {
        int expected = type == 0 ? maxFirst.top() : minFirst.top();
        ASSERT_EQ(queue.Peek(), expected) << "type " << type << " step " << step;
        ASSERT_EQ(queue.Pop(), expected) << "type " << type << " step " << step;
        type == 0 ? maxFirst.pop() : minFirst.pop();
      }
    }
  }
}

// Equal keys with different payloads leave the queue in an order that only
// the heap's exact arrangement decides. The reference sifts the last element
// down from the root one comparison pair at a time, the textbook way; the
// queue must pop ties in just the same order.
TEST(PriorityQueue, TiesPopInTheOrderOfATopDownSift) {
  using Item = std::pair<int, int>;  // key, serial number
  auto byKey = [](const Item& a, const Item& b) { return a.first - b.first; };
  std::vector<Item> reference;
  auto referencePush = [&](Item x) {
    std::size_t i = reference.size();
    reference.push_back(x);
    // The strict comparison stops the climb at an equal parent, so a newcomer stays below an older
    // tie.
    while (i > 0 && byKey(reference[(i - 1) / 2], x) > 0) {
      reference[i] = reference[(i - 1) / 2];
      i = (i - 1) / 2;
    }
    reference[i] = x;
  };
  auto referencePop = [&] {
    Item top = reference.front(), last = reference.back();
    reference.pop_back();
    // The size is taken after the removal. If the only element was popped it is 0, and nothing is
    // written back.
    std::size_t h = 0, c = 1, size = reference.size();
    while (size > 0 && c < size) {
      // The right child is chosen only when strictly smaller; on a tie the left one moves up.
      if (c + 1 < size && byKey(reference[c + 1], reference[c]) < 0) ++c;
      // Stopping on equality leaves the last element above a child with the same key. Using > here
      // would change the order of ties.
      if (byKey(reference[c], last) >= 0) break;
      reference[h] = reference[c];
      h = c;
      c = 2 * c + 1;
    }
    if (size > 0) reference[h] = last;
    return top;
  };
  std::mt19937 rng(99);
  PriorityQueue<Item> queue(200, byKey);
  for (int step = 0, serial = 0; step < 20000; ++step) {
    if (queue.Count() == 0 || (queue.Count() < 200 && rng() % 2 == 0)) {
      // Six keys among up to 200 elements guarantee many ties, and the serial number shows which
      // of them came out.
      Item x{static_cast<int>(rng() % 6), serial++};
      queue.Push(x);
      referencePush(x);
    } else {
      ASSERT_EQ(queue.Pop(), referencePop()) << "step " << step;
    }
  }
}

}  // namespace
