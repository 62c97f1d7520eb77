// Checks on the places the game will write to, made before anything starts so a bad path is
// refused with its reason instead of failing (or writing somewhere unexpected) later.
#pragma once

#include <filesystem>
#include <string>

// The folder is made when missing; it must then be a folder a file can be created in.
// Returns the reason it cannot be used, empty when it can.
std::string CheckWritableFolder(const std::filesystem::path& folder);
// The screenshot goes into a folder that exists already (it is not made) and is not itself a
// folder. Returns the reason it cannot be written, empty when it can.
std::string CheckScreenshotFile(const std::filesystem::path& file);
