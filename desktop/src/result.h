#pragma once

#include <optional>
#include <string>
#include <utility>

namespace korvadelo {

// A failure carries one message meant for the user; success carries nothing.
struct Error {
  std::string message;
};

using MaybeError = std::optional<Error>;

// A value or the message explaining why there is none.
template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}      // NOLINT: implicit on purpose
  Result(Error error) : error_(std::move(error)) {}  // NOLINT
  bool ok() const { return value_.has_value(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  const Error& error() const { return *error_; }

 private:
  std::optional<T> value_;
  std::optional<Error> error_;
};

}  // namespace korvadelo
