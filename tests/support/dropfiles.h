#pragma once
#include <map>
#include <string>

namespace grimstay {

// What a drop file holds on the lines a test does not name: "0", as a BBS
// writes most of its numbers, or "x<n>" on line n, which shows a reader that
// takes the wrong line.
enum class Filler { zero, numbered };

// A drop file of `count` lines, each ended by `end`: line n (from 1) holds
// given[n], or else the filler.
std::string droplines(int count, const std::map<int, std::string>& given, const std::string& end = "\r\n",
                      Filler filler = Filler::zero);

// A CHAIN.TXT-style door information file: 21 lines with the name on line 2,
// the security level on line 11, the ANSI flag on line 14 and 0 on the others.
std::string chaindropfile(const std::string& name, int level, int ansi, const std::string& lineend = "\r\n");

}  // namespace grimstay
