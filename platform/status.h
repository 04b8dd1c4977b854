#pragma once
#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace grimstay {

// The outcome of something that can fail outside the program: ok, or an
// error naming the file or resource and the system's reason. An error has a
// kind: "not found" (the file or resource is not there) is told apart from
// every other failure (I/O, permission, ...), so that a file that could not
// be read is never taken for one that is absent. A status that is not looked
// at is a compiler warning; where the game's rules say a failure does not
// matter, call ignore() beside a comment saying why.
class [[nodiscard]] Status {
 public:
  Status() = default;
  // A failure other than "not found".
  static Status error(std::string what, std::string reason) {
    return Status(Kind::failed, std::move(what), std::move(reason));
  }
  static Status notfound(std::string what, std::string reason) {
    return Status(Kind::notfound, std::move(what), std::move(reason));
  }

  bool ok() const { return kind_ == Kind::ok; }
  // The file or resource is not there; false for every other failure.
  bool isnotfound() const { return kind_ == Kind::notfound; }
  // The file or resource that failed, and why; empty while ok.
  const std::string& what() const { return what_; }
  const std::string& reason() const { return reason_; }
  // "what: reason".
  std::string message() const { return what_ + ": " + reason_; }
  // The same failure, of the same kind, naming another file or resource.
  Status about(std::string what) const { return Status(kind_, std::move(what), reason_); }

  void ignore() const {}

 private:
  enum class Kind { ok, notfound, failed };
  Status(Kind kind, std::string what, std::string reason)
      : kind_(kind), what_(std::move(what)), reason_(std::move(reason)) {}

  Kind kind_ = Kind::ok;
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
  bool isnotfound() const { return !ok() && std::get<Status>(held_).isnotfound(); }

  T& value() { return std::get<T>(held_); }
  const T& value() const { return std::get<T>(held_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  // The value, or fallback when there is none.
  T value_or(T fallback) const { return ok() ? value() : std::move(fallback); }

 private:
  std::variant<T, Status> held_;
};

}  // namespace grimstay
