// The tiles-save command: decode a stored file to its text, or encode a text into a stored file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs one command line (without the program name). 0 on success, 1 on a file it cannot read
// or write or a key that does not fit, 2 on a bad command line. Keys are named, never printed.
int RunSaveTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
