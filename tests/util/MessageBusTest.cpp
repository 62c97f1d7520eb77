// Message bus: immediate and deferred delivery, the per-frame budget, subscriptions.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/support/HostTest.hpp"
#include "util/MessageBus.hpp"

namespace {

using testing_support::HostTest;

// Drives the bus through its two routes: Annouce queues a message for a later frame, while
// DispatchMessage, AnnounceHighPriorityMessage and SendMessage with true deliver inside the call.
// The tests subscribe handlers that record what they get, run frames, and compare the record.
// Handlers capture locals by reference, so a message delivered after the test body has ended would
// reach dead variables.
class MessageBusTest : public HostTest {
 protected:
  MessageBus& bus() { return *MessageBus::Instance(); }
};

TEST_F(MessageBusTest, DeferredMessagesArriveOnTheNextFramesInOrder) {
  std::vector<int> got;
  // any_cast throws if the payload is not exactly an int, so a message of another kind reaching
  // this handler would fail the test.
  MessageHandler h = [&](const Message& m) { got.push_back(std::any_cast<int>(m.data)); };
  bus().Subscribe(MessageBusType::DiamondChanged, h);
  MessageBus::Annouce(Message(MessageBusType::DiamondChanged, 1));
  MessageBus::Annouce(Message(MessageBusType::DiamondChanged, 2));
  MessageBus::Annouce(Message(MessageBusType::LifeChanged, 99));  // nobody listens: dropped
  EXPECT_TRUE(got.empty()) << "Annouce never delivers inside the sender's call";
  Frames(1);
  EXPECT_EQ(got, (std::vector<int>{1, 2}));
  // The LifeChanged message has left the queue too, though no handler received it.
  EXPECT_EQ(bus().QueuedCount(), 0u);
}

TEST_F(MessageBusTest, SlowHandlersGetOneMessagePerFrame) {
  std::vector<int> got;
  MessageHandler slow = [&](const Message& m) {
    got.push_back(std::any_cast<int>(m.data));
    // The handler moves the engine's clock itself, so the test does not depend on real time: 0.02
    // s exceeds 1/60 s, about 0.0167 s, and one message uses up the frame.
    clock().AdvanceReal(0.02);  // longer than the 1/60 s budget
  };
  bus().Subscribe(MessageBusType::CoinChanged, slow);
  for (int i = 0; i < 100; ++i) MessageBus::Annouce(Message(MessageBusType::CoinChanged, i));
  for (int frame = 1; frame <= 100; ++frame) {
    Frames(1);
    // Checked after each frame, so two messages in one frame or a frame without any stops the test
    // at once.
    ASSERT_EQ(got.size(), static_cast<std::size_t>(frame));
  }
  for (int i = 0; i < 100; ++i) EXPECT_EQ(got[i], i);
}

TEST_F(MessageBusTest, FastHandlersDrainTheQueueInOneFrame) {
  int count = 0;
  // This handler does not advance the clock, so all 500 messages fit into one frame's budget.
  MessageHandler h = [&](const Message&) { ++count; };
  bus().Subscribe(MessageBusType::XPChanged, h);
  for (int i = 0; i < 500; ++i) MessageBus::Annouce(Message(MessageBusType::XPChanged));
  Frames(1);
  EXPECT_EQ(count, 500);
}

TEST_F(MessageBusTest, HighPriorityGoesBeforeQueuedMessages) {
  std::vector<std::string> got;
  // A string literal is stored as const char*, so asking for std::string here would throw.
  MessageHandler h = [&](const Message& m) { got.push_back(std::any_cast<const char*>(m.data)); };
  bus().Subscribe(MessageBusType::UserDataChanged, h);
  MessageBus::Annouce(Message(MessageBusType::UserDataChanged, "queued"));
  MessageBus::AnnouceHighPriorityMessage(Message(MessageBusType::UserDataChanged, "urgent"));
  // No frame has run yet: the urgent message arrived within the call, ahead of the one queued
  // before it.
  EXPECT_EQ(got, (std::vector<std::string>{"urgent"}));
  // With true the message skips the queue, so "queued" still waits for the frame and comes last.
  bus().SendMessage(Message(MessageBusType::UserDataChanged, "immediate"), true);
  Frames(1);
  EXPECT_EQ(got, (std::vector<std::string>{"urgent", "immediate", "queued"}));
}

TEST_F(MessageBusTest, DoubleSubscriptionDeliversTwiceAndUnsubscribeRemovesOne) {
  int count = 0;
  MessageHandler h = [&](const Message&) { ++count; };
  MessageHandler copy = h;  // the same handler, as a component passes its member twice
  bus().Subscribe(MessageBusType::LifeChanged, h);
  bus().Subscribe(MessageBusType::LifeChanged, h);
  bus().DispatchMessage(Message(MessageBusType::LifeChanged));
  EXPECT_EQ(count, 2);
  // A copy counts as the same handler, and one call removes one of the two entries: the next
  // dispatch adds 1 and gives 3, not 4.
  bus().Unsubscribe(MessageBusType::LifeChanged, copy);
  bus().DispatchMessage(Message(MessageBusType::LifeChanged));
  EXPECT_EQ(count, 3);
  MessageHandler stranger = [&](const Message&) { count += 100; };
  bus().Unsubscribe(MessageBusType::LifeChanged, stranger);  // not subscribed: nothing
  bus().Unsubscribe(MessageBusType::TimeLifeCountDown, h);   // no list: nothing
  bus().DispatchMessage(Message(MessageBusType::LifeChanged));
  // One subscription is left, so 3 becomes 4; had the stranger been called, the count would have
  // jumped by 100.
  EXPECT_EQ(count, 4);
}

// Whether Unsubscribe(type, h) compiles for an h of type H.
template <class H>
constexpr bool kCanUnsubscribeWith = requires(MessageBus& bus, H h) {
  // Inside a template, a call that does not compile makes the requires expression false instead of
  // stopping the build, which lets the test below assert on it.
  bus.Unsubscribe(MessageBusType::LifeChanged, h);
};

TEST_F(MessageBusTest, UnsubscribingWithTheCallableItselfDoesNotCompile) {
  auto fn = [](const Message&) {};
  // Converting a callable makes a new handler identity that matches nothing, so removing by
  // the callable would silently remove nothing: the bus refuses it at compile time.
  static_assert(!kCanUnsubscribeWith<decltype(fn)>);
  static_assert(!kCanUnsubscribeWith<decltype(fn)&>);
  static_assert(!kCanUnsubscribeWith<std::function<void(const Message&)>>);
  static_assert(!kCanUnsubscribeWith<void (*)(const Message&)>);
  static_assert(kCanUnsubscribeWith<MessageHandler>);
  static_assert(kCanUnsubscribeWith<const MessageHandler&>);

  // The way that compiles works: the handler made once from the callable, given to both.
  int count = 0;
  auto counting = [&count](const Message&) { ++count; };
  // The conversion happens once here, so Subscribe and Unsubscribe see the same identity.
  const MessageHandler handler = counting;
  bus().Subscribe(MessageBusType::LifeChanged, handler);
  bus().DispatchMessage(Message(MessageBusType::LifeChanged));
  bus().Unsubscribe(MessageBusType::LifeChanged, handler);
  bus().DispatchMessage(Message(MessageBusType::LifeChanged));
  // Only the first dispatch counts; the second comes after the removal.
  EXPECT_EQ(count, 1);
}

TEST_F(MessageBusTest, TypeNumbersAreFixed) {
  struct Row {
    MessageBusType type;
    int number;
  };
  const Row rows[] = {
      {MessageBusType::NONE, 0},
      {MessageBusType::UserDataChanged, 9},
      {MessageBusType::TimeLifeCountDown, 17},
      {MessageBusType::NativeAdItemLoaded, 23},
      {MessageBusType::OnSelectedOrUnselectedInviteFriend, 27},
      {MessageBusType::PlaySongAction, 32},
      {MessageBusType::OnClaimQuest, 33},
      {MessageBusType::Evt_Kick_out, 209},
      {MessageBusType::Evt_HasError, 1000},
      {MessageBusType::ResetSongsList, 2002},
  };
  // An enumerator that is renumbered, or shifted by an insertion before it, fails here if it is in
  // the table.
  for (const Row& row : rows) EXPECT_EQ(static_cast<int>(row.type), row.number);
}

TEST_F(MessageBusTest, TheBusSurvivesSceneChangesOnItsOwnObject) {
  MessageBus* first = MessageBus::Instance();
  EXPECT_EQ(first->gameObject().name(), "MessageBus");
  world().UnloadScene();
  // Comparing with the pointer taken before the unload tells the surviving bus from a newly made
  // one.
  EXPECT_EQ(MessageBus::Instance(), first);
}

}  // namespace
