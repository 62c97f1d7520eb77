// The one answer shape of every loader: a value, or the reason there is none.
#pragma once

#include <optional>
#include <string>
#include <utility>

// A failure always carries a reason that is not empty, so a caller that reports it never
// prints an empty one. [[nodiscard]]: a loader's answer that nobody looks at is a mistake.
template <class T>
class [[nodiscard]] Result {
 public:
  static Result Ok(T value) { return Result(std::move(value)); }
  static Result Fail(std::string reason) {
    Result r;
    r.error_ = reason.empty() ? std::string(kUnknownReason) : std::move(reason);
    return r;
  }
  // Carries another result's reason into this type (a failure of a step of the load).
  template <class U>
  static Result FailFrom(const Result<U>& other) {
    return Fail(other.Error());
  }

  bool IsOk() const { return value_.has_value(); }
  explicit operator bool() const { return IsOk(); }

  // Only on success.
  T& Value() & { return *value_; }
  const T& Value() const& { return *value_; }
  T&& Value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }

  // Empty on success; never empty on failure.
  const std::string& Error() const { return error_; }

  // The value, or `fallback` on failure.
  T ValueOr(T fallback) const& { return value_ ? *value_ : std::move(fallback); }

  static constexpr const char* kUnknownReason = "no reason was given";

 private:
  Result() = default;
  explicit Result(T value) : value_(std::move(value)) {}

  std::optional<T> value_;
  std::string error_;
};
