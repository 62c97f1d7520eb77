// The pack's table and record files.
#include "tools/build-content/PackFiles.hpp"

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

namespace {

// Prints at most three decimals and strips trailing zeros: 1.300 becomes 1.3 and 2.000 becomes 2.
// The decimal point is always printed, so the loop stops there and never eats the zeros of 100.
std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string List(const std::vector<double>& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + Num(v[i]);
  return out;
}

// Accepts both "\n" and "\r\n" line ends. A final line without a line end is kept, while a line
// end at the very end of the text adds no empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

// One CSV record from `text` at `pos` (quotes double as escapes, as in RFC 4180).
bool CsvRecord(const std::string& text, size_t* pos, std::vector<std::string>* cells) {
  cells->clear();
  std::string cell;
  bool quoted = false;
  // Tells the end of the text from a blank line: a blank line still returns true with one empty
  // cell, and only a call with nothing left to read returns false.
  bool any = false;
  size_t i = *pos;
  for (; i < text.size(); ++i) {
    char c = text[i];
    any = true;
    // Inside quotes, commas and line breaks are plain text, so one record can span several lines.
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          cell += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells->push_back(cell);
      cell.clear();
    } else if (c == '\n' || c == '\r') {
      // Takes "\r\n" as one line end, so it does not yield an extra blank record. The position is
      // left at the start of the next record.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++i;
      break;
    } else {
      cell += c;
    }
  }
  *pos = i;
  if (!any) return false;
  cells->push_back(cell);
  return true;
}

// The reverse of CsvRecord's unquoting: a cell is quoted only when it holds a comma, quote or
// newline, and inner quotes are doubled.
std::string CsvCell(const std::string& s) {
  if (s.find_first_of(",\"\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::uint32_t Crc32(const std::uint8_t* data, size_t n, std::uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    // The bitwise, reflected CRC-32 that PNG requires. The subtraction turns the low bit into a
    // mask of all ones or all zeros, so the polynomial is applied only when that bit is set.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void Be32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// The length field counts the data alone, but the checksum covers the four type letters as well,
// so both are joined in body before Crc32 runs.
void PngChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
  Be32(out, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  Be32(out, Crc32(body.data(), body.size()));
}

struct Rgb {
  std::uint8_t r, g, b;
};

}  // namespace

std::string CatalogueText(const std::vector<CatalogueRow>& rows) {
  std::ostringstream o;
  o << "id\tsongName\tstoreID\tauthor\tlevelUnlock\tpriceRuby\tsongLoop\tversionNoteData\t"
       "versionAudioFile\turlNoteData\turlAudioFile\tgameSpeedBegin\tgameSpeedIncrease\t"
       "str_SongClip\tstr_SongSpeed\tbeginDistanceBySecond\taddExtraDistance\ttypeSong\tCategory\n";
  // Cells must stay in the order of the header above, 19 in each. Text is written unescaped, so no
  // field may contain a tab or newline.
  for (const CatalogueRow& r : rows) {
    o << r.id << '\t' << r.songName << '\t' << r.storeID << '\t' << r.author << '\t'
      << r.levelUnlock << '\t' << r.priceRuby << '\t' << r.songLoop << '\t'
      << Num(r.versionNoteData) << '\t' << Num(r.versionAudioFile) << '\t' << r.urlNoteData << '\t'
      << r.urlAudioFile << '\t' << Num(r.gameSpeedBegin) << '\t' << Num(r.gameSpeedIncrease) << '\t'
      << List(r.clip) << '\t' << List(r.speed) << '\t' << r.beginDistanceBySecond << '\t'
      << r.addExtraDistance << '\t' << r.typeSong << '\t' << r.category << '\n';
  }
  return o.str();
}

std::string UserLevelText(int levels, const std::vector<CatalogueRow>& songs) {
  std::ostringstream o;
  o << "level\texpTotal\texpNextToLevelUp\trewardCoin\trewardRuby\trewardSong\n";
  long long total = 0;
  for (int level = 1; level <= levels; ++level) {
    // A first level takes a couple of good runs; later ones grow gently (quadratic).
    const int k = level - 1;
    // Adding 5 before the integer division rounds to the nearest ten: level 2 needs 300 + 120 + 8
    // = 428, written as 430. The top level needs 0.
    long long need = level == levels ? 0 : (300 + 120LL * k + 8LL * k * k + 5) / 10 * 10;
    // Each fifth level raises the reward by 5 and each tenth adds a one-off 25: level 9 gives 15,
    // level 10 gives 10 + 10 + 25 = 45.
    int ruby = 10 + 5 * (level / 5) + (level % 10 == 0 ? 25 : 0);
    std::string unlocked;
    for (const CatalogueRow& s : songs)
      if (s.levelUnlock == level) unlocked += (unlocked.empty() ? "" : ",") + std::to_string(s.id);
    o << level << '\t' << total << '\t' << need << '\t' << 50 * level << '\t' << ruby << '\t'
      << (unlocked.empty() ? "-" : unlocked) << '\n';
    // Added after the row is written, so expTotal is the experience needed to reach a level: 0,
    // 300, then 730 for level 3.
    total += need;
  }
  return o.str();
}

bool NormaliseTable(const std::string& text, size_t cells, std::string* out, std::string* error) {
  std::vector<std::string> lines = SplitLines(text);
  if (lines.empty()) {
    *error = "empty table";
    return false;
  }
  // The header line is copied without a check of its cell count.
  std::string result = lines[0] + "\n";
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    // Blank lines and lines starting with "//", indented or not, are left out of the result. They
    // still count in the line number of an error message.
    size_t first = l.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    if (l.compare(first, 2, "//") == 0) continue;
    // Cells are tabs plus one, so empty cells count too.
    size_t n = 1;
    for (char c : l) n += c == '\t';
    if (n != cells) {
      *error = "line " + std::to_string(i + 1) + " has " + std::to_string(n) + " cells, expected " +
               std::to_string(cells);
      return false;
    }
    result += l + "\n";
  }
  *out = result;
  return true;
}

bool NormaliseLocalisation(const std::string& text, std::string* out, std::string* error) {
  size_t pos = 0;
  std::vector<std::string> header;
  // At least one language column is required beside KEY.
  if (!CsvRecord(text, &pos, &header) || header.size() < 2 || header[0] != "KEY") {
    *error = "the first row must be KEY,<language>,...";
    return false;
  }
  std::string result;
  for (size_t i = 0; i < header.size(); ++i) result += (i ? "," : "") + CsvCell(header[i]);
  result += "\n";
  std::set<std::string> keys;
  std::vector<std::string> row;
  // Counts records rather than text lines, so a quoted cell with line breaks moves it on by one
  // only.
  int line = 1;
  while (CsvRecord(text, &pos, &row)) {
    ++line;
    // A blank line reads as a single empty cell and is skipped before the cell count is checked.
    if (row.size() == 1 && row[0].empty()) continue;
    if (row.size() != header.size()) {
      *error = "row " + std::to_string(line) + " has " + std::to_string(row.size()) + " cells";
      return false;
    }
    if (!keys.insert(row[0]).second) {
      *error = "key " + row[0] + " appears twice";
      return false;
    }
    // Starts at 1 because cell 0 is the key. The header cell at the same index names the language
    // in the message.
    for (size_t i = 1; i < row.size(); ++i) {
      if (row[i].empty()) {
        *error = "key " + row[0] + " has no " + header[i] + " text";
        return false;
      }
    }
    for (size_t i = 0; i < row.size(); ++i) result += (i ? "," : "") + CsvCell(row[i]);
    result += "\n";
  }
  *out = result;
  return true;
}

std::vector<std::uint8_t> FlagPng(const std::string& language) {
  const int w = 48;
  const int h = 32;
  const Rgb white{245, 245, 245}, red{200, 30, 45}, blue{20, 60, 160}, yellow{250, 205, 20};
  // Colours one pixel from its position. Names are compared exactly, and any name not listed gets
  // the red cross.
  auto pixel = [&](int x, int y) -> Rgb {
    if (language == "Japanese") {
      // Measures from pixel centres, so the disc of radius 9 sits evenly in an image of even width
      // and height.
      double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
      return dx * dx + dy * dy < 81 ? red : white;
    }
    if (language == "Vietnamese") {
      // A yellow diamond on red stands in for the star.
      return std::abs(x - w / 2) + std::abs(y - h / 2) < 9 ? yellow : red;
    }
    // Rows 0 to 7 and 24 to 31 are red, which leaves a yellow band as tall as both together.
    if (language == "Spainish") return (y < h / 4 || y >= h * 3 / 4) ? red : yellow;
    if (language == "Russian") return y < h / 3 ? white : (y < 2 * h / 3 ? blue : red);
    // English: a red cross on white.
    return (std::abs(x - w / 2) < 4 || std::abs(y - h / 2) < 4) ? red : white;
  };
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    // Each PNG row starts with a filter byte, so the data is 32 × (1 + 48 × 3) = 4640 bytes.
    raw.push_back(0);  // filter: none
    for (int x = 0; x < w; ++x) {
      Rgb c = pixel(x, y);
      raw.insert(raw.end(), {c.r, c.g, c.b});
    }
  }
  // zlib stream of stored blocks.
  std::vector<std::uint8_t> z = {0x78, 0x01};
  size_t at = 0;
  while (at < raw.size() || at == 0) {
    // A stored block has a 16-bit length, so 65535 bytes is the most it can hold. The 4640 bytes
    // here fit in one block.
    size_t n = std::min<size_t>(65535, raw.size() - at);
    bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    // The length goes low byte first, followed by its complement, as deflate demands: 4640 gives
    // 20 12 DF ED in hex.
    z.push_back(static_cast<std::uint8_t>(n));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(~n));
    z.push_back(static_cast<std::uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    at += n;
    if (last) break;
  }
  // Adler-32 over the uncompressed bytes, which closes the zlib stream. Unlike the block lengths,
  // it is stored high byte first.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  Be32(z, (b << 16) | a);

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  Be32(ihdr, w);
  Be32(ihdr, h);
  // Eight bits per channel, colour type 2 (RGB), then the standard compression and filter methods
  // and no interlacing. The pixel layout in raw depends on these values.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  PngChunk(png, "IHDR", ihdr);
  PngChunk(png, "IDAT", z);
  PngChunk(png, "IEND", {});
  return png;
}
