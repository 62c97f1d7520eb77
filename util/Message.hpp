// One notification on the message bus: its type and an optional payload of any type.
#pragma once

#include <any>
#include <utility>

#include "util/MessageBusType.hpp"

class Message {
 public:
  MessageBusType messageType = MessageBusType::NONE;
  std::any data;  // empty when the message carries nothing

  Message() = default;
  explicit Message(MessageBusType type) : messageType(type) {}
  Message(MessageBusType type, std::any payload) : messageType(type), data(std::move(payload)) {}
};
