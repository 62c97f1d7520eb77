// Built-in texts of the challenge and ranking screens.
#include "onlineui/OnlineTexts.hpp"

#include <string>

#include "host/core/Log.hpp"
#include "host/ui/Localization.hpp"

// Holds the screens' own words as one CSV table and hands it to the localisation as a fallback.
// Install passes Table's view to the loader and logs a refusal. Screens then look the texts up by
// their "ol_" keys.
std::string_view OnlineTexts::Table() {
  // The header fixes the column order, so a new line needs its key and then five texts in that
  // order. A text with a comma must stand in double quotes, as the Russian ol_login_note does, or
  // it would split into two cells. Keep "{n}" in each language of ol_crowns and ol_stars, since
  // the level ranking puts the number there. The raw string ends at the first parenthesis followed
  // by a double quote, so a cell must not contain that pair.
  static constexpr std::string_view kTable = R"(KEY,English,Vietnamese,Japanese,Spainish,Russian
ol_challenges,Challenges,Thử thách,チャレンジ,Desafíos,Испытания
ol_subtitle,One song per level. Beat the world!,Mỗi cấp một bài. Hãy vượt qua cả thế giới!,レベルごとに1曲。世界に挑もう!,Una canción por nivel. ¡Supera al mundo!,Одна песня на уровень. Обгоните весь мир!
ol_beginner,BEGINNER,NGƯỜI MỚI,ビギナー,PRINCIPIANTE,НОВИЧОК
ol_skilled,SKILLED,THÀNH THẠO,上級者,EXPERTO,ОПЫТНЫЙ
ol_master,MASTER,BẬC THẦY,マスター,MAESTRO,МАСТЕР
ol_world_best,World best,Kỷ lục thế giới,世界ベスト,Récord mundial,Мировой рекорд
ol_your_best,Your best,Kỷ lục của bạn,自己ベスト,Tu récord,Ваш рекорд
ol_play,Play,Chơi,プレイ,Jugar,Играть
ol_leaders,Leaders,Dẫn đầu,上位,Líderes,Лидеры
ol_online,Online,Trực tuyến,オンライン,En línea,Онлайн
ol_back,Back,Quay lại,戻る,Volver,Назад
ol_close,Close,Đóng,閉じる,Cerrar,Закрыть
ol_week,Best of the week,Xuất sắc nhất tuần,今週のベスト,Lo mejor de la semana,Лучшие за неделю
ol_loading,Loading...,Đang tải...,読み込み中...,Cargando...,Загрузка...
ol_no_scores,No scores yet this week. Play a challenge!,Tuần này chưa có điểm. Hãy chơi một thử thách!,今週のスコアはまだありません。チャレンジしよう!,Aún no hay puntuaciones esta semana. ¡Juega un desafío!,На этой неделе результатов пока нет. Сыграйте испытание!
ol_friends,Friends on this song,Bạn bè với bài này,この曲の友達,Amigos en esta canción,Друзья в этой песне
ol_login_note,Log in to compare this song with your friends,Đăng nhập để so sánh bài này với bạn bè,ログインしてこの曲を友達と比べよう,Inicia sesión para comparar esta canción con tus amigos,"Войдите, чтобы сравнить эту песню с друзьями"
ol_leaderboard,Leaderboard,Bảng xếp hạng,リーダーボード,Marcadores,Лидеры
ol_unknown,Unknown,Không rõ,不明,Desconocido,Неизвестно
ol_crowns,{n} crowns,{n} vương miện,クラウン{n},{n} coronas,корон: {n}
ol_stars,{n} stars,{n} sao,スター{n},{n} estrellas,звёзд: {n}
ol_set_best,Play to set your best!,Hãy chơi để lập kỷ lục!,プレイして自己ベストを作ろう!,¡Juega para marcar tu récord!,"Сыграйте, чтобы поставить рекорд!"
ol_no_score,No score yet,Chưa có điểm,スコアなし,Sin puntuación,Пока нет результата
ol_tab_friends,Friends,Bạn bè,友達,Amigos,Друзья
ol_tab_global,Global,Toàn cầu,全世界,Global,Весь мир
ol_crowns_head,Crowns,Vương miện,クラウン,Coronas,Короны
ol_stars_head,Stars,Sao,スター,Estrellas,Звёзды
ol_login_friends,Log in to see your friends,Đăng nhập để xem bạn bè,ログインして友達を見よう,Inicia sesión para ver a tus amigos,"Войдите, чтобы увидеть друзей"
ol_login,Log in,Đăng nhập,ログイン,Iniciar sesión,Войти
)";
  // The view stays valid after the return because the table is static.
  return kTable;
}

void OnlineTexts::Install() {
  // An empty string from the loader means success. A refused table is only logged, and the caller
  // carries on without these texts.
  if (const std::string error = host::Localization::Instance().LoadFallbackCSV(Table());
      !error.empty()) {
    host::Log::Error("The challenge screens' own texts were refused: " + error);
  }
}
