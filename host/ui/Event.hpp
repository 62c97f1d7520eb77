// A multicast event: listeners added and removed by id; one without listeners does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace host {

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;
  using Id = std::uint64_t;

  Id Add(Listener listener) {
    const Id id = ++nextId_;
    listeners_.push_back({id, std::move(listener)});
    return id;
  }
  void Remove(Id id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
      if (it->first == id) {
        listeners_.erase(it);
        return;
      }
    }
  }
  void Clear() { listeners_.clear(); }
  bool empty() const { return listeners_.empty(); }
  std::size_t size() const { return listeners_.size(); }
  // Listeners added or removed by a listener take effect from the next call.
  void Invoke(Args... args) const {
    if (listeners_.empty()) return;
    const auto snapshot = listeners_;
    for (const auto& [id, fn] : snapshot) {
      if (fn) fn(args...);
    }
  }

 private:
  std::vector<std::pair<Id, Listener>> listeners_;
  Id nextId_ = 0;
};

}  // namespace host
