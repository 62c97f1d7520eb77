// The cipher on OpenSSL libcrypto: a fresh context for every call, nothing kept between calls.
#include "player/Encryption.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "host/core/Log.hpp"

namespace {

// Turns text into Base64 of AES-128-CBC ciphertext and back. Encrypt runs EncryptBytes, then
// ToBase64; TryDecrypt runs FromBase64, DecryptBytes and SanitizeUtf8 in that order and stops at
// the first failure, and Decrypt adds the log line and the callback. Both directions derive key
// and IV through GetRijndaelManaged, so a text only comes back with the key text it was written
// with. The cipher context is held by a unique_ptr with this deleter, which frees it on every
// return path.
struct ContextDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

bool IsBase64Char(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

bool IsSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

Encryption::CipherParameters Encryption::GetRijndaelManaged(std::string_view keyText) {
  CipherParameters parameters;
  // A 5-byte key text leaves eleven zero bytes behind it; of a 20-byte text only the first 16 are
  // copied.
  const std::size_t n = std::min<std::size_t>(keyText.size(), parameters.key.size());
  std::memcpy(parameters.key.data(), keyText.data(), n);
  parameters.iv = parameters.key;
  return parameters;
}

std::string Encryption::ToBase64(std::string_view bytes) {
  if (bytes.empty()) return {};
  // Each started group of 3 bytes becomes 4 characters, and EVP_EncodeBlock also writes a closing
  // NUL. For 16 bytes that is 4 * 6 + 1 = 25, and the resize below drops the NUL to leave 24.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return out;
}

std::optional<std::string> Encryption::FromBase64(std::string_view text, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<std::string> {
    if (error != nullptr) *error = why;
    return std::nullopt;
  };
  // Stored texts have no white space; only copy when some must be skipped.
  std::string clean;
  // This view points either at the caller's text or at `clean`, which is why `clean` is declared
  // outside the block that fills it.
  std::string_view body = text;
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return IsSpace(static_cast<unsigned char>(c)); })) {
    clean.reserve(text.size());
    for (const char c : text) {
      if (!IsSpace(static_cast<unsigned char>(c))) clean.push_back(c);
    }
    body = clean;
  }
  if (body.size() % 4 != 0) return fail("The input is not a valid Base-64 string: wrong length");
  // Counting stops at three, since a third "=" is already enough to refuse the text.
  std::size_t padding = 0;
  while (padding < body.size() && padding < 3 && body[body.size() - 1 - padding] == '=') ++padding;
  if (padding > 2) return fail("The input is not a valid Base-64 string: too much padding");
  const std::string_view digits = body.substr(0, body.size() - padding);
  // "=" is not in the alphabet, so padding in the middle, as in "A=BC", is caught here.
  if (!std::all_of(digits.begin(), digits.end(),
                   [](char c) { return IsBase64Char(static_cast<unsigned char>(c)); })) {
    return fail("The input is not a valid Base-64 string: bad character");
  }
  // Empty or all-blank text is valid and decodes to no bytes; DecryptBytes then refuses it by its
  // length.
  if (body.empty()) return std::string();
  // Four characters give three bytes. "QQ==" decodes to 3 bytes, and taking off its 2 padding
  // characters leaves the single byte "A".
  std::string out(body.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(body.data()),
                                static_cast<int>(body.size()));
  if (n < 0) return fail("The input is not a valid Base-64 string");
  // EVP_DecodeBlock counts the padding as zero bytes.
  out.resize(static_cast<std::size_t>(n) - padding);
  return out;
}

std::optional<std::string> Encryption::EncryptBytes(std::string_view bytes,
                                                    std::string_view keyText) {
  const CipherParameters p = GetRijndaelManaged(keyText);
  Context ctx(EVP_CIPHER_CTX_new());
  if (!ctx ||
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, p.key.data(), p.iv.data()) != 1) {
    return std::nullopt;
  }
  // PKCS#7 adds 1 to 16 bytes, so one extra block is enough room: 5 bytes become 16, and 16 become
  // 32.
  std::string out(bytes.size() + 16, '\0');
  int written = 0;
  int last = 0;
  // Update writes the full blocks and Final puts the padded last block right behind them. The ||
  // guarantees that `written` is set before Final's output address is computed from it.
  if (EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                        reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written,
                          &last) != 1) {
    return std::nullopt;
  }
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

std::optional<std::string> Encryption::DecryptBytes(std::string_view bytes,
                                                    std::string_view keyText, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<std::string> {
    if (error != nullptr) *error = why;
    return std::nullopt;
  };
  // Padding makes even an empty plain text one full block long, so no output of EncryptBytes is
  // empty or a broken multiple of 16.
  if (bytes.empty() || bytes.size() % 16 != 0) {
    return fail("Length of the data to decrypt is invalid");
  }
  const CipherParameters p = GetRijndaelManaged(keyText);
  Context ctx(EVP_CIPHER_CTX_new());
  if (!ctx ||
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, p.key.data(), p.iv.data()) != 1) {
    return fail("The cipher could not be set up");
  }
  std::string out(bytes.size() + 16, '\0');
  int written = 0;
  int last = 0;
  if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                        reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size())) != 1) {
    return fail("The data could not be decrypted");
  }
  // Update holds back the last block until Final has checked and removed its padding, so a wrong
  // key usually shows up here and not earlier.
  if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written,
                          &last) != 1) {
    return fail("Padding is invalid and cannot be removed");
  }
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

std::string Encryption::Encrypt(std::string_view plainText, std::string_view keyText) {
  std::optional<std::string> bytes = EncryptBytes(plainText, keyText);
  if (!bytes) {
    host::Log::Error("Encrypt failed: the cipher could not run");
    return {};
  }
  return ToBase64(*bytes);
}

// `base64Ok` tells the two kinds of failure apart: false means the text was not Base64, true with
// nullopt means the decryption failed. It is cleared first, so an old value in the caller's
// variable does not survive.
std::optional<std::string> Encryption::TryDecrypt(std::string_view encryptedText,
                                                  std::string_view keyText, std::string* error,
                                                  bool* base64Ok) {
  if (base64Ok != nullptr) *base64Ok = false;
  std::optional<std::string> bytes = FromBase64(encryptedText, error);
  if (!bytes) return std::nullopt;
  if (base64Ok != nullptr) *base64Ok = true;
  std::optional<std::string> plain = DecryptBytes(*bytes, keyText, error);
  if (!plain) return std::nullopt;
  return SanitizeUtf8(*plain);
}

std::string Encryption::Decrypt(std::string_view encryptedText, std::string_view keyText,
                                const std::function<void(bool)>& result) {
  std::string error;
  bool base64Ok = false;
  std::optional<std::string> plain = TryDecrypt(encryptedText, keyText, &error, &base64Ok);
  // Good Base64 that then fails to decrypt calls `result` twice, first with true and then with
  // false. A caller must therefore take any false as failure and not rely on the first call.
  if (base64Ok && result) result(true);
  if (!plain) {
    host::Log::Warning("Decode Exception: " + error);
    if (result) result(false);
    return {};
  }
  return std::move(*plain);
}

std::string Encryption::SanitizeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      // A run of ASCII goes over in one piece.
      std::size_t run = i + 1;
      while (run < n && s[run] < 0x80) ++run;
      out.append(reinterpret_cast<const char*>(s + i), run - i);
      i = run;
      continue;
    }
    // The lead byte sets the sequence length, and `min` is the smallest code point that needs that
    // length.
    std::size_t length = 0;
    std::uint32_t min = 0;
    if ((c & 0xE0) == 0xC0) {
      length = 2;
      min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      min = 0x10000;
    }
    // A stray continuation byte such as 0x80 leaves the length at 0; a sequence cut off by the end
    // of the input fails the second test.
    bool ok = length != 0 && i + length <= n;
    std::uint32_t code = 0;
    if (ok) {
      // The mask keeps the lead byte's payload bits. For C3 A9 it is 0x7F >> 2 = 0x1F, which gives
      // 3; the next byte adds 0x29, making 0xE9.
      code = c & (0x7F >> length);
      for (std::size_t k = 1; k < length; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) {
          ok = false;
          break;
        }
        code = (code << 6) | (s[i + k] & 0x3F);
      }
    }
    // Refuses overlong forms (C0 80 gives 0, below 0x80), values past the Unicode range, and
    // surrogates.
    if (ok && (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) ok = false;
    if (ok) {
      out.append(reinterpret_cast<const char*>(s + i), length);
      i += length;
    } else {
      // Only one byte is skipped, so good text after a broken lead byte survives: C3 41 becomes
      // U+FFFD and "A". One bad sequence can thus yield several replacement characters.
      out.append("\xEF\xBF\xBD");
      ++i;
    }
  }
  return out;
}
