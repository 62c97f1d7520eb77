// The address rules of downloads: resolving on the content base, scheme and folder checks.
#include "host/net/UrlPolicy.hpp"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <system_error>

#include "host/core/Platform.hpp"

namespace fs = std::filesystem;

namespace host::net {

namespace {

// Decides which addresses may be downloaded and turns them into absolute URLs. SetContentBase
// stores one process-wide base, as a URL and, for a local base, also as a canonical folder; a
// mutex guards both. Check first resolves an address on that base, then splits by scheme: http and
// https need only a host, while a file address is decoded to a path, made canonical and compared
// with the permitted folders. Set the base before relative addresses are checked, because without
// one they stay relative and are refused.
struct BaseState {
  std::mutex lock;
  std::string base;  // URL form, ends in "/"
  fs::path folder;   // canonical folder of a file:// base
};

// Built on first use. Callers take the lock themselves, and it is not recursive, so ContentBase
// and ContentFolder must not be called while holding it.
BaseState& State() {
  static BaseState state;
  return state;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Compares whole path components, so /data/content2 is not inside /data/content although the text
// starts the same. Both paths must already be canonical, or a ".." would be compared as an
// ordinary name. An empty folder contains nothing.
bool Inside(const fs::path& path, const fs::path& folder) {
  if (folder.empty()) return false;
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

// Resolves links and ".." even when the tail of the path does not exist yet. Failure gives an
// empty path, which callers treat as no folder or a refusal.
fs::path Canonical(const fs::path& path) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(path, ec);
  if (ec) return {};
  return canonical;
}

// The host part of an http(s) address, lower case, without port or brackets.
std::string HostOf(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  std::string_view rest = url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  std::string host;
  if (!rest.empty() && rest.front() == '[') {
    host = std::string(rest.substr(1, rest.find(']') - 1));
  } else {
    host = std::string(rest.substr(0, rest.find(':')));
  }
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return host;
}

}  // namespace

std::string UrlPolicy::SchemeOf(std::string_view url) {
  const auto end = url.find("://");
  if (end == std::string_view::npos || end == 0) return {};
  std::string scheme(url.substr(0, end));
  for (char& c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return scheme;
}

fs::path UrlPolicy::PathOfFileUrl(std::string_view url) {
  if (SchemeOf(url) != "file") return {};
  std::string_view rest = url.substr(url.find("://") + 3);
  // "file:///path" or "file://localhost/path"; other hosts are not this machine.
  if (rest.starts_with("localhost/")) rest.remove_prefix(9);
  if (rest.empty() || rest.front() != '/') return {};
  std::string decoded;
  decoded.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size()) {
      const int hi = HexValue(rest[i + 1]);
      const int lo = HexValue(rest[i + 2]);
      // HexValue gives -1 for a non-hex character, so "%G1" rejects the whole address instead of
      // decoding to a wrong byte.
      if (hi < 0 || lo < 0) return {};
      const char c = static_cast<char>(hi * 16 + lo);
      // A zero byte would end the name early in system calls that take C strings.
      if (c == '\0') return {};
      decoded.push_back(c);
      i += 2;
    } else if (rest[i] == '%' || rest[i] == '?' || rest[i] == '#' ||
               static_cast<unsigned char>(rest[i]) < 0x20) {
      return {};  // a query, a fragment, a control byte or a broken escape is not a file name
    } else {
      decoded.push_back(rest[i]);
    }
  }
  return fs::path(decoded);
}

std::string UrlPolicy::FileUrl(const fs::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // The bytes are read as unsigned so that values from 0x80 up shift to a table index of 0 to 15.
  // A space (0x20) becomes "%20".
  for (unsigned char c : path.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url.push_back(static_cast<char>(c));
    } else {
      url.push_back('%');
      url.push_back(kHex[c >> 4]);
      url.push_back(kHex[c & 15]);
    }
  }
  return url;
}

void UrlPolicy::SetContentBase(std::string_view base) {
  BaseState& state = State();
  std::lock_guard guard(state.lock);
  // Cleared before parsing, so a base that cannot be used leaves none set rather than the previous
  // one.
  state.base.clear();
  state.folder.clear();
  if (base.empty()) return;
  const std::string scheme = SchemeOf(base);
  if (scheme.empty()) {
    // A plain folder.
    std::error_code ec;
    const fs::path folder = Canonical(fs::absolute(fs::path(std::string(base)), ec));
    if (folder.empty()) return;
    state.folder = folder;
    state.base = FileUrl(folder);
  } else if (scheme == "file") {
    const fs::path folder = Canonical(PathOfFileUrl(base));
    if (folder.empty()) return;
    state.folder = folder;
    state.base = FileUrl(folder);
  } else if (scheme == "http" || scheme == "https") {
    // The folder stays empty for a web base, so file addresses then pass only through a caller's
    // localRoot.
    state.base = std::string(base);
  } else {
    return;
  }
  // Resolve joins by plain concatenation and relies on this slash. Each failing branch has
  // returned by now, so the string is not empty and back() is valid.
  if (state.base.back() != '/') state.base.push_back('/');
}

std::string UrlPolicy::ContentBase() {
  BaseState& state = State();
  std::lock_guard guard(state.lock);
  return state.base;
}

fs::path UrlPolicy::ContentFolder() {
  BaseState& state = State();
  std::lock_guard guard(state.lock);
  return state.folder;
}

std::string UrlPolicy::Resolve(std::string_view url) {
  if (url.empty() || !SchemeOf(url).empty()) return std::string(url);
  const std::string base = ContentBase();
  if (base.empty()) return std::string(url);
  while (!url.empty() && url.front() == '/') url.remove_prefix(1);
  return base + std::string(url);
}

UrlCheck UrlPolicy::Check(std::string_view url, const fs::path& localRoot) {
  UrlCheck check;
  check.url = Resolve(url);
  const std::string scheme = SchemeOf(check.url);
  if (scheme == "http" || scheme == "https") {
    if (HostOf(check.url).empty()) {
      check.reason = "The address has no host: " + check.url;
      return check;
    }
    check.allowed = true;
    return check;
  }
  if (scheme != "file") {
    check.reason = "Only http and https addresses are fetched: " + check.url;
    return check;
  }
  // Canonical form comes before the folder test, so a relative "../x" is judged by where it really
  // leads.
  const fs::path path = Canonical(PathOfFileUrl(check.url));
  if (path.empty()) {
    check.reason = "Not a local file address: " + check.url;
    return check;
  }
  const fs::path contentFolder = ContentFolder();
  const fs::path root = localRoot.empty() ? fs::path() : Canonical(localRoot);
  if (Inside(path, contentFolder) || Inside(path, root)) {
    check.allowed = true;
    // The address is rebuilt from the path that was tested, so the fetch does not interpret the
    // original spelling again.
    check.url = FileUrl(path);
    return check;
  }
  check.reason = "A local file outside the content folder is not fetched: " + check.url;
  return check;
}

bool UrlPolicy::IsReachable(std::string_view url) {
  const std::string resolved = Resolve(url);
  if (SchemeOf(resolved) == "file") return true;
  // The override comes before the loopback test, so it also applies to localhost; file addresses
  // have already returned true.
  if (Platform::Overrides().reachability) {
    return *Platform::Overrides().reachability != NetworkReachability::NotReachable;
  }
  const std::string host = HostOf(resolved);
  if (host == "localhost" || host == "::1" || host.starts_with("127.")) return true;
  return Platform::Reachability() != NetworkReachability::NotReachable;
}

}  // namespace host::net
