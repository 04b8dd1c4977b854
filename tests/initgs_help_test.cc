// initgs --help as an operator runs it: the usage on standard output, then
// the end, with nothing asked and nothing in the directory changed. Only the
// lone argument --help does so; with more arguments initgs asks as ever.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/process.h"
#include "tests/support/tempdir.h"
#include "version.h"

namespace grimstay {
namespace {

const char* const ktexts[] = {"instruct.gs", "map1.gs", "map2.gs", "map3.gs", "map4.gs"};

// A door directory before set-up: the five texts and nothing else.
class BeforeSetUp : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : ktexts) writebytes(dir.file(name), std::string("text of ") + name + "\n");
    before = contents();
  }

  // Every file below the directory, by its path, with its bytes.
  std::map<std::string, std::string> contents() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      const std::string name = std::filesystem::relative(entry.path(), dir.path()).string();
      files[name] = entry.is_regular_file() ? readbytes(entry.path().string()) : "(directory)";
    }
    return files;
  }

  TempDir dir;
  std::map<std::string, std::string> before;
};

TEST_F(BeforeSetUp, HelpPrintsTheUsageOnStandardOutputAndEnds) {
  Process initgs({INITGS_BINARY, "--help"}, dir.path().string());
  // Were the question asked, these answers would set the game up.
  initgs.write("y\r\r");
  ASSERT_EQ(initgs.wait(), 0) << initgs.output() << initgs.errors();
  const std::string& usage = initgs.output();
  EXPECT_TRUE(usage.starts_with("Usage: initgs\n       initgs --help | --version\n")) << usage;
  EXPECT_NE(usage.find("working directory"), std::string::npos) << usage;
  EXPECT_NE(usage.find("grimdir"), std::string::npos) << usage;
  EXPECT_NE(usage.find("path.gs"), std::string::npos) << usage;
  EXPECT_NE(usage.find("takes no other arguments"), std::string::npos) << usage;
  EXPECT_TRUE(usage.ends_with("\n")) << usage;
  EXPECT_EQ(usage.find("would you like to initialize?"), std::string::npos) << usage;
  EXPECT_EQ(usage.find("The Current directory is"), std::string::npos) << usage;
  EXPECT_EQ(usage.find('\r'), std::string::npos) << "the usage is plain text, not the console's CR LF";
  EXPECT_EQ(initgs.errors(), "");
}

TEST_F(BeforeSetUp, HelpChangesNothingInTheDirectory) {
  Process initgs({INITGS_BINARY, "--help"}, dir.path().string());
  initgs.write("y\r\r");
  ASSERT_EQ(initgs.wait(), 0);
  EXPECT_EQ(contents(), before);
}

TEST_F(BeforeSetUp, HelpNeedsNoInput) {
  // The input is closed at once: the usage must not depend on a key.
  Process initgs({INITGS_BINARY, "--help"}, dir.path().string());
  initgs.closeinput();
  EXPECT_EQ(initgs.wait(), 0);
  EXPECT_TRUE(initgs.output().starts_with("Usage: initgs\n")) << initgs.output();
}

TEST_F(BeforeSetUp, HelpWithAnotherArgumentAsksTheQuestionAsEver) {
  for (const char* other : {"extra", "--help"}) {
    Process initgs({INITGS_BINARY, "--help", other}, dir.path().string());
    ASSERT_TRUE(initgs.waitfor("would you like to initialize?")) << other << ": " << initgs.output();
    initgs.write("n");
    EXPECT_EQ(initgs.wait(), 0) << other;
    EXPECT_EQ(initgs.output().find("Usage:"), std::string::npos) << other << ": " << initgs.output();
    EXPECT_EQ(contents(), before) << other;
  }
}

TEST_F(BeforeSetUp, HelpWithAnotherArgumentAndYesSetsTheGameUp) {
  Process initgs({INITGS_BINARY, "--help", "extra"}, dir.path().string());
  ASSERT_TRUE(initgs.waitfor("would you like to initialize?")) << initgs.output();
  initgs.write("y");
  ASSERT_TRUE(initgs.waitfor("Hit return>>>")) << initgs.output();
  initgs.write("\r");
  ASSERT_EQ(initgs.wait(), 0) << initgs.output() << initgs.errors();
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("path.gs")));
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "grimdir" / "players.gs"), 41u * 101u);
}

TEST_F(BeforeSetUp, VersionStillPrintsTheVersionAlone) {
  Process initgs({INITGS_BINARY, "--version"}, dir.path().string());
  ASSERT_EQ(initgs.wait(), 0);
  EXPECT_EQ(initgs.output(), "initgs " GRIMSTAY_VERSION "\n");
  EXPECT_EQ(initgs.errors(), "");
  EXPECT_EQ(contents(), before);
}

}  // namespace
}  // namespace grimstay
