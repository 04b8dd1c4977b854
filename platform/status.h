#pragma once
#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace grimstay {

// The outcome of something that can fail outside the program: ok, or an
// error naming the file or resource and the system's reason. A status that
// is not looked at is a compiler warning; where the game's rules say a
// failure does not matter, call ignore() beside a comment saying why.
class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status error(std::string what, std::string reason) { return Status(std::move(what), std::move(reason)); }

  bool ok() const { return !failed_; }
  // The file or resource that failed, and why; empty while ok.
  const std::string& what() const { return what_; }
  const std::string& reason() const { return reason_; }
  // "what: reason".
  std::string message() const { return what_ + ": " + reason_; }

  void ignore() const {}

 private:
  Status(std::string what, std::string reason) : failed_(true), what_(std::move(what)), reason_(std::move(reason)) {}

  bool failed_ = false;
  std::string what_;
  std::string reason_;
};

// A value, or the error that kept it from being had.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : held_(std::move(value)) {}  // NOLINT: a value converts implicitly, as a return does
  Result(Status error) : held_(std::move(error)) { assert(!std::get<Status>(held_).ok()); }  // NOLINT

  bool ok() const { return std::holds_alternative<T>(held_); }
  // The error; an ok status when there is a value.
  Status status() const { return ok() ? Status() : std::get<Status>(held_); }

  T& value() { return std::get<T>(held_); }
  const T& value() const { return std::get<T>(held_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  // The value, or fallback when there is none.
  T valueor(T fallback) const { return ok() ? value() : std::move(fallback); }

 private:
  std::variant<T, Status> held_;
};

}  // namespace grimstay
