// Text layout: per-character font choice, greedy wrapping at spaces and between CJK characters.
#include "host/render/TextRenderer.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace host {
namespace {

// Decodes one code point at `i`, advancing it; malformed bytes count as U+FFFD.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  // The lead byte gives the count of following bytes, each adding six bits: E2 82 AC starts as 2,
  // becomes 0x82, then 0x20AC.
  const auto c = static_cast<unsigned char>(s[i]);
  int extra = 0;
  char32_t cp = 0;
  if (c < 0x80) {
    cp = c;
  } else if ((c & 0xE0) == 0xC0) {
    cp = c & 0x1F;
    extra = 1;
  } else if ((c & 0xF0) == 0xE0) {
    cp = c & 0x0F;
    extra = 2;
  } else if ((c & 0xF8) == 0xF0) {
    cp = c & 0x07;
    extra = 3;
  } else {
    // Stepping over a byte that cannot start a character keeps the callers' loops moving.
    ++i;
    return 0xFFFD;
  }
  ++i;
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so the next call decodes it as a start of its own.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    ++i;
  }
  return cp;
}

bool IsWide(char32_t cp) {
  return cp >= 0x2E80 && cp < 0xFF00;
}

// The first face that has the glyph; the first face when none has it.
std::size_t FaceFor(const std::vector<TTF_Font*>& faces, char32_t cp) {
  // With one face the answer is 0 either way, so the glyph lookup is skipped.
  if (faces.size() == 1) return 0;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    if (TTF_GlyphIsProvided32(faces[f], static_cast<Uint32>(cp))) return f;
  }
  return 0;
}

// A half-open range of byte offsets into the line, drawn with one face.
struct Run {
  std::size_t face;
  std::size_t begin;
  std::size_t end;
};

// Splits one line into runs of the same face.
void SplitRuns(std::string_view line, const std::vector<TTF_Font*>& faces, std::vector<Run>& out) {
  out.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t start = i;
    // NextCodePoint moves i past the whole character, so runs begin and end on character
    // boundaries.
    const std::size_t face = FaceFor(faces, NextCodePoint(line, i));
    if (!out.empty() && out.back().face == face) {
      out.back().end = i;
    } else {
      out.push_back({face, start, i});
    }
  }
}

// Adds up the runs separately, just as Render draws them; `runs` is scratch space that callers
// reuse.
int LineWidth(std::string_view line, const std::vector<TTF_Font*>& faces, std::vector<Run>& runs) {
  SplitRuns(line, faces, runs);
  int total = 0;
  std::string piece;
  for (const Run& r : runs) {
    // SDL_ttf needs a terminated string, which a view into the line does not give.
    piece.assign(line.substr(r.begin, r.end - r.begin));
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(faces[r.face], piece.c_str(), &w, &h) == 0) total += w;
  }
  return total;
}

// Breaks the text into lines: at newlines, and at the last break chance before the wrap width.
void BreakLines(std::string_view text, const TextStyle& style, const std::vector<TTF_Font*>& faces,
                std::vector<std::string_view>& lines) {
  std::vector<Run> runs;
  std::size_t paragraph = 0;
  // The equality lets a text ending in a newline yield a last empty line: "a\n" gives two lines.
  while (paragraph <= text.size()) {
    std::size_t nl = text.find('\n', paragraph);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view rest = text.substr(paragraph, nl - paragraph);
    if (style.wrapWidth <= 0) {
      lines.push_back(rest);
    } else {
      while (!rest.empty()) {
        if (LineWidth(rest, faces, runs) <= style.wrapWidth) {
          lines.push_back(rest);
          break;
        }
        // Longest prefix that fits, ending at a break chance; at least one character.
        std::size_t i = 0;
        // Both are byte offsets just past a character: lastBreak for the latest break chance,
        // lastFit for the latest character that fits.
        std::size_t lastBreak = 0;
        std::size_t lastFit = 0;
        while (i < rest.size()) {
          std::size_t next = i;
          const char32_t cp = NextCodePoint(rest, next);
          if (LineWidth(rest.substr(0, next), faces, runs) > style.wrapWidth) break;
          lastFit = next;
          if (cp == ' ' || IsWide(cp)) lastBreak = next;
          if (next < rest.size()) {
            std::size_t peek = next;
            // A wide character also allows a break in front of it, even right after a Latin
            // letter.
            if (IsWide(NextCodePoint(rest, peek))) lastBreak = next;
          }
          i = next;
        }
        // If "hello wo" is all that fits of "hello world", lastBreak is 6: the line becomes
        // "hello" once its space is trimmed, and "world" is left. A word too long for the width is
        // split at lastFit instead.
        std::size_t cut = lastBreak > 0 ? lastBreak : (lastFit > 0 ? lastFit : 1);
        if (cut > rest.size()) cut = rest.size();
        std::string_view line = rest.substr(0, cut);
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        lines.push_back(line);
        rest.remove_prefix(cut);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      }
      // An empty paragraph skips the loop above but still takes a line. Wrapping can also use up
      // `rest`, so the paragraph's own length is tested.
      if (rest.empty() && nl - paragraph == 0) lines.push_back(rest);
    }
    paragraph = nl + 1;
  }
}

struct Metrics {
  int lineSkip = 0;
  int ascent = 0;
};

Metrics FaceMetrics(const std::vector<TTF_Font*>& faces) {
  // Room for the tallest ascent and the deepest descent of any face, so a fallback glyph is
  // never cut; lines are at least the first face's line skip apart.
  Metrics m;
  int descent = 0;
  for (TTF_Font* f : faces) {
    m.ascent = std::max(m.ascent, TTF_FontAscent(f));
    // SDL_ttf reports the descent as a negative number below the baseline, hence the sign change.
    descent = std::max(descent, -TTF_FontDescent(f));
  }
  // With ascents 20 and 24, descents 5 and 6 and a first line skip of 26, lines are 30 apart.
  m.lineSkip = std::max(TTF_FontLineSkip(faces.front()), m.ascent + descent);
  return m;
}

}  // namespace

// Shares line breaking, widths and metrics with Render, so layout and picture agree on the size.
TextSize TextRenderer::Measure(std::string_view utf8, const TextStyle& style) {
  const auto& faces = FontLibrary::Instance().Faces(style.font, style.pixelSize);
  if (faces.empty() || utf8.empty()) return {};
  std::vector<std::string_view> lines;
  BreakLines(utf8, style, faces, lines);
  std::vector<Run> runs;
  TextSize size;
  for (auto line : lines) size.width = std::max(size.width, LineWidth(line, faces, runs));
  const Metrics m = FaceMetrics(faces);
  size.height = m.lineSkip * static_cast<int>(lines.size());
  return size;
}

SDL_Surface* TextRenderer::Render(std::string_view utf8, const TextStyle& style) {
  const auto& faces = FontLibrary::Instance().Faces(style.font, style.pixelSize);
  if (faces.empty() || utf8.empty()) return nullptr;
  std::vector<std::string_view> lines;
  BreakLines(utf8, style, faces, lines);
  std::vector<Run> runs;
  std::vector<int> widths;
  int width = 0;
  for (auto line : lines) {
    widths.push_back(LineWidth(line, faces, runs));
    width = std::max(width, widths.back());
  }
  const Metrics m = FaceMetrics(faces);
  const int height = m.lineSkip * static_cast<int>(lines.size());
  // Text made only of newlines has height but no width, and gives no surface.
  if (width <= 0 || height <= 0) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (out == nullptr) return nullptr;
  // The background is white at zero alpha, so scaling the texture does not mix dark colour into
  // the glyph edges.
  SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
  const SDL_Color white{255, 255, 255, 255};
  std::string piece;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const std::string_view line = lines[li];
    int x = 0;
    // Lines align within the widest line, not the wrap width: 60 pixels in 100 start at 20
    // centred, or 40 on the right.
    if (style.align == HAlign::Center) x = (width - widths[li]) / 2;
    if (style.align == HAlign::Right) x = width - widths[li];
    const int baseline = static_cast<int>(li) * m.lineSkip + m.ascent;
    SplitRuns(line, faces, runs);
    for (const Run& r : runs) {
      piece.assign(line.substr(r.begin, r.end - r.begin));
      SDL_Surface* run = TTF_RenderUTF8_Blended(faces[r.face], piece.c_str(), white);
      if (run == nullptr) continue;
      // Copying without blending carries the glyphs' own alpha into the transparent surface.
      SDL_SetSurfaceBlendMode(run, SDL_BLENDMODE_NONE);
      // Each run is lowered until its baseline meets the line's: with a baseline of 24, a face of
      // ascent 20 starts at y 4.
      SDL_Rect dst{x, baseline - TTF_FontAscent(faces[r.face]), run->w, run->h};
      SDL_BlitSurface(run, nullptr, out, &dst);
      x += run->w;
      SDL_FreeSurface(run);
    }
  }
  return out;
}

}  // namespace host
