// Built-in texts of the house ads.
#include "host/ads/AdTexts.hpp"

#include "host/core/Log.hpp"
#include "host/ui/Localization.hpp"

namespace host {

// The first row names the columns, and each later row gives a key and then its texts in that
// order. A text with an ASCII comma needs double quotes or it splits into two cells. The literal
// has static storage, so the view stays valid after the return.
std::string_view AdTexts::Table() {
  static constexpr std::string_view kTable = R"(KEY,English,Vietnamese,Japanese,Spainish,Russian
ad_tag,AD,QC,広告,ANUNCIO,РЕКЛАМА
ad_open,Open,Mở,開く,Abrir,Открыть
ad_close_in,Close in {n},Đóng sau {n},あと{n}秒で閉じられます,Cerrar en {n},Закрыть через {n}
ad_reward_in,Reward in {n} s,Nhận thưởng sau {n} giây,報酬まであと{n}秒,Recompensa en {n} s,Награда через {n} с
ad_song_preview,Song preview,Nghe thử bài hát,曲の試聴,Avance de canción,Отрывок песни
ad_unlock_hint,Unlock it in the song list,Mở khóa trong danh sách bài hát,曲リストで解放できます,Desbloquéala en la lista de canciones,Откройте её в списке песен
ad_house_text,New songs are waiting in the song list.,Bài hát mới đang chờ trong danh sách bài hát.,曲リストで新しい曲が待っています。,Hay canciones nuevas esperando en la lista.,В списке песен ждут новые песни.
ad_song_text,"by {artist}. Reach level {level} or unlock it for {price} diamonds.","của {artist}. Đạt cấp {level} hoặc mở khóa với {price} kim cương.",{artist}の曲。レベル{level}になるか、ダイヤ{price}個で解放しよう。,"de {artist}. Llega al nivel {level} o desbloquéala por {price} diamantes.","{artist}. Достигните уровня {level} или откройте за {price} алм."
)";
  return kTable;
}

// An empty string from the loader means success. A refusal is only logged, and the start-up goes
// on.
void AdTexts::Install() {
  if (const std::string error = Localization::Instance().LoadFallbackCSV(Table()); !error.empty()) {
    Log::Error("The house ads' own texts were refused: " + error);
  }
}

// Fills one mark per call, at its first place only: "Close in {n}" with name "n" and value "5"
// gives "Close in 5". Other marks stay as written, and a text without the mark comes back
// unchanged.
std::string AdTexts::Filled(std::string_view key, std::string_view name, std::string_view value) {
  std::string text = Localization::Instance().Get(key);
  const std::string mark = "{" + std::string(name) + "}";
  if (const auto at = text.find(mark); at != std::string::npos)
    text.replace(at, mark.size(), value);
  return text;
}

}  // namespace host
