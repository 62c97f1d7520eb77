// Built-in menu texts.
#include "menus/screens/MenuTexts.hpp"

#include <string>

#include "host/core/Log.hpp"
#include "host/ui/Localization.hpp"

// Holds the menus' fallback texts as one CSV block compiled into the program and hands that block
// to the localisation system. Install passes the view from Table to LoadFallbackCSV, which answers
// with an error text that is empty when the table was taken. Nothing is parsed here and no state
// is kept between calls. Menu code reads the texts by key through host::Localization, as
// PurchasePrompt does with menu_buy_ask, so Install has to run before such a key can be answered
// from this table.
std::string_view MenuTexts::Table() {
  // A row is one key and its five texts in the order of the header row, so a new row needs six
  // fields. A text with an ASCII comma stands in double quotes, as in menu_timing, or the comma
  // would start a new field and shift the later languages; the Japanese 、 needs no quotes. Keep
  // the marks {n} and {title} unchanged in every language, because PurchasePrompt swaps them for
  // the number and the song name. The raw string takes quotes and line breaks as written, but a
  // closing bracket directly followed by a double quote would end it early.
  static constexpr std::string_view kTable = R"(KEY,English,Vietnamese,Japanese,Spainish,Russian
menu_cat_1,Easy,Dễ,かんたん,Fácil,Легко
menu_cat_2,Medium,Vừa,ふつう,Medio,Средне
menu_cat_3,Hard,Khó,むずかしい,Difícil,Сложно
menu_cat_4,My music,Nhạc của tôi,マイ曲,Mi música,Моя музыка
menu_own_new,New,Mới,新規,Nueva,Новая
menu_own_ready,Ready,Sẵn sàng,準備完了,Lista,Готова
menu_own_unplayable,Can't play,Không chơi được,プレイ不可,No se puede jugar,Нельзя сыграть
menu_no_own_music,"No music files yet: put .mp3, .wav, .mid, .midi or .kar files in your Music folder.","Chưa có tệp nhạc: hãy đặt tệp .mp3, .wav, .mid, .midi hoặc .kar vào thư mục Nhạc.",音楽ファイルがまだありません。ミュージックフォルダーに .mp3、.wav、.mid、.midi、.kar ファイルを入れてください。,"Aún no hay archivos de música: pon archivos .mp3, .wav, .mid, .midi o .kar en tu carpeta Música.","Музыкальных файлов пока нет: положите файлы .mp3, .wav, .mid, .midi или .kar в папку «Музыка»."
menu_search,Search titles or artists,Tìm tên bài hoặc nghệ sĩ,曲名やアーティストで検索,Buscar título o artista,Поиск по названию или автору
menu_tab_home,Home,Trang chủ,ホーム,Inicio,Главная
menu_tab_songs,Songs,Bài hát,曲,Canciones,Песни
menu_tab_challenge,Challenge,Thử thách,チャレンジ,Desafío,Испытание
menu_tab_settings,Settings,Cài đặt,設定,Ajustes,Настройки
menu_hot_new,Hot and new songs,Bài hát hot và mới,人気曲と新曲,Canciones populares y nuevas,Популярные и новые песни
menu_top_players,Top players,Người chơi hàng đầu,トッププレイヤー,Mejores jugadores,Лучшие игроки
menu_top_offline,The top players appear when the game can reach its server.,Người chơi hàng đầu sẽ hiện khi trò chơi kết nối được máy chủ.,サーバーにつながるとトッププレイヤーが表示されます。,Los mejores jugadores aparecen cuando el juego llega a su servidor.,"Лучшие игроки появятся, когда игра подключится к серверу."
menu_top_none,No player is ranked yet.,Chưa có người chơi nào được xếp hạng.,まだランキングに載ったプレイヤーはいません。,Todavía no hay jugadores clasificados.,Пока в рейтинге нет игроков.
menu_last_played,Last played,Chơi gần đây,最後にプレイ,Última jugada,Последняя песня
menu_free_diamonds,Free diamonds,Kim cương miễn phí,無料ダイヤ,Diamantes gratis,Бесплатные алмазы
menu_not_enough_diamonds,Not enough diamonds for this song yet.,Chưa đủ kim cương cho bài hát này.,この曲にはダイヤが足りません。,Aún no tienes diamantes suficientes para esta canción.,Пока не хватает алмазов на эту песню.
menu_no_favourites,"No favourites yet: tap the heart on a song to keep it here.","Chưa có bài yêu thích: chạm vào trái tim trên một bài để lưu ở đây.",お気に入りはまだありません。曲のハートをタップするとここに入ります。,"Aún no hay favoritas: toca el corazón de una canción para guardarla aquí.","Избранного пока нет: нажмите на сердце у песни, чтобы она появилась здесь."
menu_no_match,No song matches the search.,Không có bài nào khớp với tìm kiếm.,検索に合う曲はありません。,Ninguna canción coincide con la búsqueda.,Ни одна песня не подходит под поиск.
menu_no_songs,No songs here yet.,Chưa có bài hát nào ở đây.,ここにはまだ曲がありません。,Aún no hay canciones aquí.,Здесь пока нет песен.
menu_sound,Music,Âm nhạc,音楽,Música,Музыка
menu_language,Language,Ngôn ngữ,言語,Idioma,Язык
menu_feedback,Feedback,Góp ý,ご意見,Comentarios,Отзыв
menu_request,Request a song,Yêu cầu bài hát,曲をリクエスト,Pedir una canción,Заказать песню
menu_tutorial,Replay tutorial,Xem lại hướng dẫn,チュートリアルをもう一度,Repetir tutorial,Пройти обучение снова
menu_timing,"Timing, keys and display","Độ trễ, phím và hiển thị",タイミング・キー・表示,"Sincronía, teclas y pantalla","Задержка, клавиши и экран"
menu_fanpage,Fan page,Trang người hâm mộ,ファンページ,Página de fans,Страница фанатов
menu_invite,Invite friends,Mời bạn bè,友達を招待,Invitar amigos,Пригласить друзей
menu_choose_language,Choose a language,Chọn ngôn ngữ,言語を選択,Elige un idioma,Выберите язык
menu_close,Close,Đóng,閉じる,Cerrar,Закрыть
menu_feedback_short,Please write at least 6 characters.,Vui lòng viết ít nhất 6 ký tự.,6文字以上入力してください。,Escribe al menos 6 caracteres.,Напишите не меньше 6 символов.
menu_feedback_offline,"Not sent: the server cannot be reached. Your text is kept, try again later.","Chưa gửi được: không kết nối được máy chủ. Nội dung vẫn được giữ, hãy thử lại sau.",送信できませんでした: サーバーに接続できません。文章は残っています。後でもう一度お試しください。,"No enviado: no se puede contactar con el servidor. Tu texto se conserva, inténtalo más tarde.","Не отправлено: сервер недоступен. Текст сохранён, попробуйте позже."
menu_inbox,Messages,Tin nhắn,お知らせ,Mensajes,Сообщения
menu_weekly,Weekly reward,Phần thưởng tuần,週間報酬,Premio semanal,Недельная награда
menu_battle,Battle,Đối đầu,対戦,Batalla,Битва
menu_play,Play,Chơi,プレイ,Jugar,Играть
menu_online,Play online,Chơi trực tuyến,オンライン対戦,Jugar en línea,Играть онлайн
menu_ok,OK,OK,OK,OK,OK
menu_missing_one,"You need 1 more diamond. Watch a video for free diamonds, or earn them from quests and level rewards.","Bạn cần thêm 1 kim cương. Xem video để nhận kim cương miễn phí, hoặc nhận từ nhiệm vụ và phần thưởng cấp độ.",ダイヤがあと1個必要です。動画を見て無料ダイヤをもらうか、クエストやレベル報酬で集めましょう。,"Te falta 1 diamante. Mira un vídeo para conseguir diamantes gratis, o gánalos con misiones y premios de nivel.","Не хватает 1 алмаза. Посмотрите видео, чтобы получить алмазы бесплатно, или заработайте их в заданиях и наградах за уровень."
menu_missing_many,"You need {n} more diamonds. Watch a video for free diamonds, or earn them from quests and level rewards.","Bạn cần thêm {n} kim cương. Xem video để nhận kim cương miễn phí, hoặc nhận từ nhiệm vụ và phần thưởng cấp độ.",ダイヤがあと{n}個必要です。動画を見て無料ダイヤをもらうか、クエストやレベル報酬で集めましょう。,"Te faltan {n} diamantes. Mira un vídeo para conseguir diamantes gratis, o gánalos con misiones y premios de nivel.","Не хватает алмазов: {n}. Посмотрите видео, чтобы получить алмазы бесплатно, или заработайте их в заданиях и наградах за уровень."
menu_buy_ask,Unlock {title} for {n} diamonds?,Mở khóa {title} với {n} kim cương?,{title}をダイヤ{n}個で解放しますか?,¿Desbloquear {title} por {n} diamantes?,Открыть {title} за {n} алм.?
menu_buy,Unlock,Mở khóa,解放する,Desbloquear,Открыть
menu_cancel,Cancel,Hủy,キャンセル,Cancelar,Отмена
menu_badge_new,NEW,MỚI,NEW,NUEVA,НОВАЯ
menu_badge_hot,HOT,HOT,人気,TOP,ХИТ
menu_quit,Quit,Thoát,終了,Salir,Выйти
menu_quit_ask,Quit the game?,Thoát trò chơi?,ゲームを終了しますか?,¿Salir del juego?,Выйти из игры?
menu_quit_stay,Keep playing,Chơi tiếp,続ける,Seguir jugando,Остаться
menu_rate_title,Enjoying the game? Give it five stars!,Bạn thích trò chơi? Hãy tặng năm sao!,ゲームを楽しんでいますか? 星5つで応援してください!,¿Te gusta el juego? ¡Dale cinco estrellas!,Нравится игра? Поставьте пять звёзд!
menu_rate_now,Rate now,Đánh giá ngay,今すぐ評価,Valorar ahora,Оценить
menu_rate_later,Later,Để sau,あとで,Más tarde,Позже
menu_login_title,Log in to see how your friends play,Đăng nhập để xem bạn bè chơi thế nào,ログインして友達のプレイを見よう,Inicia sesión para ver cómo juegan tus amigos,"Войдите, чтобы видеть игру друзей"
menu_login,Log in,Đăng nhập,ログイン,Iniciar sesión,Войти
pu_requestsong_title,Request a song,Yêu cầu bài hát,曲をリクエスト,Pedir una canción,Заказать песню
pu_requestsong_btn,Send request,Gửi yêu cầu,リクエストを送信,Enviar petición,Отправить
pu_requestsong_subject,Which song would you like to play?,Bạn muốn chơi bài hát nào?,どの曲をプレイしたいですか?,¿Qué canción te gustaría tocar?,Какую песню вы хотите сыграть?
)";
  // Only a pointer and a length are returned, not a copy of the text. The view stays valid after
  // the call because kTable is static; a plain local array would leave it dangling. It spans
  // everything from the header row to the line break after the last text.
  return kTable;
}

// Gives the caller no result: a refused table shows up only in the log, and whoever called Install
// goes on as usual. A change that must react to a refusal therefore has to pass the error on from
// here.
void MenuTexts::Install() {
  // The error string is declared inside the if, so it lives just long enough to be tested and
  // logged. Empty means the table was accepted and the method ends silently; any other content is
  // the reason for the refusal.
  if (const std::string error = host::Localization::Instance().LoadFallbackCSV(Table());
      !error.empty()) {
    // The loader's own reason is appended, since the fixed part of the message tells only which
    // table was refused and not what was wrong with it.
    host::Log::Error("The menus' own texts were refused: " + error);
  }
}
