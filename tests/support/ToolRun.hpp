// Runs one of the game's command-line tools in a test and keeps what it printed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct ToolResult {
  int status = -1;  // the exit code, or -1 when the tool did not exit by itself
  std::string out;
  std::string err;
};

// Runs `tool` with `arguments` (already quoted for the shell); stderr goes through a file in
// `folder` so a long error text cannot block the pipe.
ToolResult RunTool(const std::string& tool, const std::string& arguments,
                   const std::filesystem::path& folder);

// Writes `bytes` to `folder`/`name`; the path.
std::string WriteBytes(const std::filesystem::path& folder, const std::string& name,
                       const std::vector<std::uint8_t>& bytes);

}  // namespace testing_support
