// Runs one of the game's command-line tools in a test and keeps what it printed.
#include "tests/support/ToolRun.hpp"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace testing_support {

// Runs a tool through the shell, reads its stdout from a pipe to the end, and then collects the
// exit code and the stderr file; WriteBytes puts given bytes into a file.
ToolResult RunTool(const std::string& tool, const std::string& arguments,
                   const std::filesystem::path& folder) {
  const auto errPath = folder / "stderr.txt";
  const std::string command = "'" + tool + "' " + arguments + " 2>'" + errPath.string() + "'";
  ToolResult r;
  FILE* pipe = popen(command.c_str(), "r");
  // The result still has its default status of -1 here.
  if (pipe == nullptr) return r;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  // pclose waits for the command to end, so the stderr file is read only afterwards.
  const int raw = pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream err(errPath);
  r.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  return r;
}

std::string WriteBytes(const std::filesystem::path& folder, const std::string& name,
                       const std::vector<std::uint8_t>& bytes) {
  const auto path = folder / name;
  // The temporary stream closes at the end of this statement, so the data is flushed before the
  // path is returned.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

}  // namespace testing_support
