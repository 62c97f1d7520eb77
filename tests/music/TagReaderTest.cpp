// Titles and artists from ID3v2.2/2.3/2.4 and ID3v1 tags, and tags that must read as nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music/TagReader.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies every byte the string holds, zeros included. A literal with a zero inside has to be built
// with its length, as in std::string("One\0Two", 7), or it ends at the zero before it gets here.
Bytes Of(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

void Append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// Seven bits go into each of four bytes and the top bit stays clear, so 200 becomes 0, 0, 1, 72 (1
// * 128 + 72). Sizes from 2^28 up lose their high bits.
Bytes SyncSafe(std::size_t n) {
  return {static_cast<std::uint8_t>((n >> 21) & 0x7F), static_cast<std::uint8_t>((n >> 14) & 0x7F),
          static_cast<std::uint8_t>((n >> 7) & 0x7F), static_cast<std::uint8_t>(n & 0x7F)};
}

Bytes BigEndian(std::size_t n, int bytes) {
  Bytes out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  return out;
}

// A frame of ID3v2 version `major`: id, size, flags, body.
Bytes Frame(int major, const std::string& id, const Bytes& body, std::uint8_t format = 0) {
  Bytes out = Of(id);
  // Version 2.2 has a three-byte size and no flag bytes, so its frame header is 6 bytes instead of
  // 10.
  if (major == 2) {
    Append(out, BigEndian(body.size(), 3));
  } else {
    // Both size forms give the same bytes below 128, so only a body of 128 bytes or more shows
    // whether a reader tells 2.3 from 2.4.
    Append(out, major == 4 ? SyncSafe(body.size()) : BigEndian(body.size(), 4));
    out.push_back(0);
    out.push_back(format);
  }
  Append(out, body);
  return out;
}

Bytes Tag(int major, const Bytes& frames, std::uint8_t flags = 0, std::size_t padding = 16) {
  Bytes out = Of("ID3");
  out.push_back(static_cast<std::uint8_t>(major));
  out.push_back(0);
  out.push_back(flags);
  // The size field is sync-safe in each version and leaves out the ten header bytes, but it counts
  // the padding.
  Append(out, SyncSafe(frames.size() + padding));
  Append(out, frames);
  out.resize(out.size() + padding, 0);
  return out;
}

// The first body byte names the encoding: 0 is Latin-1, 1 is UTF-16 with a byte order mark, 2 is
// UTF-16BE and 3 is UTF-8.
Bytes Text(std::uint8_t encoding, const Bytes& text) {
  Bytes out{encoding};
  Append(out, text);
  return out;
}

Bytes Utf16Le(const std::u16string& s, bool bom = true) {
  Bytes out;
  if (bom) out = {0xFF, 0xFE};
  for (char16_t c : s) {
    out.push_back(static_cast<std::uint8_t>(c & 0xFF));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return out;
}

Bytes Utf16Be(const std::u16string& s) {
  Bytes out;
  for (char16_t c : s) {
    out.push_back(static_cast<std::uint8_t>(c >> 8));
    out.push_back(static_cast<std::uint8_t>(c & 0xFF));
  }
  return out;
}

// An ID3v1 tag is exactly 128 bytes: "TAG", 30 for the title, 30 for the artist, and here zeros
// for the remaining 65. Longer names are cut by the resize.
Bytes Id3v1(const std::string& title, const std::string& artist) {
  Bytes out = Of("TAG");
  Bytes t = Of(title);
  t.resize(30, 0);
  Bytes a = Of(artist);
  a.resize(30, 0);
  Append(out, t);
  Append(out, a);
  out.resize(128, 0);
  return out;
}

// `head` is the start of a song file and `tail` its end, where ID3v1 sits. An empty expected
// string means that nothing may be read for that field.
struct Case {
  const char* name;
  Bytes head;
  Bytes tail;
  std::string title;
  std::string artist;
};

TEST(TagReader, ReadsTitleAndArtistFromEveryTagVersion) {
  const Bytes audio = {0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0};
  // The tag is taken by value, so the audio bytes go onto a copy and `unsynced` stays as built.
  const auto withAudio = [&](Bytes tag) {
    Append(tag, audio);
    return tag;
  };
  // "Für" in UTF-8, as a 2.4 frame can hold it.
  const Bytes fuer = {'F', 0xC3, 0xBC, 'r'};
  // Tag flag 0x80 marks unsynchronisation: the 0x00 after 0xFF is stuffing that the reader must
  // drop, which leaves A, 0xFF, B.
  Bytes unsynced = Tag(3, Frame(3, "TIT2", Text(0, {'A', 0xFF, 0x00, 'B'})), 0x80);
  std::vector<Case> cases = {
      {"2.3 Latin-1",
       withAudio(Tag(3, [] {
         Bytes f = Frame(3, "TIT2", Text(0, Of("Night Drive")));
         Append(f, Frame(3, "TPE1", Text(0, Of("Someone"))));
         return f;
       }())),
       {},
       "Night Drive",
       "Someone"},
      {"2.3 UTF-16 with BOM", withAudio(Tag(3, Frame(3, "TIT2", Text(1, Utf16Le(u"Été"))))), {},
       "Été", ""},
      {"2.3 Latin-1 high letters", withAudio(Tag(3, Frame(3, "TIT2", Text(0, {'F', 0xFC, 'r'})))),
       {}, "Für", ""},
      {"2.4 UTF-8", withAudio(Tag(4, Frame(4, "TIT2", Text(3, fuer)))), {}, "Für", ""},
      {"2.4 UTF-16BE", withAudio(Tag(4, Frame(4, "TIT2", Text(2, Utf16Be(u"Tango"))))), {},
       "Tango", ""},
      {"2.4 several values: the first",
       withAudio(Tag(4, Frame(4, "TPE1", Text(3, Of(std::string("One\0Two", 7)))))), {}, "",
       "One"},
      {"2.4 frame size is sync-safe (200 bytes)",
       withAudio(Tag(4, Frame(4, "TIT2", Text(3, Of(std::string(199, 'x')))))), {},
       std::string(199, 'x'), ""},
      {"2.4 data length indicator",
       withAudio(Tag(4, Frame(4, "TIT2", [] {
         // Sync-safe 5 is the encoding byte plus "Four". The frame's own size is 9, as it counts
         // these four bytes too.
         Bytes b = {0, 0, 0, 5};
         Append(b, Text(3, Of("Four")));
         return b;
       }(), 0x01))),
       {},
       "Four",
       ""},
      {"2.2 three-letter frames", withAudio(Tag(2, Frame(2, "TT2", Text(0, Of("Old Tag"))))), {},
       "Old Tag", ""},
      {"2.3 unsynchronised tag", withAudio(unsynced), {}, "A\xC3\xBF" "B", ""},
      {"2.3 compressed frame is skipped",
       withAudio(Tag(3, Frame(3, "TIT2", Text(0, Of("zipped")), 0x80))), {}, "", ""},
      {"ID3v1 only", audio, Id3v1("Plain Title   ", "Band"), "Plain Title", "Band"},
      {"ID3v2 title wins, ID3v1 fills the artist",
       withAudio(Tag(3, Frame(3, "TIT2", Text(0, Of("New"))))), Id3v1("Old", "Artist v1"), "New",
       "Artist v1"},
      {"no tag at all", audio, Bytes(128, 0x55), "", ""},
      {"control characters become spaces", withAudio(Tag(3, Frame(3, "TIT2", Text(0, Of("a\x1b[2Jb"))))),
       {}, "a [2Jb", ""},
      {"bad UTF-8 is replaced", withAudio(Tag(4, Frame(4, "TIT2", Text(3, {'o', 0xC3, 'k'})))), {},
       "o\xEF\xBF\xBDk", ""},
      {"frame larger than the tag", withAudio(Tag(3, [] {
         Bytes f = Frame(3, "TIT2", Text(0, Of("cut")));
         // Bytes 4 to 7 hold the size, so it now says 127 where 4 bytes follow. The tag is built
         // without padding, so nothing in it could fill the gap.
         f[7] = 0x7F;  // size says far more than follows
         return f;
       }(), 0, 0)),
       {}, "", ""},
      {"unknown encoding", withAudio(Tag(3, Frame(3, "TIT2", Text(9, Of("what"))))), {}, "", ""},
      {"a cut header", Of("ID3\x03"), {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TrackTags tags = TagReader::Read(c.head, c.tail);
    EXPECT_EQ(tags.title, c.title);
    EXPECT_EQ(tags.artist, c.artist);
  }
}

TEST(TagReader, TagSizeCountsHeaderAndFooter) {
  // Without padding this is 22 bytes: 10 of tag header, 10 of frame header and 2 of body.
  Bytes tag = Tag(4, Frame(4, "TIT2", Text(3, Of("x"))), 0, 0);
  EXPECT_EQ(TagReader::Id3v2Size(tag), tag.size());
  // The size field leaves the footer out, so the flag alone has to add its ten bytes: 22 becomes
  // 32. No footer is appended, which shows that the answer comes from the header.
  tag[5] = 0x10;  // a footer follows
  EXPECT_EQ(TagReader::Id3v2Size(tag), tag.size() + 10);
  Bytes bad = tag;
  bad[6] = 0x80;  // not sync-safe
  EXPECT_EQ(TagReader::Id3v2Size(bad), 0u);
  EXPECT_EQ(TagReader::Id3v2Size(Of("RIFF....WAVE")), 0u);
}

}  // namespace
