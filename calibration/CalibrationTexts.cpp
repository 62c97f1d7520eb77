// Built-in texts of the timing and keys-and-display screens.
#include "calibration/CalibrationTexts.hpp"

#include "host/core/Log.hpp"
#include "host/ui/Localization.hpp"

// Supplies the wording of the timing and keys screens and fills in its variable parts. The table
// is a CSV text built into the program; Install hands it once to the localisation system, and from
// then on Get asks that system, not the table, for a key. A text set by key on a label and one
// fetched through Get therefore draw on the same rows. Install has to run before the first lookup,
// which RegisterCalibrationScenes sees to by calling it ahead of registering the screens.
std::string_view CalibrationTexts::Table() {
  // The header row follows the opening bracket directly, so that no empty line comes before it.
  // Each row needs all six cells in the header's order, and a cell that contains a comma must
  // stand in double quotes. The raw string ends at the first closing bracket followed by a double
  // quote, so a quoted cell must not end in a closing bracket; the cells that do, such as those of
  // cal_later, are unquoted. Names in braces must be spelled alike in every language and match the
  // names that callers pass to Get.
  static constexpr std::string_view kTable = R"(KEY,English,Vietnamese,Japanese,Spainish,Russian
cal_title,Audio and video offset,Độ lệch âm thanh và hình ảnh,音と映像のずれ,Desfase de audio y vídeo,Сдвиг звука и изображения
cal_help,"Press Start, listen to four clicks, then tap along with the next sixteen: a lane key, Space, a controller button or the pad below.","Nhấn Bắt đầu, nghe bốn tiếng gõ, rồi gõ theo mười sáu tiếng tiếp theo: một phím làn, Space, một nút tay cầm hoặc ô bên dưới.",スタートを押して4回のクリックを聞き、続く16回に合わせてタップしてください: レーンのキー、Space、コントローラーのボタン、または下のパッド。,"Pulsa Empezar, escucha cuatro clics y luego marca los dieciséis siguientes: una tecla de carril, Espacio, un botón del mando o el panel de abajo.","Нажмите «Старт», послушайте четыре щелчка, затем отстучите следующие шестнадцать: клавишей дорожки, пробелом, кнопкой контроллера или на панели ниже."
cal_device,Sound output: {name},Đầu ra âm thanh: {name},音声出力: {name},Salida de sonido: {name},Вывод звука: {name}
cal_device_none,"Sound output: none found, playing silently","Đầu ra âm thanh: không tìm thấy, phát không tiếng",音声出力: 見つからないため無音で再生,"Salida de sonido: no encontrada, sin sonido","Вывод звука: не найден, играем без звука"
cal_ms,{n} ms,{n} ms,{n} ms,{n} ms,{n} мс
cal_spread,Measured with a spread of {ms},Đo với độ lệch {ms},ばらつき {ms} で測定済み,Medido con una dispersión de {ms},Измерено с разбросом {ms}
cal_press_start,Press Start,Nhấn Bắt đầu,スタートを押してください,Pulsa Empezar,Нажмите «Старт»
cal_start,Start,Bắt đầu,スタート,Empezar,Старт
cal_stop,Stop,Dừng,ストップ,Parar,Стоп
cal_again,Again,Lại,もう一度,Otra vez,Ещё раз
cal_save,Save,Lưu,保存,Guardar,Сохранить
cal_keys,Keys and display,Phím và hiển thị,キーと表示,Teclas y pantalla,Клавиши и экран
cal_back,Back,Quay lại,戻る,Volver,Назад
cal_no_player,The metronome could not be played,Không phát được máy đếm nhịp,メトロノームを再生できませんでした,No se pudo tocar el metrónomo,Не удалось воспроизвести метроном
cal_listen,Listen…,Hãy nghe…,聞いて…,Escucha…,Слушайте…
cal_listen_n,Listen… {n},Hãy nghe… {n},聞いて… {n},Escucha… {n},Слушайте… {n}
cal_tap_along,Tap along: {a} of {b},Gõ theo: {a} / {b},タップ: {a} / {b},Marca: {a} de {b},Отстучите: {a} из {b}
cal_no_offset,No offset found,Không tìm được độ lệch,ずれを測れませんでした,No se encontró desfase,Сдвиг не найден
cal_too_few,"Only {a} taps were on the beat; tap along to at least {b} of the clicks","Chỉ {a} lần gõ trúng nhịp; hãy gõ theo ít nhất {b} tiếng","拍に合ったタップは {a} 回だけでした。少なくとも {b} 回のクリックに合わせてタップしてください","Solo {a} toques cayeron en el pulso; marca al menos {b} de los clics","Только {a} нажатий попали в такт; отстучите хотя бы {b} щелчков"
cal_uneven,"The taps were too uneven to tell an offset; try again, tapping with the clicks","Các lần gõ quá lệch nhau để đo; hãy thử lại, gõ cùng tiếng gõ",タップのばらつきが大きすぎて測れません。クリックに合わせてもう一度どうぞ,"Los toques fueron demasiado irregulares para medir; inténtalo de nuevo, al ritmo de los clics","Нажатия слишком неровные, чтобы измерить сдвиг; попробуйте ещё раз в такт щелчкам"
cal_done,Done: press Save to keep it,Xong: nhấn Lưu để giữ,完了: 保存を押すと残ります,Listo: pulsa Guardar para conservarlo,Готово: нажмите «Сохранить»
cal_median,"Median {m}, spread {s} over {n} taps","Trung vị {m}, độ lệch {s} qua {n} lần gõ",中央値 {m}、ばらつき {s}、タップ {n} 回,"Mediana {m}, dispersión {s} en {n} toques","Медиана {m}, разброс {s} по {n} нажатиям"
cal_saved,Saved for this sound output,Đã lưu cho đầu ra âm thanh này,この音声出力用に保存しました,Guardado para esta salida de sonido,Сохранено для этого вывода звука
cal_offset,Offset {ms},Độ lệch {ms},ずれ {ms},Desfase {ms},Сдвиг {ms}
cal_later,(presses count later),(lần nhấn được tính muộn hơn),(押した時刻を遅く数えます),(las pulsaciones cuentan más tarde),(нажатия засчитываются позже)
cal_earlier,(presses count earlier),(lần nhấn được tính sớm hơn),(押した時刻を早く数えます),(las pulsaciones cuentan antes),(нажатия засчитываются раньше)
cal_controls_help,"Click a key or a button, then press the one you want. A key or button that already does something else is refused.","Nhấn vào một phím hoặc nút, rồi bấm phím bạn muốn. Phím hoặc nút đã làm việc khác sẽ bị từ chối.",キーかボタンをクリックし、使うものを押してください。使用中のものは選べません。,"Haz clic en una tecla o un botón y pulsa el que quieras. Una tecla o un botón que ya hace otra cosa se rechaza.","Нажмите на клавишу или кнопку, затем нажмите нужную. Клавиша или кнопка, которая уже занята, не подойдёт."
cal_keyboard,Keyboard,Bàn phím,キーボード,Teclado,Клавиатура
cal_controller,Controller,Tay cầm,コントローラー,Mando,Контроллер
cal_lane_1,Lane 1,Làn 1,レーン 1,Carril 1,Дорожка 1
cal_lane_2,Lane 2,Làn 2,レーン 2,Carril 2,Дорожка 2
cal_lane_3,Lane 3,Làn 3,レーン 3,Carril 3,Дорожка 3
cal_lane_4,Lane 4,Làn 4,レーン 4,Carril 4,Дорожка 4
cal_pause,Pause,Tạm dừng,一時停止,Pausa,Пауза
cal_defaults,Default keys,Phím mặc định,標準のキー,Teclas por defecto,Клавиши по умолчанию
cal_defaults_done,Back to the default keys and buttons,Đã trở về phím và nút mặc định,標準のキーとボタンに戻しました,Vuelven las teclas y botones por defecto,Возвращены клавиши и кнопки по умолчанию
cal_press_key,Press a key for {action},Bấm một phím cho {action},{action} のキーを押してください,Pulsa una tecla para {action},Нажмите клавишу для: {action}
cal_press_button,Press a controller button for {action},Bấm một nút tay cầm cho {action},{action} のコントローラーボタンを押してください,Pulsa un botón del mando para {action},Нажмите кнопку контроллера для: {action}
cal_bound_to,{key} is already bound to {action},{key} đã được gán cho {action},{key} はすでに {action} に割り当てられています,{key} ya está asignada a {action},{key} уже назначена: {action}
cal_unreadable,That is no key or button the game can read,Đây không phải phím hoặc nút mà trò chơi đọc được,ゲームが読めるキーやボタンではありません,No es una tecla ni un botón que el juego pueda leer,Эту клавишу или кнопку игра не читает
cal_frame_rate,Frame rate: {v},Tốc độ khung hình: {v},フレームレート: {v},Fotogramas: {v},Частота кадров: {v}
cal_uncapped,uncapped (vsync),không giới hạn (vsync),上限なし (vsync),sin límite (vsync),без ограничения (vsync)
cal_per_second,{n} a second,{n} mỗi giây,毎秒 {n},{n} por segundo,{n} в секунду
cal_fps,Frames-per-second readout: {v},Hiện số khung hình mỗi giây: {v},フレームレート表示: {v},Contador de fotogramas: {v},Счётчик кадров: {v}
cal_band,Choose the difficulty per song: {v},Chọn độ khó cho từng bài: {v},曲ごとに難易度を選ぶ: {v},Elegir la dificultad por canción: {v},Выбор сложности для каждой песни: {v}
cal_on,on,bật,オン,sí,вкл.
cal_off,off,tắt,オフ,no,выкл.
cal_offset_button,Offset,Độ lệch,ずれ,Desfase,Сдвиг
)";
  // The view points into a string literal, which lives as long as the program, so callers may keep
  // it without copying.
  return kTable;
}

// Loads the table as a fallback and does not throw or report failure to its caller: a refused
// table leaves a line in the log, and the program carries on without these texts.
void CalibrationTexts::Install() {
  // LoadFallbackCSV answers with an error text, and an empty one means success. The string is
  // declared inside the condition, so it exists only for this check and the log line.
  if (const std::string error = host::Localization::Instance().LoadFallbackCSV(Table());
      !error.empty()) {
    host::Log::Error("The timing screens' own texts were refused: " + error);
  }
}

// Looks the key up on each call and returns a finished string that does not follow a later change
// of language. Screens therefore call it again when they redraw. With no values given, the text
// comes back as the localisation system answered it.
std::string CalibrationTexts::Get(
    std::string_view key, std::initializer_list<std::pair<std::string_view, std::string>> values) {
  // A string of its own, which the loop below can change without touching the stored text.
  std::string text = host::Localization::Instance().Get(key);
  // The pairs are applied in the order given, each over the whole text. A name that does not occur
  // in the text is skipped, and a place for which no value was passed stays visible in braces.
  for (const auto& [name, value] : values) {
    // The braces are part of what is searched for, so the name "n" matches "{n}" and not a letter
    // n in a word. Both braces are plain ASCII, so in UTF-8 a match cannot begin inside a
    // Vietnamese, Japanese or Russian character.
    const std::string place = "{" + std::string(name) + "}";
    // Replaces each occurrence, not just the first. The search resumes behind the inserted value,
    // so a value that contains its own place, such as "{n}" for n, cannot keep the loop running
    // for ever.
    for (auto at = text.find(place); at != std::string::npos;
         at = text.find(place, at + value.size())) {
      // Value and place may differ in length: in "Tap along: {a} of {b}", putting 3 for a shortens
      // the text by two characters, and the next pair is searched for in the result, "Tap along: 3
      // of {b}".
      text.replace(at, place.size(), value);
    }
  }
  return text;
}
