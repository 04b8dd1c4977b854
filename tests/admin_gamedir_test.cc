// How gsadmin finds a game's data directory: through path.gs in the game
// directory, read as the door reads it, and what it says of a game
// directory that is not set up.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "admin/gamedir.h"
#include "platform/files.h"
#include "tests/admin_fixture.h"

namespace grimstay {
namespace {

// A game directory laid out by a test.
struct Layout {
  std::string root() const { return dir.path().string(); }
  // Makes the data directory alone; path.gs is written apart, so a case can leave out or spoil
  // either one.
  void makedata(const std::string& name) {
    std::filesystem::create_directories(dir.path() / name);
    writedatafiles((dir.path() / name).string(), smallgame());
  }
  // Writes the bytes just as given, with no line end added, since a line end is itself a case
  // below.
  void pathgs(const std::string& bytes) { writebytes(dir.file("path.gs"), bytes); }
  Result<std::string> find(const std::string& gamedir) { return finddatadirectory(disk, gamedir); }
  // When a directory is found after all, the check fails and the path is returned, so the
  // comparison that follows shows what was found.
  std::string reason(const std::string& gamedir) {
    auto found = find(gamedir);
    EXPECT_FALSE(found.ok());
    return found.ok() ? *found : found.status().reason();
  }

  TempDir dir;
  SystemFileSystem disk;
};

// Layout is a class of its own so that the table of cases below can use it without a fixture.
class GameDirectory : public testing::Test, public Layout {};

TEST_F(GameDirectory, IsThePathThatPathGsNames) {
  makedata("grimdir");
  pathgs(root() + "/grimdir");
  auto found = find(root());
  ASSERT_TRUE(found.ok()) << found.status().message();
  EXPECT_EQ(*found, root() + "/grimdir");
}

TEST_F(GameDirectory, ReadsPathGsAsTextAsTheDoorDoes) {
  makedata("grimdir");
  // A relative path is taken from the game directory; CR bytes are dropped
  // and Ctrl-Z ends the text.
  for (const std::string& text : {std::string("grimdir"), std::string("grim\rdir"), std::string("grimdir\x1a/elsewhere")}) {
    // All three texts come to "grimdir": the second loses its CR, the third is cut at the Ctrl-Z.
    pathgs(text);
    auto found = find(root());
    ASSERT_TRUE(found.ok()) << found.status().message();
    EXPECT_EQ(*found, joinpath(root(), "grimdir"));
  }
}

TEST_F(GameDirectory, ReadsNoMoreThan79Characters) {
  // The text is 84 characters, 79 of them the name. Reading further would give a path ending in
  // "/more", which does not exist.
  const std::string name(79, 'd');
  makedata(name);
  pathgs(name + "/more");
  auto found = find(root());
  ASSERT_TRUE(found.ok()) << found.status().message();
  EXPECT_EQ(*found, joinpath(root(), name));
}

TEST_F(GameDirectory, IsTheWorkingDirectoryWhenNoneIsGiven) {
  makedata("grimdir");
  pathgs("grimdir");
  InDirectory in(root());
  auto found = find("");
  ASSERT_TRUE(found.ok()) << found.status().message();
  // With no game directory given, the relative path comes back as it stands, with nothing put
  // before it.
  EXPECT_EQ(*found, "grimdir");
  std::filesystem::remove(dir.file("path.gs"));
  // The message still names the working directory in full, though the argument was empty.
  EXPECT_EQ(reason(""), root() + " holds no path.gs; run initgs in " + root() + " to set up the game");
}

struct NotSetUp {
  const char* what;
  // Lays out the game directory, which starts empty for each case.
  std::function<void(Layout&)> lay;
  std::string reason;  // "%" stands for the game directory
};

// Cases are named by what they are in a failure's message.
void PrintTo(const NotSetUp& c, std::ostream* out) { *out << c.what; }

std::string filled(std::string text, const std::string& root) {
  // Each pass searches from the start again, so root must hold no "%" or the loop would not end.
  // With root "/g", "% holds" becomes "/g holds".
  for (std::size_t at; (at = text.find('%')) != std::string::npos;) text.replace(at, 1, root);
  return text;
}

class GameNotSetUp : public testing::TestWithParam<NotSetUp> {};

TEST_P(GameNotSetUp, SaysWhatIsMissingAndHowToSetItUp) {
  Layout game;
  GetParam().lay(game);
  EXPECT_EQ(game.reason(game.root()), filled(GetParam().reason, game.root()));
}

// Messages are compared whole. Where a case needs data files, they are complete but for the one
// thing it is about.
const NotSetUp knotsetup[] = {
    {"no path.gs", [](Layout&) {}, "% holds no path.gs; run initgs in % to set up the game"},
    {"an empty path.gs", [](Layout& g) { g.pathgs(""); }, "path.gs in % is empty; run initgs in % to set up the game"},
    {"a path.gs with a line end", [](Layout& g) {
       // The named directory exists and is complete, so the line end is the one thing left to
       // complain of.
       g.makedata("grimdir");
       g.pathgs("grimdir\n");
     },
     "path.gs in % ends in a line end, so the door cannot enter the directory it names; remove the line end (initgs "
     "writes path.gs without one)"},
    {"a path.gs naming nothing", [](Layout& g) { g.pathgs("gone"); },
     "path.gs in % names %/gone, which is not a directory; run initgs in % to set up the game"},
    {"a path.gs naming a file", [](Layout& g) {
       // The path exists here, unlike in the case before, yet gets the same message: what counts
       // is being a directory.
       writebytes(g.root() + "/afile", "x");
       g.pathgs("afile");
     },
     "path.gs in % names %/afile, which is not a directory; run initgs in % to set up the game"},
    {"a path.gs naming a directory with an escape", [](Layout& g) { g.pathgs("new\x1b[2J"); },
     "path.gs in % names %/new\\x1b[2J, which is not a directory; run initgs in % to set up the game"},
    {"no players.gs", [](Layout& g) {
       g.makedata("grimdir");
       std::filesystem::remove(g.root() + "/grimdir/players.gs");
       g.pathgs("grimdir");
     },
     "the data directory %/grimdir holds no players.gs; run initgs in % to set up the game"},
    {"a directory for objects.gs", [](Layout& g) {
       g.makedata("grimdir");
       std::filesystem::remove(g.root() + "/grimdir/objects.gs");
       // A directory under the right name does not count as the file.
       std::filesystem::create_directory(g.root() + "/grimdir/objects.gs");
       g.pathgs("grimdir");
     },
     "the data directory %/grimdir holds no objects.gs; run initgs in % to set up the game"},
    {"a directory for path.gs", [](Layout& g) { std::filesystem::create_directory(g.root() + "/path.gs"); },
     "path.gs in % cannot be read (Is a directory)"},
};

// googletest takes just letters, digits and underscores in a case's name, so "no path.gs" becomes
// "no_path_gs". Names must stay different after that. The cast is needed because isalnum is
// undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Admin, GameNotSetUp, testing::ValuesIn(knotsetup), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

}  // namespace
}  // namespace grimstay
