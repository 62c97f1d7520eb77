// Built-in texts of sharing.
#include "social/ShareTexts.hpp"

#include <string>

#include "host/core/Log.hpp"
#include "host/ui/Localization.hpp"

// Holds the sharing texts as a CSV table and loads them as the fallback of host::Localization. The
// header row names the languages, and each further row starts with its key. SocialPost replaces
// {path} itself, so a translation has to keep that mark. Install logs a refused table and carries
// on, as an empty string from the loader means success.
std::string_view ShareTexts::Table() {
  static constexpr std::string_view kTable = R"(KEY,English,Vietnamese,Japanese,Spainish,Russian
share_title,Share your result,Chia sẻ kết quả của bạn,結果をシェア,Comparte tu resultado,Поделитесь результатом
share_comment,Say something about it,Viết vài lời về nó,ひとこと添えよう,Escribe algo sobre esto,Напишите пару слов
share_cancel,Cancel,Hủy,キャンセル,Cancelar,Отмена
share_send,Share,Chia sẻ,シェア,Compartir,Поделиться
share_saved,Saved to {path},Đã lưu vào {path},保存しました: {path},Guardado en {path},Сохранено: {path}
resultscene_postingtoFB,Saving your picture...,Đang lưu ảnh...,画像を保存しています...,Guardando tu imagen...,Сохраняем снимок...
resultscene_failedtopost,The picture could not be saved.,Không lưu được ảnh.,画像を保存できませんでした。,No se pudo guardar la imagen.,Не удалось сохранить снимок.
)";
  return kTable;
}

void ShareTexts::Install() {
  if (const std::string error = host::Localization::Instance().LoadFallbackCSV(Table());
      !error.empty()) {
    host::Log::Error("The share texts were refused: " + error);
  }
}
