// The SVG text of each icon in content/ui/icons, written into the game by the build.
#pragma once

#include <string_view>

namespace host {

// The source of the icon file `<name>.svg`; empty when there is none.
std::string_view IconSource(std::string_view name);

}  // namespace host
