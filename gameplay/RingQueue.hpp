// A first-in first-out queue on one growing array: taking from the front and adding at the back
// reuse the same slots, so a pool that cycles its objects never allocates once it has its size.
#pragma once

#include <cstddef>
#include <vector>

template <class T>
class RingQueue {
 public:
  explicit RingQueue(std::size_t capacity = 16) : slots_(capacity == 0 ? 1 : capacity) {}

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  T& front() { return slots_[head_]; }
  void pop_front() {
    head_ = (head_ + 1) % slots_.size();
    --size_;
  }
  void push_back(const T& value) {
    if (size_ == slots_.size()) Grow();
    slots_[(head_ + size_) % slots_.size()] = value;
    ++size_;
  }
  void clear() {
    head_ = 0;
    size_ = 0;
  }

 private:
  void Grow() {
    std::vector<T> bigger(slots_.size() * 2);
    for (std::size_t i = 0; i < size_; ++i) bigger[i] = slots_[(head_ + i) % slots_.size()];
    slots_.swap(bigger);
    head_ = 0;
  }
  std::vector<T> slots_;
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};
