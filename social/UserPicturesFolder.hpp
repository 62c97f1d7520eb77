// The player's pictures folder, where a shared result is saved on the desktop.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class UserPicturesFolder {
 public:
  // The game's folder inside the pictures folder.
  static constexpr std::string_view kSubFolder = "Tiles";

  // XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when unset), "$HOME/..."
  // expanded; else ~/Pictures. TILES_PICTURES_DIR replaces it (tests, portable installs).
  static std::filesystem::path Folder();
  // The folder named by user-dirs.dirs text; nullopt when it names none. `home` is $HOME.
  static std::optional<std::filesystem::path> FromUserDirs(std::string_view text,
                                                           const std::filesystem::path& home);
  // Writes `png` as <pictures>/Tiles/tiles-result-<UTC time>[-n].png (never over an older
  // picture); the path, or nullopt with the reason.
  static std::optional<std::filesystem::path> SavePicture(std::string_view png, std::string* error);
};
