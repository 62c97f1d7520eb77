// Fonts found on the machine at run time: families with a fallback chain, sizes opened on demand,
// and the reference font whose replacement every label follows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/core/Singleton.hpp"

typedef struct _TTF_Font TTF_Font;

namespace host {

// A font: a list of font files tried in order for each character (the first that has a glyph
// draws it), so a Latin face can show Japanese or Cyrillic text through its fallback.
using FontId = int;
constexpr FontId kNoFont = -1;
// Labels ask for this to mean "the reference font", i.e. whatever replacement is current.
constexpr FontId kReferenceFont = -2;

class FontLibrary : public Singleton<FontLibrary> {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The built-in font resources: "Fonts/FontFutura" (the default, for Latin-script languages) and
  // "Fonts/fontArial" (for the others); both draw Latin text in the Latin family and only what it
  // lacks in the wide (CJK) face. kNoFont when the font files are missing on this machine; the
  // error is logged once.
  FontId LoadResource(std::string_view resourceName);
  // The default font (the Latin resource), loaded on first need.
  FontId Default();
  // A font from explicit files, first file first.
  FontId Create(std::string name, std::vector<std::filesystem::path> files);
  const std::string& Name(FontId id) const;

  // The font every label with kReferenceFont draws with; changing it bumps generation().
  void SetReferenceReplacement(FontId id);
  FontId ReferenceReplacement();
  // Resolves kReferenceFont to the current replacement.
  FontId Resolve(FontId id);
  // Changes whenever labels must render again (a font swap).
  std::uint64_t generation() const { return generation_; }

  // The faces of a font at a pixel size, opened on demand; empty when none opened.
  const std::vector<TTF_Font*>& Faces(FontId id, int pixelSize);

  // Where a font file of this name is on this machine (TILES_FONT_DIR, the usual font folders
  // and the user's); empty when not found.
  static std::filesystem::path FindFontFile(std::string_view fileName);

 private:
  struct Family {
    std::string name;
    std::vector<std::filesystem::path> files;
    std::map<int, std::vector<TTF_Font*>> bySize;
  };
  std::vector<std::unique_ptr<Family>> families_;
  std::map<std::string, FontId, std::less<>> resources_;
  FontId reference_ = kNoFont;
  bool referenceSet_ = false;
  std::uint64_t generation_ = 1;
  std::vector<TTF_Font*> none_;
  bool ttfReady_ = false;
};

}  // namespace host
