// Message delivery: at once, or from the queue under the per-frame real-time budget.
#include "util/MessageBus.hpp"

#include <algorithm>
#include <atomic>

#include "host/core/Engine.hpp"

namespace {
// The scheduler component the bus adds to its own object; it only hosts the delivery routine.
class MessageBusTimer final : public host::Component {};
}  // namespace

std::uint64_t MessageHandler::NextId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

MessageBus::MessageBus() {
  listeners.reserve(50);
}

void MessageBus::Awake() {
  Initialize();
}

void MessageBus::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  timer = gameObject().AddComponent<MessageBusTimer>();
  normalMSGs.clear();
  timer->StartCoroutine(ProcessMessage());
}

void MessageBus::Subscribe(MessageBusType type, const MessageHandler& handler) {
  auto& list = listeners[type];
  if (list.capacity() == 0) list.reserve(20);
  list.push_back(handler);
}

void MessageBus::Unsubscribe(MessageBusType type, const MessageHandler& handler) {
  auto it = listeners.find(type);
  if (it == listeners.end()) return;
  auto& list = it->second;
  auto found = std::find(list.begin(), list.end(), handler);
  if (found != list.end()) list.erase(found);
}

void MessageBus::SendMessage(const Message& message, bool immidiately) {
  if (immidiately) {
    DispatchMessage(message);
  } else {
    normalMSGs.push_back(message);
  }
}

void MessageBus::DispatchMessage(const Message& message) {
  auto it = listeners.find(message.messageType);
  if (it == listeners.end()) return;
  // A handler may subscribe or unsubscribe while we deliver: walk a copy of the list.
  const std::vector<MessageHandler> handlers = it->second;
  for (const MessageHandler& handler : handlers) {
    if (handler) handler(message);
  }
}

void MessageBus::Annouce(const Message& message) {
  Instance()->normalMSGs.push_back(message);
}

void MessageBus::AnnouceHighPriorityMessage(const Message& message) {
  Instance()->DispatchMessage(message);
}

host::Routine MessageBus::ProcessMessage() {
  for (;;) {
    lastBreakTime = host::Time::realtimeSinceStartup();
    while (!normalMSGs.empty() &&
           host::Time::realtimeSinceStartup() - lastBreakTime < MAX_FRAME_TIME) {
      Message message = std::move(normalMSGs.front());
      normalMSGs.pop_front();
      DispatchMessage(message);
    }
    co_await host::NextFrame{};
  }
}
