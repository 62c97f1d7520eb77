// The quit question.
#include "menus/screens/QuitPrompt.hpp"

#include "host/core/Engine.hpp"
#include "host/ui/Localization.hpp"
#include "menus/MessageBoxDataModel.hpp"
#include "menus/SceneManager.hpp"

namespace QuitPrompt {

// Puts the quit question in the message box pop-up, with texts fetched in the current language.
// Only the first button's handler asks the engine to stop; the second one's is empty.
void Ask() {
  host::Localization& texts = host::Localization::Instance();
  SceneManager::Instance()->OpenPopup(Scenes::MessageBoxPopup,
                                      MessageBoxDataModel(
                                          texts.Get("menu_quit_ask"), texts.Get("menu_quit"),
                                          [] {
                                            // This runs later, from a click, so the engine's
                                            // existence is checked then and not when the box
                                            // opens.
                                            if (host::Engine::Exists())
                                              host::Engine::Get().RequestQuit();
                                          },
                                          texts.Get("menu_quit_stay"), [] {}));
}

}  // namespace QuitPrompt
