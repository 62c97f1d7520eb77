// Typed notifications from the services to the screens, delivered at once or under a per-frame
// real-time budget on the main thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "host/core/Singleton.hpp"
#include "util/Message.hpp"

// A handler keeps its identity when copied, so the copy given to Unsubscribe removes the one
// given to Subscribe. Keep one as a member and pass it to both. Each conversion from a callable
// makes a new identity, which is why Unsubscribe takes only a MessageHandler (see there).
class MessageHandler {
 public:
  MessageHandler() = default;
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, MessageHandler>>>
  MessageHandler(F&& fn)
      : fn_(std::forward<F>(fn)), id_(NextId()) {}  // NOLINT: implicit on purpose
  void operator()(const Message& message) const {
    if (fn_) fn_(message);
  }
  explicit operator bool() const { return static_cast<bool>(fn_); }
  bool operator==(const MessageHandler& other) const { return id_ == other.id_; }

 private:
  static std::uint64_t NextId();
  std::function<void(const Message&)> fn_;
  std::uint64_t id_ = 0;
};

class MessageBus : public host::MonoSingleton<MessageBus> {
 public:
  MessageBus();

  // Main thread only; none of these take a lock.
  void Initialize();
  void Subscribe(MessageBusType type, const MessageHandler& handler);
  // Removes the first occurrence; nothing when absent.
  void Unsubscribe(MessageBusType type, const MessageHandler& handler);
  // Unsubscribing with a lambda or function would convert it into a new handler that matches
  // nothing and silently remove nothing; it does not compile. Keep the MessageHandler that was
  // subscribed and pass that.
  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, MessageHandler>) void Unsubscribe(MessageBusType type,
                                                                              F&& fn) = delete;
  void SendMessage(const Message& message, bool immidiately = false);
  void DispatchMessage(const Message& message);
  // Deferred delivery (the ordinary way to post).
  static void Annouce(const Message& message);
  // Delivery at once, before anything queued.
  static void AnnouceHighPriorityMessage(const Message& message);

  std::size_t QueuedCount() const { return normalMSGs.size(); }

  // The per-frame delivery budget in real seconds.
  static constexpr float MAX_FRAME_TIME = 1.0f / 60.0f;

  void Awake() override;

 private:
  host::Routine ProcessMessage();

  std::unordered_map<MessageBusType, std::vector<MessageHandler>> listeners;
  host::Component* timer = nullptr;
  std::deque<Message> normalMSGs;
  double lastBreakTime = 0.0;
  bool initialized_ = false;
};
