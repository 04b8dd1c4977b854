#pragma once
#include <concepts>
#include <string>
#include <string_view>

namespace grimstay {

// Text for the operator's side of the programs (standard error, standard
// output), apart from the caller's console. Written straight to a descriptor
// rather than through iostreams, which would set up locales the door never uses.
class TextOut {
 public:
  virtual ~TextOut() = default;
  virtual void write(std::string_view text) = 0;

  TextOut& operator<<(std::string_view text) {
    write(text);
    return *this;
  }
  template <std::integral Number>
  TextOut& operator<<(Number number) {
    write(std::to_string(number));
    return *this;
  }
};

// Writes to a file descriptor, unbuffered; remembers whether a write failed.
class DescriptorOut : public TextOut {
 public:
  explicit DescriptorOut(int fd) : fd_(fd) {}
  void write(std::string_view text) override;
  bool failed() const { return failed_; }

 private:
  int fd_;
  bool failed_ = false;
};

// Keeps what is written, for tests.
class StringOut : public TextOut {
 public:
  void write(std::string_view text) override { text_.append(text); }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

}  // namespace grimstay
