// Built-in texts of the game screen.
#include "game/GameTexts.hpp"

#include "host/core/Log.hpp"
#include "host/ui/Localization.hpp"

// Keeps the game screen's wording as one CSV literal and hands it to the localisation system,
// where it is later looked up by key. Install passes the whole table on and only logs a refusal,
// so the screen is still registered when that happens. WithNumber reads a text back and fills in
// its number. A text that contains a comma is quoted in its row, because otherwise the languages
// after it would shift by one column.
std::string_view GameTexts::Table() {
  static constexpr std::string_view kTable = R"(KEY,English,Vietnamese,Japanese,Spainish,Russian
game_paused,Paused,Tạm dừng,一時停止,En pausa,Пауза
game_making_sound,Making the song's sound: {n}%,Đang tạo âm thanh bài hát: {n}%,曲の音を作成中: {n}%,Creando el sonido de la canción: {n}%,Создаётся звук песни: {n}%
game_resume,Resume,Tiếp tục,再開,Continuar,Продолжить
game_restart,Restart,Chơi lại,やり直す,Reiniciar,Заново
game_song_list,Song list,Danh sách bài hát,曲リスト,Lista de canciones,Список песен
game_continue,Continue?,Chơi tiếp?,コンティニュー?,¿Continuar?,Продолжить?
game_no_thanks,No thanks,Không cảm ơn,やめておく,"No, gracias","Нет, спасибо"
game_next_star,Star {n},Sao {n},スター{n},Estrella {n},Звезда {n}
game_next_crown,Crown {n},Vương miện {n},クラウン{n},Corona {n},Корона {n}
game_missing_one,You need 1 more diamond to continue.,Bạn cần thêm 1 kim cương để chơi tiếp.,コンティニューにはダイヤがあと1個必要です。,Te falta 1 diamante para continuar.,"Чтобы продолжить, не хватает 1 алмаза."
game_missing_many,You need {n} more diamonds to continue.,Bạn cần thêm {n} kim cương để chơi tiếp.,コンティニューにはダイヤがあと{n}個必要です。,Te faltan {n} diamantes para continuar.,"Чтобы продолжить, не хватает алмазов: {n}."
game_free_diamonds,Free diamonds,Kim cương miễn phí,無料ダイヤ,Diamantes gratis,Бесплатные алмазы
)";
  return kTable;
}

void GameTexts::Install() {
  // An empty string means the table was accepted.
  if (const std::string error = host::Localization::Instance().LoadFallbackCSV(Table());
      !error.empty()) {
    host::Log::Error("The game screen's own texts were refused: " + error);
  }
}

std::string GameTexts::WithNumber(std::string_view key, long long number) {
  std::string text = host::Localization::Instance().Get(key);
  // Only the first "{n}" is replaced, and a text without one is returned unchanged. "Star {n}"
  // with 2 becomes "Star 2".
  if (const auto at = text.find("{n}"); at != std::string::npos) {
    text.replace(at, 3, std::to_string(number));
  }
  return text;
}
