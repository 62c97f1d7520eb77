// Built-in texts of the result screens.
#include "results/ResultTexts.hpp"

#include "host/core/Log.hpp"
#include "host/ui/Localization.hpp"

// Holds the result screens' built-in wording and fills numbers into it. Install passes the table
// to the localisation system as fallback text, and Filled later reads a key back through that same
// system, so Install has to run before these keys can resolve from the table. A placeholder name
// such as {n} is shared between every language's cell and the calling code, so renaming one means
// changing all of them together.
std::string_view ResultTexts::Table() {
  // The header row starts right after the opening parenthesis, so the table has no blank first
  // line. Cells are written unquoted, with commas only between columns.
  static constexpr std::string_view kTable = R"(KEY,English,Vietnamese,Japanese,Spainish,Russian
res_new_best,NEW BEST,KỶ LỤC MỚI,ベスト更新,NUEVO RÉCORD,НОВЫЙ РЕКОРД
res_high_score,HIGH SCORE,ĐIỂM CAO,ハイスコア,RÉCORD IGUALADO,РЕКОРД
res_you_beat,You beat,Bạn đã vượt,抜いた相手,Superaste a,Вы обогнали
res_ranking,Ranking,Xếp hạng,ランキング,Clasificación,Рейтинг
res_menu,Menu,Menu,メニュー,Menú,Меню
res_replay,Replay,Chơi lại,もう一度,Repetir,Ещё раз
res_share,Share,Chia sẻ,シェア,Compartir,Поделиться
res_leaderboard,Leaderboard,Bảng xếp hạng,リーダーボード,Marcadores,Лидеры
res_video,Free diamonds,Kim cương miễn phí,無料ダイヤ,Diamantes gratis,Бесплатные алмазы
res_beginner,BEGINNER,NGƯỜI MỚI,ビギナー,PRINCIPIANTE,НОВИЧОК
res_skilled,SKILLED,THÀNH THẠO,上級者,EXPERTO,ОПЫТНЫЙ
res_master,MASTER,BẬC THẦY,マスター,MAESTRO,МАСТЕР
res_early,early,sớm,早い,pronto,рано
res_late,late,muộn,遅い,tarde,поздно
res_counts,Perfect {p}   Good {g}   Bad {b},Hoàn hảo {p}   Tốt {g}   Tệ {b},パーフェクト {p}   グッド {g}   バッド {b},Perfecto {p}   Bien {g}   Mal {b},Идеально {p}   Хорошо {g}   Плохо {b}
res_no_timed,No timed presses,Không có lần nhấn nào được đo,計測した打鍵はありません,Sin pulsaciones medidas,Нет замеренных нажатий
res_tendency,Early {e}  Late {l}  average {ms} ms,Sớm {e}  Muộn {l}  trung bình {ms} ms,早い {e}  遅い {l}  平均 {ms} ms,Pronto {e}  Tarde {l}  media {ms} ms,Рано {e}  Поздно {l}  в среднем {ms} мс
res_quests,Daily quests,Nhiệm vụ hằng ngày,デイリークエスト,Misiones diarias,Ежедневные задания
res_claim,Claim,Nhận,受け取る,Reclamar,Забрать
res_playing,Playing,Đang làm,挑戦中,En curso,В процессе
res_claimed,Claimed,Đã nhận,受取済み,Reclamado,Получено
res_locked,Locked,Đã khóa,ロック中,Bloqueado,Закрыто
res_level,Level,Cấp,レベル,Nivel,Уровень
res_level_n,Level {n},Cấp {n},レベル {n},Nivel {n},Уровень {n}
res_level_up,LEVEL UP,LÊN CẤP,レベルアップ,SUBES DE NIVEL,НОВЫЙ УРОВЕНЬ
res_new_songs,New songs,Bài hát mới,新しい曲,Canciones nuevas,Новые песни
res_more_songs,+{n} more,+{n} bài nữa,ほか{n}曲,+{n} más,ещё {n}
res_collect,Collect,Nhận,受け取る,Recoger,Забрать
res_diamonds,+{n} diamonds,+{n} kim cương,ダイヤ +{n},+{n} diamantes,+{n} алмазов
res_diamond_one,+1 diamond,+1 kim cương,ダイヤ +1,+1 diamante,+1 алмаз
res_exp,+{n} EXP,+{n} KN,経験値 +{n},+{n} EXP,+{n} опыта
res_guest,Guest,Khách,ゲスト,Invitado,Гость
res_login,Log in,Đăng nhập,ログイン,Iniciar sesión,Войти
res_lv,Lv {n},Cấp {n},Lv {n},Nv. {n},Ур. {n}
)";
  // The view points at static storage, so it stays valid after the return.
  return kTable;
}

void ResultTexts::Install() {
  // An empty string means the table was accepted. A refusal is only logged, and start-up carries
  // on.
  if (const std::string error = host::Localization::Instance().LoadFallbackCSV(Table());
      !error.empty()) {
    host::Log::Error("The result screens' own texts were refused: " + error);
  }
}

std::string ResultTexts::Filled(
    std::string_view key, std::initializer_list<std::pair<std::string_view, long long>> values) {
  // Each pair replaces the first occurrence of its mark: {"n", 5} turns "Level {n}" into "Level
  // 5". A mark the text lacks is skipped, and one without a value stays in place for the caller,
  // as TendencyText relies on for {ms}.
  std::string text = host::Localization::Instance().Get(key);
  for (const auto& [name, value] : values) {
    const std::string mark = "{" + std::string(name) + "}";
    if (const auto at = text.find(mark); at != std::string::npos) {
      text.replace(at, mark.size(), std::to_string(value));
    }
  }
  return text;
}
