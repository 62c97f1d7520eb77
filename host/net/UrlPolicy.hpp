// Where downloads come from: the content base, the address check and network reachability.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "host/net/Types.hpp"

namespace host::net {

// Addresses in downloaded data (a catalogue, a configuration) are outside input: they may name
// http and https servers, and local files only inside the content folder when the content base
// itself is a local folder.
namespace UrlPolicy {
// Sets the base that relative addresses are resolved on: an http(s) address, a file:// address
// or a plain folder path. Empty: no base (relative addresses are refused).
void SetContentBase(std::string_view base);
// The base in URL form, always ending in "/"; empty when none is set.
std::string ContentBase();
// The local folder of a file:// base (canonical), or empty.
std::filesystem::path ContentFolder();

// `url` made absolute on the content base; unchanged when it has a scheme already.
std::string Resolve(std::string_view url);
// Whether `url` may be fetched. file:// is allowed inside the content folder (file:// base only)
// and inside `localRoot` when given; every other scheme but http and https is refused.
UrlCheck Check(std::string_view url, const std::filesystem::path& localRoot = {});

// The file:// address of a local path.
std::string FileUrl(const std::filesystem::path& path);
// The local path of a file:// address (percent escapes decoded), or empty when it is not one.
std::filesystem::path PathOfFileUrl(std::string_view url);
// The lower-case scheme of an address ("http", "file"), or empty.
std::string SchemeOf(std::string_view url);

// Whether fetching `url` needs a network that is missing: false for local files and for this
// machine (loopback) unless the platform's reachability was overridden.
bool IsReachable(std::string_view url);
}  // namespace UrlPolicy

}  // namespace host::net
