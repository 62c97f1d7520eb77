// Built-in texts of the offset and the keys and display screens.
#include "calibration/CalibrationTexts.hpp"

#include "host/core/Log.hpp"
#include "host/ui/Localization.hpp"

std::string_view CalibrationTexts::Table() {
  static constexpr std::string_view kTable = R"(KEY,English,Vietnamese,Japanese,Spainish,Russian
cal_title,Audio and video offset,Độ lệch âm thanh và hình ảnh,音と映像のずれ,Desfase de audio y vídeo,Сдвиг звука и изображения
cal_help,"Press Start, listen to four clicks, then tap along with the next sixteen: a lane key, Space, a controller button or the pad below.","Nhấn Bắt đầu, nghe bốn tiếng gõ, rồi gõ theo mười sáu tiếng tiếp theo: một phím làn, phím cách, một nút tay cầm hoặc ô bên dưới.",スタートを押して4回のクリックを聞き、続く16回に合わせてタップ:レーンのキー、スペース、コントローラーのボタン、または下のパッド。,"Pulsa Empezar, escucha cuatro clics y sigue los dieciséis siguientes: una tecla de carril, Espacio, un botón del mando o el panel de abajo.","Нажмите «Старт», послушайте четыре щелчка, затем отстучите следующие шестнадцать: клавишей дорожки, пробелом, кнопкой геймпада или на панели ниже."
cal_start,Start,Bắt đầu,スタート,Empezar,Старт
cal_stop,Stop,Dừng,ストップ,Parar,Стоп
cal_again,Again,Lại,もう一度,Otra vez,Ещё раз
cal_save,Save,Lưu,保存,Guardar,Сохранить
cal_keys,Keys and display,Phím và hiển thị,キーと表示,Teclas y pantalla,Клавиши и экран
cal_back,Back,Quay lại,戻る,Volver,Назад
cal_output,Sound output: {name},Đầu ra âm thanh: {name},音声出力:{name},Salida de sonido: {name},Вывод звука: {name}
cal_no_output,"Sound output: none found, playing silently","Đầu ra âm thanh: không tìm thấy, chơi không tiếng",音声出力:見つかりません(無音で再生),"Salida de sonido: ninguna, se juega en silencio","Вывод звука: не найден, игра без звука"
cal_spread,Measured with a spread of {ms},Đã đo với độ phân tán {ms},測定時のばらつき {ms},Medido con una dispersión de {ms},Измерено с разбросом {ms}
cal_press_start,Press Start,Nhấn Bắt đầu,スタートを押して,Pulsa Empezar,Нажмите «Старт»
cal_listen,Listen…,Hãy nghe…,聞いて…,Escucha…,Слушайте…
cal_tap_along,Tap along: {n} of {total},Gõ theo: {n} trên {total},タップ:{n} / {total},Sigue el ritmo: {n} de {total},Отстукивайте: {n} из {total}
cal_no_offset,No offset found,Không tìm thấy độ lệch,ずれが見つかりません,No se encontró desfase,Сдвиг не найден
cal_done,Done: press Save to keep it,Xong: nhấn Lưu để giữ lại,完了:保存を押して残す,Listo: pulsa Guardar para conservarlo,"Готово: нажмите «Сохранить», чтобы оставить"
cal_median,"Median {median}, spread {spread} ms over {taps} taps","Trung vị {median}, độ phân tán {spread} ms qua {taps} lần gõ",中央値 {median}、ばらつき {spread} ms({taps} 回のタップ),"Mediana {median}, dispersión {spread} ms en {taps} toques","Медиана {median}, разброс {spread} мс по {taps} нажатиям"
cal_saved,Saved for this sound output,Đã lưu cho đầu ra âm thanh này,この音声出力用に保存しました,Guardado para esta salida de sonido,Сохранено для этого вывода звука
cal_offset,Offset {ms},Độ lệch {ms},ずれ {ms},Desfase {ms},Сдвиг {ms}
cal_later,(presses count later),(lần nhấn được tính muộn hơn),(押したタイミングを遅めに数える),(las pulsaciones cuentan más tarde),(нажатия засчитываются позже)
cal_earlier,(presses count earlier),(lần nhấn được tính sớm hơn),(押したタイミングを早めに数える),(las pulsaciones cuentan antes),(нажатия засчитываются раньше)
cal_ms,ms,ms,ms,ms,мс
cal_offset_button,Offset,Độ lệch,ずれ,Desfase,Сдвиг
ctl_help,"Click a key or a button, then press the one you want. A key or button that already does something else is refused.","Bấm vào một phím hoặc nút, rồi nhấn phím bạn muốn. Phím hoặc nút đã có việc khác sẽ bị từ chối.",キーかボタンをクリックしてから、使いたいものを押してください。ほかの操作に使われているものは使えません。,"Haz clic en una tecla o un botón y pulsa el que quieras. Se rechaza una tecla o botón que ya hace otra cosa.","Щёлкните клавишу или кнопку, затем нажмите нужную. Клавиша или кнопка, которая уже занята, не принимается."
ctl_keyboard,Keyboard,Bàn phím,キーボード,Teclado,Клавиатура
ctl_controller,Controller,Tay cầm,コントローラー,Mando,Геймпад
ctl_lane,Lane {n},Làn {n},レーン{n},Carril {n},Дорожка {n}
ctl_pause,Pause,Tạm dừng,一時停止,Pausa,Пауза
ctl_defaults,Default keys,Phím mặc định,初期設定のキー,Teclas por defecto,Клавиши по умолчанию
ctl_defaults_done,Back to the default keys and buttons,Đã trở về phím và nút mặc định,キーとボタンを初期設定に戻しました,Vuelven las teclas y botones por defecto,Возвращены клавиши и кнопки по умолчанию
ctl_press_key,Press a key for {action},Nhấn một phím cho {action},{action}のキーを押して,Pulsa una tecla para {action},Нажмите клавишу для: {action}
ctl_press_button,Press a controller button for {action},Nhấn một nút tay cầm cho {action},{action}のコントローラーボタンを押して,Pulsa un botón del mando para {action},Нажмите кнопку геймпада для: {action}
ctl_frame_rate,Frame rate: {rate},Tốc độ khung hình: {rate},フレームレート:{rate},Fotogramas: {rate},Частота кадров: {rate}
ctl_per_second,{n} a second,{n} mỗi giây,毎秒{n},{n} por segundo,{n} в секунду
ctl_uncapped,uncapped (vsync),không giới hạn (vsync),上限なし(vsync),sin límite (vsync),без ограничения (vsync)
ctl_fps,Frames-per-second readout: {state},Hiện số khung hình mỗi giây: {state},フレームレート表示:{state},Contador de fotogramas: {state},Счётчик кадров: {state}
ctl_band,Choose the difficulty per song: {state},Chọn độ khó cho từng bài: {state},曲ごとに難易度を選ぶ:{state},Elegir la dificultad por canción: {state},Выбор сложности для каждой песни: {state}
ctl_on,on,bật,オン,sí,вкл.
ctl_off,off,tắt,オフ,no,выкл.
)";
  return kTable;
}

void CalibrationTexts::Install() {
  if (const std::string error = host::Localization::Instance().LoadFallbackCSV(Table());
      !error.empty()) {
    host::Log::Error("The offset screens' own texts were refused: " + error);
  }
}

std::string CalibrationTexts::Get(std::string_view key) {
  return host::Localization::Instance().Get(key);
}

std::string CalibrationTexts::Format(
    std::string_view key, std::initializer_list<std::pair<std::string_view, std::string>> values) {
  std::string text = Get(key);
  for (const auto& [name, value] : values) {
    const std::string token = "{" + std::string(name) + "}";
    for (auto at = text.find(token); at != std::string::npos;
         at = text.find(token, at + value.size())) {
      text.replace(at, token.size(), value);
    }
  }
  return text;
}
