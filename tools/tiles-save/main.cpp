// tiles-save entry point.
#include <iostream>
#include <string>
#include <vector>

#include "tools/tiles-save/SaveTool.hpp"

// Hands the arguments after the program name to RunSaveTool and exits with its result.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunSaveTool(args, std::cout, std::cerr);
}
