// What a message-box pop-up shows: a message, up to two button texts and their actions.
#pragma once

#include <functional>
#include <string>
#include <utility>

// Carries the texts and button actions of a message box by value; an empty button text or an unset
// action is valid, and the controllers test for both.
class MessageBoxDataModel {
 public:
  std::string message;
  std::string messageYes;
  std::string messageNo;
  std::function<void()> OnYesButtonClicked;
  std::function<void()> OnNoButtonClicked;

  MessageBoxDataModel() = default;
  MessageBoxDataModel(std::string message, std::string yesText, std::function<void()> yes,
                      std::string noText, std::function<void()> no)
      : message(std::move(message)),
        messageYes(std::move(yesText)),
        messageNo(std::move(noText)),
        OnYesButtonClicked(std::move(yes)),
        OnNoButtonClicked(std::move(no)) {}
  // Leaves both button texts empty and the no action unset; the one-button notice then keeps the
  // label it already has.
  MessageBoxDataModel(std::string message, std::function<void()> yes)
      : message(std::move(message)), OnYesButtonClicked(std::move(yes)) {}
};
