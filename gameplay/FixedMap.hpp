// A small map with a fixed number of slots and no heap use: the board's finger tables and the
// hold glows in use. Entries keep their address until erased.
#pragma once

#include <array>
#include <cstddef>

template <class Key, class Value, std::size_t Capacity>
class FixedMap {
 public:
  struct Entry {
    Key key{};
    Value value{};
    bool used = false;
  };

  Value* Find(const Key& key) {
    for (Entry& e : entries_) {
      if (e.used && e.key == key) return &e.value;
    }
    return nullptr;
  }
  const Value* Find(const Key& key) const {
    for (const Entry& e : entries_) {
      if (e.used && e.key == key) return &e.value;
    }
    return nullptr;
  }
  bool Contains(const Key& key) const { return Find(key) != nullptr; }

  // The entry of `key`, or a new one holding `initial`; null when every slot is taken.
  Value* FindOrAdd(const Key& key, const Value& initial) {
    if (Value* found = Find(key)) return found;
    for (Entry& e : entries_) {
      if (e.used) continue;
      e.key = key;
      e.value = initial;
      e.used = true;
      ++size_;
      return &e.value;
    }
    return nullptr;
  }
  // Sets the value of `key`, adding it when absent. False when full.
  bool Set(const Key& key, const Value& value) {
    Value* slot = FindOrAdd(key, value);
    if (slot == nullptr) return false;
    *slot = value;
    return true;
  }
  bool Erase(const Key& key) {
    for (Entry& e : entries_) {
      if (e.used && e.key == key) {
        e.used = false;
        --size_;
        return true;
      }
    }
    return false;
  }
  void Clear() {
    for (Entry& e : entries_) e.used = false;
    size_ = 0;
  }
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  static constexpr std::size_t capacity() { return Capacity; }

  template <class F>
  void ForEach(F&& f) {
    for (Entry& e : entries_) {
      if (e.used) f(e.key, e.value);
    }
  }

 private:
  std::array<Entry, Capacity> entries_{};
  std::size_t size_ = 0;
};
