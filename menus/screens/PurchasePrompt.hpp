// Buying a song from a row: one question before diamonds are spent, and, when they are too few,
// how many are missing and where more come from.
#pragma once

#include <functional>
#include <memory>
#include <string>

class ConfigSongDataItem;

namespace PurchasePrompt {
// Settings key: 0 buys at the first click, without the question (on by default).
inline constexpr const char* kConfirmKey = "CONFIRM_PURCHASES";

// What a click on a price leads to.
enum class Step { AlreadyOwned, TooFewDiamonds, Ask, BuyAtOnce };
Step StepFor(bool owned, int diamonds, int price, bool confirm);

// The message for a price the player cannot pay ("You need 3 more diamonds.").
std::string MissingText(int missing);
// The question before buying.
std::string AskText(const ConfigSongDataItem& song);

// Runs the step for this song; `bought` is called once the song is the player's.
void Offer(const std::shared_ptr<const ConfigSongDataItem>& song, std::function<void()> bought);
}  // namespace PurchasePrompt
