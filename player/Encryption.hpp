// AES-128-CBC with PKCS#7 over UTF-8 text, stored as Base64: the cipher of both stored forms.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class Encryption {
 public:
  // Key and IV of one call: the key text's UTF-8 bytes copied into 16 zero bytes (cut after
  // the 16th), the IV the same 16 bytes.
  struct CipherParameters {
    std::array<std::uint8_t, 16> key{};
    std::array<std::uint8_t, 16> iv{};
  };
  static CipherParameters GetRijndaelManaged(std::string_view keyText);

  // Base64 of the encrypted UTF-8 bytes of `plainText`; "" only if the cipher itself fails.
  static std::string Encrypt(std::string_view plainText, std::string_view keyText);
  // The decrypted text, or "" on bad Base64, a wrong length or bad padding; then the warning
  // "Decode Exception: <reason>" is logged and `result` gets false. `result` gets true once
  // the Base64 decoded. Bytes that are not UTF-8 come back as U+FFFD.
  static std::string Decrypt(std::string_view encryptedText, std::string_view keyText,
                             const std::function<void(bool)>& result = {});
  // The same as Decrypt without the log line: nullopt with the reason on failure.
  static std::optional<std::string> TryDecrypt(std::string_view encryptedText,
                                               std::string_view keyText, std::string* error,
                                               bool* base64Ok = nullptr);

  // Standard alphabet, "=" padding, no line breaks.
  static std::string ToBase64(std::string_view bytes);
  // Strict decoding; ASCII white space is skipped. nullopt with the reason on bad text.
  static std::optional<std::string> FromBase64(std::string_view text, std::string* error);

  static std::optional<std::string> EncryptBytes(std::string_view bytes, std::string_view keyText);
  static std::optional<std::string> DecryptBytes(std::string_view bytes, std::string_view keyText,
                                                 std::string* error);

  // `bytes` with every invalid UTF-8 sequence replaced by U+FFFD.
  static std::string SanitizeUtf8(std::string_view bytes);
};
