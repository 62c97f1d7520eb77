// Font discovery and the per-size face cache.
#include "host/render/FontLibrary.hpp"

#include <SDL_ttf.h>

#include <cstdlib>
#include <system_error>

#include "host/core/Log.hpp"

namespace host {
namespace {

// One Latin family for every Latin text; DejaVu stands in where Inter is not installed.
constexpr const char* kLatinFile = "Inter-Medium.otf";
constexpr const char* kLatinFallbackFile = "DejaVuSans.ttf";
constexpr const char* kWideFile = "DroidSansFallbackFull.ttf";

// Looks in the folder itself before walking below it, so a file in its expected place costs no
// tree walk. Errors land in ec instead of being thrown. A missing folder gives an empty path,
// which FindFontFile takes as the cue to try the next one.
std::filesystem::path SearchFolder(const std::filesystem::path& folder, std::string_view name) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return {};
  const auto direct = folder / name;
  if (std::filesystem::is_regular_file(direct, ec)) return direct;
  for (auto it = std::filesystem::recursive_directory_iterator(
           folder, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Directory order is unspecified, so of two copies below one folder either may be the one
    // found.
    if (it->path().filename() == name && it->is_regular_file(ec)) return it->path();
  }
  return {};
}

}  // namespace

FontLibrary::FontLibrary() {
  ttfReady_ = TTF_WasInit() > 0 || TTF_Init() == 0;
  if (!ttfReady_) Log::Error(std::string("Font engine failed to start: ") + TTF_GetError());
}

FontLibrary::~FontLibrary() {
  for (auto& family : families_) {
    // Faces have to be closed while SDL_ttf is still running, hence before TTF_Quit. Pointers
    // handed out by Faces end here.
    for (auto& [size, faces] : family->bySize) {
      for (TTF_Font* f : faces) TTF_CloseFont(f);
    }
  }
  if (ttfReady_) TTF_Quit();
}

// The first folder with a match wins, so a file under TILES_FONT_DIR overrides one of the same
// name installed system-wide. An unset or empty variable adds no folder. /usr/share/fonts stands
// last because its walk also covers the narrower folders listed before it.
std::filesystem::path FontLibrary::FindFontFile(std::string_view fileName) {
  std::vector<std::filesystem::path> folders;
  if (const char* dir = std::getenv("TILES_FONT_DIR"); dir != nullptr && *dir != '\0') {
    folders.emplace_back(dir);
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    folders.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
  }
  folders.emplace_back("/usr/share/fonts/opentype/inter");
  folders.emplace_back("/usr/share/fonts/truetype/dejavu");
  folders.emplace_back("/usr/share/fonts/truetype/droid");
  folders.emplace_back("/usr/local/share/fonts");
  folders.emplace_back("/usr/share/fonts");
  for (const auto& folder : folders) {
    if (auto found = SearchFolder(folder, fileName); !found.empty()) return found;
  }
  return {};
}

// The id is the family's index: 0 for the first, 1 for the second. Families are never removed or
// reordered, which keeps handed-out ids valid. The files are not opened here; one that cannot be
// opened is noticed only in Faces.
FontId FontLibrary::Create(std::string name, std::vector<std::filesystem::path> files) {
  auto family = std::make_unique<Family>();
  family->name = std::move(name);
  family->files = std::move(files);
  families_.push_back(std::move(family));
  return static_cast<FontId>(families_.size() - 1);
}

FontId FontLibrary::LoadResource(std::string_view resourceName) {
  if (auto it = resources_.find(resourceName); it != resources_.end()) return it->second;
  // Both fonts try the Latin faces first: the wide face draws only what they lack (CJK), so
  // digits, scores and Latin words look the same in every language.
  const std::vector<const char*> order = {kLatinFile, kLatinFallbackFile, kWideFile};
  if (resourceName != "Fonts/FontFutura" && resourceName != "Fonts/fontArial") {
    Log::Warning("Unknown font resource " + std::string(resourceName));
    // Remembered as a failure, so the lookup at the top answers next time and the warning is not
    // repeated.
    resources_.emplace(std::string(resourceName), kNoFont);
    return kNoFont;
  }
  std::vector<std::filesystem::path> files;
  for (const char* file : order) {
    auto path = FindFontFile(file);
    if (path.empty()) {
      Log::Warning(std::string("Font file not found: ") + file);
    } else {
      files.push_back(std::move(path));
    }
  }
  FontId id = kNoFont;
  if (files.empty()) {
    Log::Error("No font file for " + std::string(resourceName) + "; text will not be drawn");
  } else {
    id = Create(std::string(resourceName), std::move(files));
  }
  // Stored even when it is kNoFont, so a failed search of the folders is not run again for the
  // same name.
  resources_.emplace(std::string(resourceName), id);
  return id;
}

FontId FontLibrary::Default() {
  return LoadResource("Fonts/FontFutura");
}

const std::string& FontLibrary::Name(FontId id) const {
  static const std::string empty;
  if (id < 0 || id >= static_cast<FontId>(families_.size())) return empty;
  return families_[static_cast<std::size_t>(id)]->name;
}

void FontLibrary::SetReferenceReplacement(FontId id) {
  // Choosing the font already in force must not bump the generation, or labels would render again
  // for no change. Until a choice is made referenceSet_ is false, so even kNoFont, the starting
  // value of reference_, counts as a change.
  if (referenceSet_ && reference_ == id) return;
  reference_ = id;
  referenceSet_ = true;
  ++generation_;
}

FontId FontLibrary::ReferenceReplacement() {
  if (!referenceSet_) {
    // Settles on the default without touching generation_. A kNoFont result is kept too, until
    // SetReferenceReplacement changes it.
    reference_ = Default();
    referenceSet_ = true;
  }
  return reference_;
}

FontId FontLibrary::Resolve(FontId id) {
  return id == kReferenceFont ? ReferenceReplacement() : id;
}

// The returned reference stays valid as later fonts and sizes are added: families are held by
// pointer and map nodes do not move. An id still negative after Resolve, such as kNoFont, gets the
// shared empty list.
const std::vector<TTF_Font*>& FontLibrary::Faces(FontId id, int pixelSize) {
  id = Resolve(id);
  if (!ttfReady_ || id < 0 || id >= static_cast<FontId>(families_.size()) || pixelSize <= 0) {
    return none_;
  }
  Family& family = *families_[static_cast<std::size_t>(id)];
  auto it = family.bySize.find(pixelSize);
  if (it != family.bySize.end()) return it->second;
  std::vector<TTF_Font*> faces;
  for (const auto& file : family.files) {
    if (TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize)) {
      faces.push_back(f);
    } else {
      Log::Warning("Could not open font " + file.string() + ": " + TTF_GetError());
    }
  }
  // An empty list is cached as well, so files that failed to open are not tried again at this
  // size.
  return family.bySize.emplace(pixelSize, std::move(faces)).first->second;
}

}  // namespace host
