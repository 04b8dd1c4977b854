#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>

namespace grimstay {

// The part of libFuzzer's FuzzedDataProvider that the fuzz targets use, for
// compilers that do not ship it (g++ builds the targets as replay programs).
// The same bytes give the same values, so that a seed corpus replays alike
// under both: numbers come off the back of the input, the last byte first,
// as many bytes as the range needs; strings come off the front, where a
// backslash followed by anything but another backslash ends the string (two
// backslashes are one). The method names are libFuzzer's.
class DataProvider {
 public:
  DataProvider(const std::uint8_t* data, std::size_t size) : data_(data), left_(size) {}
  DataProvider(const DataProvider&) = delete;
  DataProvider& operator=(const DataProvider&) = delete;

  template <typename T>
  T ConsumeIntegralInRange(T min, T max) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= sizeof(std::uint64_t));
    if (min > max) std::abort();
    const std::uint64_t range = static_cast<std::uint64_t>(max) - static_cast<std::uint64_t>(min);
    std::uint64_t value = 0;
    for (std::size_t bits = 0; bits < sizeof(T) * CHAR_BIT && (range >> bits) > 0 && left_ > 0; bits += CHAR_BIT) {
      --left_;
      value = (value << CHAR_BIT) | data_[left_];
    }
    if (range != std::numeric_limits<std::uint64_t>::max()) value %= range + 1;
    return static_cast<T>(static_cast<std::uint64_t>(min) + value);
  }

  template <typename T>
  T ConsumeIntegral() {
    return ConsumeIntegralInRange(std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
  }

  bool ConsumeBool() { return (ConsumeIntegral<std::uint8_t>() & 1) != 0; }

  std::string ConsumeRandomLengthString(std::size_t maxlength) {
    std::string text;
    for (std::size_t i = 0; i < maxlength && left_ > 0; ++i) {
      char next = takefront();
      if (next == '\\' && left_ > 0) {
        next = takefront();
        if (next != '\\') break;
      }
      text += next;
    }
    return text;
  }

  std::size_t remaining_bytes() const { return left_; }

 private:
  char takefront() {
    --left_;
    return static_cast<char>(*data_++);
  }

  const std::uint8_t* data_;
  std::size_t left_;
};

}  // namespace grimstay
