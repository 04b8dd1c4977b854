// The input reader of the fuzz targets where the compiler ships none: it must
// take the bytes of an input as libFuzzer's FuzzedDataProvider does, or the
// seed corpora (laid out by fuzz/make_seeds.py) replay as other inputs.
#include "fuzz/data_provider.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/names.h"

#if __has_include(<fuzzer/FuzzedDataProvider.h>)
#include <fuzzer/FuzzedDataProvider.h>
#define GRIMSTAY_HAVE_LIBFUZZER_PROVIDER 1
#endif

namespace grimstay {
namespace {

// Going by the string's own length keeps any NUL bytes in the input.
std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

struct ReadCase {
  const char* what;
  std::string input;
  std::function<std::string(DataProvider&)> read;  // what is read, written out
  std::string expected;
  std::size_t left;  // bytes left afterwards
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.what; }

class Reads : public testing::TestWithParam<ReadCase> {};

// The read has to run before the count is checked: a reader may return the right value and still
// take too many or too few bytes, which only the remaining count shows.
TEST_P(Reads, TakeTheBytesWhereLibFuzzerTakesThem) {
  const std::vector<std::uint8_t> input = bytes(GetParam().input);
  DataProvider provider(input.data(), input.size());
  EXPECT_EQ(GetParam().read(provider), GetParam().expected);
  EXPECT_EQ(provider.remaining_bytes(), GetParam().left);
}

// Numbers come off the back of the input, the last byte being the most significant, and wrap into
// the range from its minimum: 0x0d is 13, and 13 % 8 gives 5. For int16 the bytes 80 7f make
// 0x7f80, or 32640, and -32768 + 32640 is -128. Strings come off the front: a doubled backslash
// yields one, and a backslash before another byte ends the string and takes that byte too, so "yz"
// is left of the nine bytes. A range up to 1000 takes two bytes, 3 * 256 + 2 = 770.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reads,
    testing::Values(
        ReadCase{"range_of_eight_takes_the_last_byte", "ab\x05",
                 [](DataProvider& p) { return std::to_string(p.ConsumeIntegralInRange(0, 7)); }, "5", 2},
        ReadCase{"range_wraps_the_byte", std::string("\x0d", 1),
                 [](DataProvider& p) { return std::to_string(p.ConsumeIntegralInRange(0, 7)); }, "5", 0},
        ReadCase{"range_starts_at_its_minimum", std::string("\x02", 1),
                 [](DataProvider& p) { return std::to_string(p.ConsumeIntegralInRange(1, 31)); }, "3", 0},
        ReadCase{"empty_input_gives_the_minimum", "",
                 [](DataProvider& p) { return std::to_string(p.ConsumeIntegralInRange(3, 9)); }, "3", 0},
        ReadCase{"int16_most_significant_byte_last_in_the_input", std::string("\x80\x7f", 2),
                 [](DataProvider& p) { return std::to_string(p.ConsumeIntegral<std::int16_t>()); }, "-128", 0},
        ReadCase{"int16_from_one_byte_left", std::string("\x05", 1),
                 [](DataProvider& p) { return std::to_string(p.ConsumeIntegral<std::int16_t>()); }, "-32763", 0},
        ReadCase{"char_counts_from_its_minimum", std::string("\x7f", 1),
                 [](DataProvider& p) { return std::to_string(int(p.ConsumeIntegral<signed char>())); }, "-1", 0},
        ReadCase{"bool_is_the_lowest_bit", std::string("\x02\x03", 2),
                 [](DataProvider& p) {
                   // Read in a statement of its own because the operands of + have no fixed order
                   // of evaluation; the last byte, 3, must give the first digit.
                   const bool first = p.ConsumeBool();
                   return std::to_string(first) + std::to_string(p.ConsumeBool());
                 },
                 "10", 0},
        ReadCase{"string_ends_at_a_backslash_and_another_byte", "ab\\\\c\\xyz",
                 [](DataProvider& p) { return p.ConsumeRandomLengthString(100); }, "ab\\c", 2},
        ReadCase{"string_stops_at_its_longest", "abcdef",
                 [](DataProvider& p) { return p.ConsumeRandomLengthString(4); }, "abcd", 2},
        ReadCase{"string_keeps_a_last_lone_backslash", "ab\\",
                 [](DataProvider& p) { return p.ConsumeRandomLengthString(10); }, "ab\\", 0},
        ReadCase{"strings_from_the_front_numbers_from_the_back", std::string("hi\\x\x04", 5),
                 [](DataProvider& p) {
                   // The number takes the 0x04 at the back first; the string then ends at the
                   // backslash and x, leaving nothing.
                   const int number = p.ConsumeIntegralInRange(0, 9);
                   return p.ConsumeRandomLengthString(10) + std::to_string(number);
                 },
                 "hi4", 0},
        ReadCase{"size_range_takes_as_many_bytes_as_it_needs", std::string("\x01\x02\x03", 3),
                 [](DataProvider& p) { return std::to_string(p.ConsumeIntegralInRange<std::size_t>(0, 1000)); },
                 std::to_string((3 * 256 + 2) % 1001), 1}),
    NamedByWhat());

#ifdef GRIMSTAY_HAVE_LIBFUZZER_PROVIDER

// Every way the fuzz targets read their input, in a random order with random
// bounds; each read is written out so that two providers can be compared.
template <typename Provider>
std::string readall(Provider& p, std::uint32_t seed) {
  // The seed alone fixes the order and bounds of the reads, so two providers given the same seed
  // and input go through the same script.
  std::mt19937 script(seed);
  std::string out;
  for (int step = 0; step < 24; ++step) {
    // Both draws are made at every step whatever was read before, so a wrong value from one
    // provider can't shift the script of the other.
    const std::uint32_t bound = script() % 70000;
    switch (script() % 8) {
      case 0: out += std::to_string(p.ConsumeIntegralInRange(0, static_cast<int>(bound % 40))); break;
      // The bound runs up to 69999, so this read needs anything from no byte, for a bound of 0, to
      // three bytes above 65535.
      case 1: out += std::to_string(p.template ConsumeIntegralInRange<std::size_t>(0, bound)); break;
      case 2: out += std::to_string(p.template ConsumeIntegral<std::uint8_t>()); break;
      case 3: out += std::to_string(int(p.template ConsumeIntegral<char>())); break;
      case 4: out += std::to_string(p.template ConsumeIntegral<std::int16_t>()); break;
      case 5: out += p.ConsumeBool() ? "T" : "F"; break;
      case 6: out += std::to_string(p.ConsumeIntegralInRange(1, 31)); break;
      // The longest length, 0 to 299, can exceed the whole input, which has at most 199 bytes.
      default: out += "[" + p.ConsumeRandomLengthString(bound % 300) + "]"; break;
    }
    // The count after each read shows a difference in bytes taken even where the values agree, as
    // they may once the input is used up.
    out += " " + std::to_string(p.remaining_bytes()) + ";";
  }
  return out;
}

TEST(DataProvider, ReadsEveryInputAsLibFuzzersProviderDoes) {
  // A fixed seed makes a failing run number come up again with the same input.
  std::mt19937 random(20240601);
  for (int run = 0; run < 2000; ++run) {
    // Lengths run from 0 to 199, so some scripts read on past the end of the input.
    std::vector<std::uint8_t> input(random() % 200);
    for (auto& byte : input) {
      // Backslashes often, so that strings end and escape in every way.
      byte = random() % 4 == 0 ? '\\' : static_cast<std::uint8_t>(random());
    }
    const std::uint32_t seed = random();
    DataProvider ours(input.data(), input.size());
    FuzzedDataProvider theirs(input.data(), input.size());
    ASSERT_EQ(readall(ours, seed), readall(theirs, seed)) << "run " << run;
  }
}

#else

// Keeps the test's name in the results, reported as skipped rather than silently absent.
TEST(DataProvider, ReadsEveryInputAsLibFuzzersProviderDoes) {
  GTEST_SKIP() << "libFuzzer's FuzzedDataProvider.h is not installed here to compare with";
}

#endif

}  // namespace
}  // namespace grimstay
