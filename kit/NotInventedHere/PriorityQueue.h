#pragma once
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

/// A fixed-capacity binary heap. The element that compares smallest is at the top; an
/// element equal to its parent stays below it. Without a comparer T needs operator<
/// (and operator== for Contains): type 0 puts the largest element first, any other type
/// the smallest. Overfilling and reading an empty queue throw std::runtime_error.
template <typename T>
class PriorityQueue {
  class Order;

 public:
  /// Returns < 0, 0 or > 0, like a three-way comparison.
  using Comparer = std::function<int(const T&, const T&)>;
  class Enumerator;
  class Iterator;

  /// An empty comparer falls back to type 0.
  PriorityQueue(int maxSize, Comparer comparer) : order_(std::move(comparer), 0), maxSize_(CheckedSize(maxSize)) {
    heap_.reserve(maxSize_);
  }
  PriorityQueue(int maxSize, int type) : order_(Comparer{}, type), maxSize_(CheckedSize(maxSize)) { heap_.reserve(maxSize_); }

  void Push(T x) {
    if (heap_.size() >= maxSize_) [[unlikely]]
      Full(maxSize_);
    heap_.push_back(std::move(x));
    SiftUp(heap_, order_);
  }

  T Pop() {
    if (heap_.empty()) [[unlikely]]
      Empty("PriorityQueue.Pop: the queue is empty");
    return PopFrom(heap_, order_);
  }

  const T& Peek() const {
    if (heap_.empty()) [[unlikely]]
      Empty("PriorityQueue.Peek: the queue is empty");
    return heap_.front();
  }

  int Count() const { return static_cast<int>(heap_.size()); }

  /// Scans the whole heap, not only the top.
  bool Contains(const T& x) const {
    for (const T& element : heap_)
      if (element == x) return true;
    return false;
  }

  void Clear() { heap_.clear(); }

  /// Yields the elements in priority order from a snapshot. The queue itself is never
  /// emptied by an enumeration, so one abandoned part way loses nothing.
  Enumerator GetEnumerator() const { return Enumerator(heap_, order_); }

  /// Every element in priority order; the queue keeps them all.
  std::vector<T> ToArray() const {
    std::vector<T> result;
    result.reserve(heap_.size());
    for (Enumerator e = GetEnumerator(); e.MoveNext();) result.push_back(e.Current());
    return result;
  }

  Iterator begin() const { return Iterator(std::make_shared<Enumerator>(GetEnumerator())); }
  Iterator end() const { return Iterator(); }

 private:
  class Order {
   public:
    Order(Comparer comparer, int type) : comparer_(std::move(comparer)), type_(type) {}

    // Calls body with the order's three-way comparison: the comparer when there is one,
    // otherwise x against y for a non-zero type and y against x for type 0. Picked once
    // per heap operation rather than once per step of it.
    template <typename Body>
    decltype(auto) With(Body&& body) const {
      if (comparer_) return body([this](const T& x, const T& y) { return comparer_(x, y); });
      if (type_ != 0) return body([](const T& x, const T& y) { return ThreeWay(x, y); });
      return body([](const T& x, const T& y) { return ThreeWay(y, x); });
    }

   private:
    static int ThreeWay(const T& x, const T& y) { return x < y ? -1 : (y < x ? 1 : 0); }

    Comparer comparer_;
    int type_;
  };

 public:
  /// Pops a private copy of the heap one element per step.
  class Enumerator {
   public:
    bool MoveNext() {
      if (heap_.empty()) {
        current_.reset();
        return false;
      }
      current_.emplace(PopFrom(heap_, order_));
      return true;
    }

    /// Throws std::runtime_error before the first MoveNext and after the last.
    const T& Current() const {
      if (!current_) throw std::runtime_error("PriorityQueue enumerator: no current element");
      return *current_;
    }

   private:
    friend class PriorityQueue;
    Enumerator(std::vector<T> heap, Order order) : heap_(std::move(heap)), order_(std::move(order)) {}

    std::vector<T> heap_;
    Order order_;
    std::optional<T> current_;
  };

  /// An input iterator over an Enumerator, for range-for.
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    Iterator() = default;
    explicit Iterator(std::shared_ptr<Enumerator> enumerator) : enumerator_(std::move(enumerator)) { Advance(); }

    const T& operator*() const { return enumerator_->Current(); }
    const T* operator->() const { return &enumerator_->Current(); }
    Iterator& operator++() {
      Advance();
      return *this;
    }
    void operator++(int) { Advance(); }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.enumerator_ == b.enumerator_; }

   private:
    void Advance() {
      if (enumerator_ && !enumerator_->MoveNext()) enumerator_.reset();
    }

    std::shared_ptr<Enumerator> enumerator_;
  };

 private:
  // Out of line, so the hot operations stay small enough to inline.
  [[noreturn, gnu::cold, gnu::noinline]] static void Full(std::size_t capacity) {
    throw std::runtime_error("PriorityQueue.Push: the queue is full (capacity " + std::to_string(capacity) + ")");
  }
  [[noreturn, gnu::cold, gnu::noinline]] static void Empty(const char* what) { throw std::runtime_error(what); }

  static std::size_t CheckedSize(int maxSize) {
    if (maxSize < 0) throw std::invalid_argument("PriorityQueue: maxSize " + std::to_string(maxSize) + " is negative");
    return static_cast<std::size_t>(maxSize);
  }

  // The new element is the last one in the heap.
  static void SiftUp(std::vector<T>& heap, const Order& order) {
    order.With([&heap](auto compare) {
      T* slots = heap.data();
      std::size_t i = heap.size() - 1;
      T x = std::move(slots[i]);
      while (i > 0) {
        std::size_t p = (i - 1) / 2;
        if (compare(slots[p], x) <= 0) break;
        slots[i] = std::move(slots[p]);
        i = p;
      }
      slots[i] = std::move(x);
    });
  }

  // The heap is not empty.
  static T PopFrom(std::vector<T>& heap, const Order& order) {
    T result = std::move(heap.front());
    if (heap.size() == 1) {
      heap.pop_back();
      return result;
    }
    T last = std::move(heap.back());
    heap.pop_back();
    // The last element nearly always belongs near the bottom, so the hole goes
    // down the smaller-child path to a leaf first (one comparison a level) and
    // then back up to where the element belongs: below every element smaller
    // than it, above every element equal to it, the very slot that sifting it
    // down from the root would give.
    order.With([&heap, &last](auto compare) {
      T* slots = heap.data();
      const std::size_t size = heap.size();
      std::size_t h = 0, right = 2;
      for (; right < size; right = 2 * h + 2) {
        std::size_t c = compare(slots[right], slots[right - 1]) < 0 ? right : right - 1;
        slots[h] = std::move(slots[c]);
        h = c;
      }
      if (right == size) {  // a last, lone left child
        slots[h] = std::move(slots[right - 1]);
        h = right - 1;
      }
      while (h > 0) {
        std::size_t p = (h - 1) / 2;
        if (compare(slots[p], last) < 0) break;
        slots[h] = std::move(slots[p]);
        h = p;
      }
      slots[h] = std::move(last);
    });
    return result;
  }

  std::vector<T> heap_;
  Order order_;
  std::size_t maxSize_;
};
