// Reads a song's title and artist from its ID3v2 (2.2, 2.3, 2.4) or ID3v1 tag.
#include "music/TagReader.hpp"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::span<const std::uint8_t>;

// Each byte carries seven bits, so that a size never looks like an audio sync: 00 00 02 01 is 2 *
// 128 + 1 = 257. Needs at least four bytes.
std::uint32_t SyncSafe(Bytes b) {
  return (std::uint32_t{b[0]} & 0x7F) << 21 | (std::uint32_t{b[1]} & 0x7F) << 14 |
         (std::uint32_t{b[2]} & 0x7F) << 7 | (std::uint32_t{b[3]} & 0x7F);
}

// Takes three bytes for the sizes of 2.2 and four for those of 2.3; with more than four, the top
// bytes would be shifted out.
std::uint32_t BigEndian(Bytes b) {
  std::uint32_t v = 0;
  for (std::uint8_t x : b) v = v << 8 | x;
  return v;
}

// Undoes the tag writer's unsynchronisation: every 0xFF 0x00 becomes 0xFF.
std::vector<std::uint8_t> Resync(Bytes in) {
  std::vector<std::uint8_t> out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    out.push_back(in[i]);
    // The zero is skipped, not copied: FF 00 E0 becomes FF E0. An FF at the very end stays as it
    // is.
    if (in[i] == 0xFF && i + 1 < in.size() && in[i + 1] == 0x00) ++i;
  }
  return out;
}

// Writes one code point as one to four bytes: U+00E9 becomes C3 A9. Surrogates and values above
// 0x10FFFF are not checked here; the decoders below replace them first.
void AppendUtf8(std::string& out, char32_t c) {
  // Control characters would reach a terminal through the song list: shown as spaces.
  if (c < 0x20 || c == 0x7F) c = U' ';
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

constexpr char32_t kReplacement = 0xFFFD;

// Latin-1 bytes equal their code points. A zero ends the text, which also cuts the zero padding of
// ID3v1's fixed fields.
std::string FromLatin1(Bytes b) {
  std::string out;
  for (std::uint8_t x : b) {
    if (x == 0) break;
    AppendUtf8(out, x);
  }
  return out;
}

// Decodes and re-encodes, so the result is valid UTF-8 whatever the tag holds. A bad sequence
// gives one replacement character and moves on by a single byte, so the next good character is
// found again.
std::string FromUtf8(Bytes b) {
  std::string out;
  std::size_t i = 0;
  while (i < b.size() && b[i] != 0) {
    const std::uint8_t x = b[i];
    int extra = x < 0x80             ? 0
                : (x & 0xE0) == 0xC0 ? 1
                : (x & 0xF0) == 0xE0 ? 2
                : (x & 0xF8) == 0xF0 ? 3
                                     : -1;
    // Catches a byte that cannot start a sequence and a sequence running past the end. The added 1
    // keeps a plain ASCII last byte from being refused.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= b.size() + (extra == 0 ? 1 : 0)) {
      AppendUtf8(out, kReplacement);
      ++i;
      continue;
    }
    // Keeps the lead byte's payload: the mask is 0x1F, 0x0F or 0x07 for one, two or three further
    // bytes.
    char32_t c = extra == 0 ? x : static_cast<char32_t>(x & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const std::uint8_t y = b[i + static_cast<std::size_t>(k)];
      if ((y & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = c << 6 | (y & 0x3F);
    }
    // Refuses a character spelled with more bytes than it needs, such as C0 80 for zero.
    const bool overlong =
        (extra == 1 && c < 0x80) || (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000);
    if (!ok || overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      AppendUtf8(out, kReplacement);
      ++i;
      continue;
    }
    AppendUtf8(out, c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// A byte order mark overrides `bigEndian` and is dropped from the text; the argument decides only
// when there is none.
std::string FromUtf16(Bytes b, bool bigEndian) {
  std::string out;
  std::size_t i = 0;
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    bigEndian = false;
    i = 2;
  } else if (b.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    bigEndian = true;
    i = 2;
  }
  const auto unit = [&](std::size_t at) -> char32_t {
    return bigEndian ? static_cast<char32_t>(b[at] << 8 | b[at + 1])
                     : static_cast<char32_t>(b[at + 1] << 8 | b[at]);
  };
  // Stops at a zero unit or when fewer than two bytes are left, so an odd last byte is ignored.
  for (; i + 1 < b.size(); i += 2) {
    char32_t c = unit(i);
    if (c == 0) break;
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < b.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Joins a surrogate pair: D83C DFB5 gives 0x10000 + (0x3C << 10) + 0x3B5 = 0x1F3B5. The
        // extra step skips the second half.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        // The unit after a lone high surrogate is not consumed; it is decoded by itself in the
        // next round.
        c = kReplacement;
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

// Removing spaces is enough, as AppendUtf8 has already turned tabs and line breaks into spaces. A
// string of spaces becomes empty, which callers take as no value.
std::string Trim(std::string s) {
  const auto notSpace = [](char c) { return c != ' '; };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

// A text frame's body: an encoding byte, then the text (only its first value is used).
std::string TextFrame(Bytes body) {
  if (body.empty()) return {};
  const Bytes text = body.subspan(1);
  switch (body[0]) {
    case 0:
      return Trim(FromLatin1(text));
    // Encoding 1 should bring its own byte order mark; without one it is read as little-endian.
    case 1:
      return Trim(FromUtf16(text, false));
    case 2:
      return Trim(FromUtf16(text, true));
    case 3:
      return Trim(FromUtf8(text));
    default:
      return {};
  }
}

TrackTags ReadId3v2(Bytes head) {
  TrackTags tags;
  const std::size_t total = TagReader::Id3v2Size(head);
  if (total == 0) return tags;
  const int major = head[3];
  const std::uint8_t flags = head[5];
  // The tag may be longer than the bytes at hand, so the body is cut to what was read. A non-zero
  // total guarantees the ten header bytes.
  Bytes body = head.subspan(10, std::min(total, head.size()) - 10);
  // Only when the whole tag is present are the last ten bytes the footer.
  if ((flags & 0x10) != 0 && body.size() >= 10 && total <= head.size()) {
    body = body.first(body.size() - 10);  // the footer
  }
  // Declared outside the block because `body` points into it for the rest of the method.
  std::vector<std::uint8_t> resynced;
  // Before 2.4 the whole tag is unsynchronised, so it must be undone before any size inside is
  // read. In 2.4 it is done frame by frame, below.
  if (major < 4 && (flags & 0x80) != 0) {
    resynced = Resync(body);
    body = resynced;
  }
  if ((flags & 0x40) != 0) {
    if (major == 2) return tags;  // 2.2 used this bit for a compression it never defined
    if (body.size() < 4) return tags;
    // In 2.3 the stored size leaves out its own four bytes, in 2.4 it includes them: a stored 6
    // means 10 bytes to skip in 2.3.
    const std::size_t extended = major == 3 ? std::size_t{4} + BigEndian(body.first(4))
                                            : std::size_t{SyncSafe(body.first(4))};
    if (extended > body.size()) return tags;
    body = body.subspan(extended);
  }
  const std::size_t headerSize = major == 2 ? 6 : 10;
  std::size_t at = 0;
  while (at + headerSize <= body.size() && (tags.title.empty() || tags.artist.empty())) {
    const Bytes header = body.subspan(at, headerSize);
    if (header[0] == 0) break;  // padding
    std::string id;
    std::size_t size = 0;
    std::uint8_t format = 0;
    if (major == 2) {
      id.assign(header.begin(), header.begin() + 3);
      size = BigEndian(header.subspan(3, 3));
    } else {
      id.assign(header.begin(), header.begin() + 4);
      // Frame sizes use seven bits per byte only from 2.4 on.
      size = major == 4 ? SyncSafe(header.subspan(4, 4)) : BigEndian(header.subspan(4, 4));
      format = header[9];
    }
    at += headerSize;
    // A frame larger than the rest is damaged or cut off, and nothing after it can be located.
    if (size > body.size() - at) break;
    Bytes frame = body.subspan(at, size);
    // Moves past the frame before any `continue`, so a skipped frame cannot stall the loop.
    at += size;
    const bool isTitle = id == "TIT2" || id == "TT2";
    const bool isArtist = id == "TPE1" || id == "TP1";
    if (!isTitle && !isArtist) continue;
    std::vector<std::uint8_t> frameResynced;
    if (major == 3 && (format & 0xC0) != 0) continue;  // compressed or encrypted
    if (major == 4) {
      if ((format & 0x0C) != 0) continue;  // compressed or encrypted
      if ((format & 0x01) != 0) {          // a data length indicator comes first
        if (frame.size() < 4) continue;
        frame = frame.subspan(4);
      }
      if ((format & 0x02) != 0 || (flags & 0x80) != 0) {
        frameResynced = Resync(frame);
        frame = frameResynced;
      }
    }
    std::string text = TextFrame(frame);
    // The first non-empty value wins; an empty frame leaves room for a later one.
    if (isTitle && tags.title.empty()) tags.title = std::move(text);
    if (isArtist && tags.artist.empty()) tags.artist = std::move(text);
  }
  return tags;
}

TrackTags ReadId3v1(Bytes tail) {
  TrackTags tags;
  if (tail.size() < 128) return tags;
  const Bytes tag = tail.last(128);
  if (tag[0] != 'T' || tag[1] != 'A' || tag[2] != 'G') return tags;
  // Fixed layout: three bytes "TAG", then 30 bytes of title and 30 of artist.
  tags.title = Trim(FromLatin1(tag.subspan(3, 30)));
  tags.artist = Trim(FromLatin1(tag.subspan(33, 30)));
  return tags;
}

}  // namespace

// The tag's full length, header and footer included, or 0 when there is no valid tag. ProbeMpeg
// uses it to find where the audio starts.
std::size_t TagReader::Id3v2Size(std::span<const std::uint8_t> head) {
  if (head.size() < 10 || head[0] != 'I' || head[1] != 'D' || head[2] != '3') return 0;
  if (head[3] < 2 || head[3] > 4 || head[4] == 0xFF) return 0;
  for (int i = 6; i < 10; ++i) {
    // Size bytes never have the top bit set, so one that does means this is no real tag.
    if ((head[static_cast<std::size_t>(i)] & 0x80) != 0) return 0;
  }
  // The stored size counts neither the header nor the 2.4 footer: a stored 257 gives 267, or 277
  // with a footer.
  std::size_t size = 10 + SyncSafe(head.subspan(6, 4));
  if (head[3] == 4 && (head[5] & 0x10) != 0) size += 10;
  return size;
}

// Each field is settled separately: a title from ID3v2 can go with an artist from ID3v1.
TrackTags TagReader::Read(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail) {
  TrackTags v2 = ReadId3v2(head);
  if (!v2.title.empty() && !v2.artist.empty()) return v2;
  TrackTags v1 = ReadId3v1(tail);
  if (v2.title.empty()) v2.title = std::move(v1.title);
  if (v2.artist.empty()) v2.artist = std::move(v1.artist);
  return v2;
}

TrackTags TagReader::ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::vector<std::uint8_t> head(kMaxTagBytes);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  std::vector<std::uint8_t> tail(128);
  // A file shorter than the buffer leaves the end and fail bits set, and seeking would fail
  // without this.
  in.clear();
  in.seekg(0, std::ios::end);
  const auto size = static_cast<std::streamoff>(in.tellg());
  if (size >= 128) {
    in.seekg(size - 128);
    in.read(reinterpret_cast<char*>(tail.data()), 128);
    tail.resize(static_cast<std::size_t>(in.gcount()));
  } else {
    tail.clear();
  }
  return Read(head, tail);
}
