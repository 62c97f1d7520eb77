// Built-in texts of the lives pop-up.
#include "results/LivesTexts.hpp"

#include <string>

#include "host/core/Log.hpp"
#include "host/ui/Localization.hpp"

// Keeps a small translation table inside the program and hands it to the localisation system as a
// fallback. The returned view stays valid for the whole run, since it points at a string literal.
std::string_view LivesTexts::Table() {
  static constexpr std::string_view kTable = R"(KEY,English,Vietnamese,Japanese,Spainish,Russian
lives_title,Lives,Mạng,ライフ,Vidas,Жизни
lives_video,Watch a video,Xem video,動画を見る,Ver un vídeo,Смотреть видео
lives_next,Next life in {time},Mạng tiếp theo sau {time},次のライフまで {time},Próxima vida en {time},Следующая жизнь через {time}
lives_full,Full,Đầy,満タン,Completas,Полные
lives_not_enough_diamonds,Not enough diamonds for these lives yet.,Chưa đủ kim cương để mua số mạng này.,このライフにはダイヤが足りません。,Aún no tienes diamantes suficientes para estas vidas.,Пока не хватает алмазов на эти жизни.
lives_ok,OK,OK,OK,OK,OK
)";
  return kTable;
}

void LivesTexts::Install() {
  // An empty string means the table was accepted; a refusal is only logged and the caller is not
  // told.
  if (const std::string error = host::Localization::Instance().LoadFallbackCSV(Table());
      !error.empty()) {
    host::Log::Error("The lives pop-up's own texts were refused: " + error);
  }
}
