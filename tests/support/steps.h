#pragma once
// Steps of GoogleTest tests that drive the real programs. Like names.h, this
// header needs GoogleTest and is not part of grimstay_testkit, which fuzz/
// and bench/ link without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/process.h"
#include "tests/support/tempdir.h"

namespace grimstay {

// Waits until text has appeared after what earlier waits consumed; fails the
// test with the whole output when it does not.
inline void see(Process& p, const std::string& text) {
  ASSERT_TRUE(p.waitfor(text)) << "no \"" << text << "\" in:\n" << p.output();
}

// Writes the keys once their prompt has appeared: some prompts drop input
// that was typed ahead of them.
inline void answer(Process& p, const std::string& prompt, const std::string& keys) {
  see(p, prompt);
  p.write(keys);
}

// Sets up a fresh game in a BBS door directory as an operator does: the five
// texts of the game (short stand-ins), then initgs answered with "y".
// What initgs printed goes to `printed` when given.
inline void makefreshgame(const std::filesystem::path& directory, std::string* printed = nullptr) {
  for (const char* name : {"instruct.gs", "map1.gs", "map2.gs", "map3.gs", "map4.gs"}) {
    writebytes((directory / name).string(), std::string("text of ") + name + "\n");
  }
  Process initgs({INITGS_BINARY}, directory.string());
  answer(initgs, "would you like to initialize?", "y");
  answer(initgs, "Hit return>>>", "\r");
  ASSERT_EQ(initgs.wait(), 0) << initgs.output() << initgs.errors();
  if (printed != nullptr) *printed = initgs.output();
}

}  // namespace grimstay
