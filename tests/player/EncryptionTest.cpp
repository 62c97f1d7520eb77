// The cipher of the stored files: vectors made with the openssl command, key rule, Base64.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/core/Log.hpp"
#include "player/Encryption.hpp"

namespace {

// Reference texts from: printf '<text>' | openssl enc -aes-128-cbc -K <key> -iv <key> -base64 -A
// with the key text's bytes zero-filled to 16.
TEST(EncryptionTest, MatchesTheOpensslCommandForTheKeyAndIvRule) {
  struct Case {
    std::string key, plain, expected;
  };
  // Padding is added even to an empty text, which therefore becomes one full block. The third text
  // has 27 bytes, as each accented letter takes two, so it fills two blocks: 32 bytes, or 44
  // Base64 characters.
  const std::vector<Case> cases = {
      {"abcdefgh", "{}", "MAuJtEJndW9KG7eNgVtjoQ=="},
      {"abcdefgh", "", "aZhQmV93xgGv8FFNMaNMyQ=="},
      {"0123456789abcdef", "{\"ruby\":120,\"name\":\"\xc3\xa9t\xc3\xa9\"}",
       "9ImDokN1iv5wz+/rqoInzMuAdGkxCZK8J6DhqldgxU4="},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encryption::Encrypt(c.plain, c.key), c.expected) << c.key << " / " << c.plain;
    // The same key must also turn the command's own output back into the text, so files can pass
    // between the two.
    EXPECT_EQ(Encryption::Decrypt(c.expected, c.key), c.plain);
  }
}

TEST(EncryptionTest, OneBlockOfJsonIsTwentyFourCharactersAndComesBack) {
  const std::string encoded = Encryption::Encrypt("{}", "ab_cdefg");
  // Two bytes are padded to one block of 16, and Base64 turns 16 bytes into six groups of four
  // characters.
  EXPECT_EQ(encoded.size(), 24u);
  // The text must stay on one line; some Base64 writers break long output.
  EXPECT_EQ(encoded.find('\n'), std::string::npos);
  EXPECT_EQ(Encryption::Decrypt(encoded, "ab_cdefg"), "{}");
}

// Only the first 16 bytes of the key text take part, and a longer key is neither refused nor
// hashed. Changing just the tail of a key therefore leaves existing files readable.
TEST(EncryptionTest, KeysSharingTheirFirstSixteenBytesAreOneCipher) {
  const std::string a = "0123456789abcdefTAIL-ONE";
  const std::string b = "0123456789abcdefother tail";
  EXPECT_EQ(Encryption::GetRijndaelManaged(a).key, Encryption::GetRijndaelManaged(b).key);
  EXPECT_EQ(Encryption::Encrypt("same text", a), Encryption::Encrypt("same text", b));
  EXPECT_EQ(Encryption::Encrypt("same text", a),
            Encryption::Encrypt("same text", "0123456789abcdef"));
  // A multi-byte letter across the 16th byte is cut inside it, as bytes.
  const std::string cut = "0123456789abcde\xc3\xa9";
  // Fifteen digits and letters fill indexes 0 to 14, so index 15 gets 0xC3, the first byte of the
  // two-byte letter, and 0xA9 is dropped.
  EXPECT_EQ(Encryption::GetRijndaelManaged(cut).key[15], 0xC3);

  const auto p = Encryption::GetRijndaelManaged("abc");
  // The key bytes also serve as the initialisation vector, so the same text under the same key
  // always gives the same output. Tests that compare a stored file with a fresh Encrypt rely on
  // this.
  EXPECT_EQ(p.key, p.iv);
  EXPECT_EQ(p.key[2], 'c');
  // "abc" fills indexes 0 to 2; the rest are zero.
  EXPECT_EQ(p.key[3], 0);
  EXPECT_EQ(p.key[15], 0);
}

TEST(EncryptionTest, DecryptFailuresLogAndReportThroughTheCallback) {
  struct Case {
    const char* name;
    std::string text;
    // Whether the text gets past the Base64 step, which decides how many times the callback is
    // called.
    bool base64Ok;
  };
  const std::string other = Encryption::Encrypt("{\"a\":1}", "another!");
  const std::vector<Case> cases = {
      {"plain JSON", "{\"ruby\":5}", false},
      {"bad length", "QUJD", true},  // three bytes: not a whole block
      {"bad Base64 character", "MAuJtEJndW9KG7eNgVtjo*==", false},
      {"padding inside", "MAuJ=EJndW9KG7eNgVtjoQ==", false},
      {"empty", "", true},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so a warning from one case cannot satisfy the check of the
    // next.
    host::LogCapture log;
    std::vector<bool> calls;
    // Failure returns "", which is also what an encrypted empty text decrypts to; the callback is
    // how a caller tells the two apart.
    EXPECT_EQ(Encryption::Decrypt(c.text, "abcdefgh", [&](bool ok) { calls.push_back(ok); }), "")
        << c.name;
    EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "Decode Exception: ")) << c.name;
    ASSERT_FALSE(calls.empty()) << c.name;
    // The last call carries the final result, so a caller must not act on the first one alone.
    EXPECT_FALSE(calls.back()) << c.name;
    // Text that is not Base64 ends after one call. "QUJD" and "" do decode, to three bytes and
    // none, and fail in the cipher step, which makes a second call.
    EXPECT_EQ(calls.size(), c.base64Ok ? 2u : 1u) << c.name;
  }
  // Another key almost always breaks the padding; when by chance it does not, the text is
  // still not the original.
  EXPECT_NE(Encryption::Decrypt(other, "abcdefgh"), "{\"a\":1}");
}

TEST(EncryptionTest, Base64IsStrictButSkipsWhiteSpace) {
  EXPECT_EQ(Encryption::ToBase64(""), "");
  EXPECT_EQ(Encryption::ToBase64("f"), "Zg==");
  EXPECT_EQ(Encryption::ToBase64("fo"), "Zm8=");
  EXPECT_EQ(Encryption::ToBase64("foo"), "Zm9v");
  std::string error;
  EXPECT_EQ(Encryption::FromBase64("Zm8=", &error), "fo");
  EXPECT_EQ(Encryption::FromBase64("Zg==", &error), "f");
  // White space is skipped around and between groups: the two groups here give "foo" and "fo".
  EXPECT_EQ(Encryption::FromBase64(" Zm9v\r\nZm8=\n", &error), "foofo");
  // In turn: padding left out, padding before the last character, a single character that holds
  // only six bits, a character outside the standard alphabet, and more data after the padding.
  for (const char* bad : {"Zm8", "Zm=8", "Z===", "Zm9v-A==", "Zg==Zg=="}) {
    EXPECT_EQ(Encryption::FromBase64(bad, &error), std::nullopt) << bad;
  }
  // Every byte value, zero included, must survive, since cipher output can hold any of them.
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(Encryption::FromBase64(Encryption::ToBase64(all), &error), all);
}

TEST(EncryptionTest, DecryptedBytesThatAreNotUtf8BecomeReplacementCharacters) {
  // Broken input gives one U+FFFD (EF BF BD) for each byte that cannot belong to a character, so
  // the three-byte surrogate gives three. The literals with "b" are split because b is a hex digit
  // and would be read as part of the escape before it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},
      {"\xc3\xa9", "\xc3\xa9"},
      {"\xf0\x9f\x8e\xb9", "\xf0\x9f\x8e\xb9"},
      {"a\xff"
       "b",
       "a\xef\xbf\xbd"
       "b"},
      {"\xc3", "\xef\xbf\xbd"},                                  // cut short
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                  // overlong
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Encryption::SanitizeUtf8(in), out);
  // EncryptBytes puts the raw byte 0xFF into the cipher text, and Decrypt repairs it on the way
  // out. Binary data therefore does not round-trip through Decrypt.
  const std::string encrypted = Encryption::ToBase64(*Encryption::EncryptBytes("a\xff", "k"));
  EXPECT_EQ(Encryption::Decrypt(encrypted, "k"), "a\xef\xbf\xbd");
}

}  // namespace
