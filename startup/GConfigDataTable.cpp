// The tab-separated dialect of the configuration tables and their number cells.
#include "startup/GConfigDataTable.hpp"

#include <charconv>
#include <cmath>

#include "host/core/AtomicFile.hpp"

namespace config_table_text {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsCommentOrEmpty(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  // Only spaces have been skipped so far. A line of tabs alone gets past this test and becomes a
  // row of empty cells, which then faces the table's cell count check.
  if (i == line.size()) return true;  // empty, or blanks only
  while (i < line.size() && IsBlank(line[i])) ++i;
  return line.substr(i).starts_with("//");
}

// from_chars refuses a leading "+", the invariant number forms allow one.
std::string_view StripPlus(std::string_view cell, bool& ok) {
  ok = !cell.empty();
  if (ok && cell.front() == '+') {
    cell.remove_prefix(1);
    // A second sign is refused here because from_chars would accept the minus: "+5" becomes "5",
    // but "+-5" must not be read as -5.
    ok = !cell.empty() && cell.front() != '+' && cell.front() != '-';
  }
  return cell;
}

}  // namespace

std::vector<Row> SplitRows(std::string_view content) {
  std::vector<Row> rows;
  std::size_t start = 0;
  int line = 0;
  while (start < content.size()) {
    // Line breaks of every kind: "\r\n", "\n", and a lone "\r" (old editors write those).
    std::size_t stop = content.find_first_of("\r\n", start);
    if (stop == std::string_view::npos) stop = content.size();
    std::string_view text = content.substr(start, stop - start);
    start = stop + 1;
    // "\r\n" is consumed as one break; taken as two, it would add an empty line and throw off the
    // line numbers in error texts. The check on stop covers a last line without a break, where
    // start is already past the end.
    if (stop < content.size() && content[stop] == '\r' && start < content.size() &&
        content[start] == '\n') {
      ++start;
    }
    ++line;
    if (line == 1) continue;  // the header, whatever it holds
    if (IsCommentOrEmpty(text)) continue;
    Row row;
    row.line = line;
    std::size_t cellStart = 0;
    while (true) {
      const std::size_t tab = text.find('\t', cellStart);
      // The rest after the last tab is a cell even when empty: "a\t\tb" gives "a", "", "b", and a
      // trailing tab gives one more empty cell.
      if (tab == std::string_view::npos) {
        row.cells.push_back(text.substr(cellStart));
        break;
      }
      row.cells.push_back(text.substr(cellStart, tab - cellStart));
      cellStart = tab + 1;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

bool ParseInt32(std::string_view cell, std::int32_t& value) {
  bool ok = false;
  cell = StripPlus(cell, ok);
  if (!ok) return false;
  std::int32_t parsed = 0;
  const char* end = cell.data() + cell.size();
  auto [ptr, ec] = std::from_chars(cell.data(), end, parsed, 10);
  // An out-of-range number sets ec, while "12x" or "3.5" stops before the end; in both cases value
  // keeps what it held.
  if (ec != std::errc() || ptr != end) return false;
  value = parsed;
  return true;
}

bool ParseFloat(std::string_view cell, float& value) {
  bool ok = false;
  cell = StripPlus(cell, ok);
  if (!ok) return false;
  float parsed = 0.0f;
  const char* end = cell.data() + cell.size();
  auto [ptr, ec] = std::from_chars(cell.data(), end, parsed, std::chars_format::general);
  // from_chars also reads "inf" and "nan", which the finite check turns away.
  if (ec != std::errc() || ptr != end || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

std::string BadNumber(std::string_view column, std::string_view cell) {
  return "column " + std::string(column) + " is not a number: \"" + std::string(cell) + "\"";
}

}  // namespace config_table_text

std::optional<std::string> ReadConfigAsset(std::string_view assetPath) {
  if (assetPath.empty()) return std::nullopt;
  return host::ReadWholeFile(std::filesystem::path(std::string(assetPath)));
}
