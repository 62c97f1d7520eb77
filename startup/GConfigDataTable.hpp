// Configuration tables: records read from tab-separated text, with hash indices by field.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

// The value of one record field, as the indices see it.
using TableKey = std::variant<std::int32_t, std::int64_t, float, bool, std::string>;

// What a table needs to know about its record type; specialised next to each table:
//   static constexpr int kColumnCount;            // cells of one text row
//   static constexpr int kOptionalColumnCount;    // optional: cells a row may add after them
//   static bool Fill(T&, std::span<const std::string_view> cells, std::string* error);
//   static std::optional<TableKey> Field(const T&, std::string_view fieldName);  // by name
template <class T>
struct ConfigRecordTraits;

// The text dialect shared by every table.
namespace config_table_text {
// One data row: its 1-based line number and cells (views into the text).
struct Row {
  int line = 0;
  std::vector<std::string_view> cells;
};
// Splits `content` into data rows: the first line is a header and skipped, lines end with
// "\n", "\r\n" or a lone "\r", empty lines and "//" comment lines (after optional
// blanks) are skipped, cells are split at every tab and kept verbatim.
std::vector<Row> SplitRows(std::string_view content);
// Decimal int32 with an optional sign, the whole cell; false for an empty cell.
bool ParseInt32(std::string_view cell, std::int32_t& value);
// Real number with "." as decimal point, the whole cell; false for an empty cell.
bool ParseFloat(std::string_view cell, float& value);
// Error text for a cell that is not a number: names the column and the cell.
std::string BadNumber(std::string_view column, std::string_view cell);
}  // namespace config_table_text

// Every configuration table, whatever its records. Failures return false and, when `error`
// is given, say why there with the table's fixed texts; nothing throws.
class IConfigDataTable {
 public:
  virtual ~IConfigDataTable() = default;
  virtual const std::string& GetName() const = 0;
  virtual void BeginLoadAppend() = 0;
  virtual void EndLoadAppend() = 0;
  virtual bool LoadFromString(std::string_view content, std::string* error = nullptr) = 0;
  // The text of a built-in resource; nullopt stands for a missing resource.
  virtual bool LoadFromAsset(const std::optional<std::string>& asset,
                             std::string* error = nullptr) = 0;
  // Built-in resources are files of the installed content; `assetPath` names one.
  virtual bool LoadFromAssetPath(std::string_view assetPath, std::string* error = nullptr) = 0;
  virtual void Clear() = 0;
};

// Reads a built-in resource file; nullopt when it is missing.
std::optional<std::string> ReadConfigAsset(std::string_view assetPath);

template <class T>
class GConfigDataTable : public IConfigDataTable {
 public:
  using Traits = ConfigRecordTraits<T>;
  using RecordPtr = std::shared_ptr<const T>;
  // A list owned by the table's index: read-only, valid until the table loads again or dies.
  using RecordList = const std::vector<RecordPtr>*;

  explicit GConfigDataTable(std::string name) : name(std::move(name)) {}
  ~GConfigDataTable() override = default;

  static constexpr int OptionalColumns() {
    if constexpr (requires { Traits::kOptionalColumnCount; }) {
      return Traits::kOptionalColumnCount;
    } else {
      return 0;
    }
  }

  const std::string& GetName() const override { return name; }
  bool isEmpty() const { return records.empty(); }
  int count() const { return static_cast<int>(records.size()); }
  bool IsLoaded() const { return isLoaded; }
  bool IsAppendLoading() const { return isAppendLoading; }
  const std::vector<RecordPtr>& Records() const { return records; }
  auto begin() const { return records.begin(); }
  auto end() const { return records.end(); }

  void BeginLoadAppend() override { isAppendLoading = true; }

  void EndLoadAppend() override {
    if (!isAppendLoading) return;
    isLoaded = true;
    OnDataLoaded();
    isAppendLoading = false;
  }

  // The whole text or nothing: a bad row adds no record of this text.
  bool LoadFromString(std::string_view content, std::string* error = nullptr) override {
    if (content.empty()) return Fail(error, "Content is null or empty");
    if (!isAppendLoading && isLoaded) Clear();
    std::vector<RecordPtr> parsed;
    for (const config_table_text::Row& row : config_table_text::SplitRows(content)) {
      const int cells = static_cast<int>(row.cells.size());
      if (cells < Traits::kColumnCount || cells > Traits::kColumnCount + OptionalColumns()) {
        return Fail(error,
                    name + " line " + std::to_string(row.line) + ": expected " +
                        std::to_string(Traits::kColumnCount) +
                        (OptionalColumns() > 0
                             ? " to " + std::to_string(Traits::kColumnCount + OptionalColumns())
                             : std::string()) +
                        " cells, found " + std::to_string(row.cells.size()));
      }
      auto record = std::make_shared<T>();
      std::string why;
      if (!Traits::Fill(*record, row.cells, &why)) {
        return Fail(error, name + " line " + std::to_string(row.line) + ": " + why);
      }
      parsed.push_back(std::move(record));
    }
    records.insert(records.end(), parsed.begin(), parsed.end());
    if (!isAppendLoading) {
      isLoaded = true;
      OnDataLoaded();
    }
    return true;
  }

  bool LoadFromAsset(const std::optional<std::string>& asset,
                     std::string* error = nullptr) override {
    if (!asset) return Fail(error, "Asset data is invalid");
    return LoadFromString(*asset, error);
  }

  bool LoadFromAssetPath(std::string_view assetPath, std::string* error = nullptr) override {
    if (assetPath.empty()) return Fail(error, "Asset path is null or empty");
    return LoadFromAsset(ReadConfigAsset(assetPath), error);
  }

  // Begin, load, end: how start-up fills a fresh table from a downloaded or cached text. A text
  // that fails ends the append without completing it: the table is not marked loaded by it and
  // OnDataLoaded does not run.
  bool AppendConfigFromData(std::string_view data, std::string* error = nullptr) {
    BeginLoadAppend();
    const bool ok = LoadFromString(data, error);
    if (ok) {
      EndLoadAppend();
    } else {
      isAppendLoading = false;
    }
    return ok;
  }

  void Clear() override {
    records.clear();
    isLoaded = false;
  }

  // Builds (or rebuilds) the index of one field, keyed by K. An empty table builds nothing.
  template <class K>
  bool RebuildIndexField(std::string_view fieldName, std::string* error = nullptr) {
    if (records.empty()) return true;
    if (!Traits::Field(*records.front(), fieldName)) {
      return Fail(error, "Field [" + std::string(fieldName) + "] not found");
    }
    auto index = std::make_unique<Index<K>>();
    for (const RecordPtr& record : records) {
      std::optional<TableKey> key = Traits::Field(*record, fieldName);
      const K* typed = key ? std::get_if<K>(&*key) : nullptr;
      if (typed == nullptr) {
        return Fail(error, "Field [" + std::string(fieldName) + "] is not of the index key type");
      }
      index->Add(*typed, record);
    }
    indices[std::string(fieldName)] = std::move(index);
    return true;
  }

  bool IsFieldIndexed(std::string_view fieldName) const {
    return indices.find(std::string(fieldName)) != indices.end();
  }

  // The first record with that key; null when the key is absent or on an error (then `error`
  // says which).
  template <class K>
  RecordPtr FindRecordByIndex(std::string_view indexName, const std::type_identity_t<K>& value,
                              std::string* error = nullptr) const {
    auto it = indices.find(std::string(indexName));
    if (it == indices.end()) {
      Fail(error, indexName.empty() ? std::string("Index not found 1.")
                                    : "Index not found 1: " + std::string(indexName));
      return nullptr;
    }
    const auto* index = dynamic_cast<const Index<K>*>(it->second.get());
    if (index == nullptr) {
      Fail(error, "Index type and search key mismatch");
      return nullptr;
    }
    const std::vector<RecordPtr>* list = index->Find(value);
    return list == nullptr ? nullptr : list->front();
  }

  // Every record with that key, in text order: the index's own list (read-only), null when
  // none has the key or on an error. Copy it to keep it beyond the table's next load.
  template <class K>
  RecordList FindRecordsByIndex(std::string_view indexName, const std::type_identity_t<K>& value,
                                std::string* error = nullptr) const {
    auto it = indices.find(std::string(indexName));
    if (it == indices.end()) {
      Fail(error, indexName.empty() ? std::string("Index not found 2.")
                                    : "Index not found 2" + std::string(indexName));
      return nullptr;
    }
    const auto* index = dynamic_cast<const Index<K>*>(it->second.get());
    if (index == nullptr) {
      Fail(error, "Index type mismatch");
      return nullptr;
    }
    return index->Find(value);
  }

 protected:
  // After every complete load; derived tables build their indices here.
  virtual void OnDataLoaded() {}

  static bool Fail(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
    return false;
  }

  std::vector<RecordPtr> records;
  std::string name;
  bool isLoaded = false;
  bool isAppendLoading = false;

 private:
  struct IndexBase {
    virtual ~IndexBase() = default;
  };
  template <class K>
  struct Index : IndexBase {
    std::unordered_map<K, std::vector<RecordPtr>> map;
    void Add(const K& key, const RecordPtr& record) { map[key].push_back(record); }
    const std::vector<RecordPtr>* Find(const K& key) const {
      auto it = map.find(key);
      return it == map.end() ? nullptr : &it->second;
    }
  };

  std::map<std::string, std::unique_ptr<IndexBase>, std::less<>> indices;
};
