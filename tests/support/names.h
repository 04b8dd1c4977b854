#pragma once
// Names of parameterized test cases. GoogleTest would otherwise name a case
// after its index, and ctest after the raw bytes of the parameter (pointers
// and padding included), which change from one build to the next. A name
// holds only letters, digits and underscores. Like steps.h, this header
// needs GoogleTest and is not part of grimstay_testkit.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

namespace grimstay {

// The name of a case described in words: letters and digits are kept, and
// every run of anything else becomes one underscore ("lf, no last name"
// names lf_no_last_name).
inline std::string testname(std::string_view description) {
  std::string name;
  for (char c : description) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "empty" : name;
}

// The word for a byte that is no letter or digit, in a test name.
inline std::string byteword(char c) {
  switch (c) {
    case ' ': return "blank";
    case '\r': return "CR";
    case '\n': return "LF";
    case '\t': return "TAB";
    case '\v': return "VT";
    case '\f': return "FF";
    case '\b': return "BS";
    case '\x7f': return "DEL";
    case '\x1b': return "ESC";
    case '\0': return "NUL";
    case '-': return "minus";
    case '+': return "plus";
    case '=': return "equals";
    case '.': return "dot";
    case '/': return "slash";
    case '?': return "question";
    case '[': return "open_bracket";
    case ']': return "close_bracket";
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "x%02X", static_cast<unsigned char>(c));
  return hex;
}

// The name of a case given by typed bytes, where every byte counts: runs of
// letters and digits as they are and every other byte by its word, joined by
// underscores ("-1\r" names minus_1_CR, "Red Ryder " Red_blank_Ryder_blank).
inline std::string bytesname(std::string_view bytes) {
  std::string name;
  bool inword = false;
  for (char c : bytes) {
    const bool alnum = std::isalnum(static_cast<unsigned char>(c)) != 0;
    if (!(alnum && inword) && !name.empty()) name += '_';
    name += alnum ? std::string(1, c) : byteword(c);
    inword = alnum;
  }
  return name.empty() ? "empty" : name;
}

// Name generators for INSTANTIATE_TEST_SUITE_P: after the case's `what`
// (words), after a parameter that is itself a description (words), or after
// typed bytes.
struct NamedByWhat {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return testname(info.param.what);
  }
};
struct NamedByDescription {
  template <typename Text>
  std::string operator()(const testing::TestParamInfo<Text>& info) const {
    return testname(info.param);
  }
};
struct NamedByBytes {
  template <typename Bytes>
  std::string operator()(const testing::TestParamInfo<Bytes>& info) const {
    if constexpr (std::is_same_v<Bytes, char>) {
      return bytesname(std::string_view(&info.param, 1));
    } else {
      return bytesname(info.param);
    }
  }
};

}  // namespace grimstay
