// Checks the texts installed with the game: the instructions, the four hotel
// maps and the title's credit lines. The viewer pages nothing, so each file
// must fit what is left of one 80 by 24 screen; and a map that shows a wrong
// exit sends callers astray, so every map is read back as a drawing and
// compared, exit by exit, with the hotel that the game builds.
//
// How the maps are drawn, and so how they are read here:
// - a room is "[12]" followed at once by a short name (letters, digits and
//   . ' &); square brackets serve for nothing else;
// - rooms on one line joined by dashes ("[13]Hall--[20]Wing") are neighbours
//   east and west of each other, both ways;
// - a column of "|" below the first digit of a room, down to another room
//   written in the same column, joins them north and south, both ways; a "^"
//   in that column makes it one way, from the lower room north to the upper;
// - a note "X:n" or "X>n" (X one of the hotel keys N S E W U D) says that key
//   X leads to room n, back the opposite way (":") or one way only (">"). A
//   note belongs to the room or the bare room number written before it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/map.h"
#include "screens/credits.h"

namespace {

// Exits in the order north, south, east, west, up, down; 0 is no exit.
// Room 0 is the game's placeholder and lies on no map.
enum Direction { north, south, east, west, up, down };
constexpr int kDirections = 6;
constexpr std::string_view kKeys = "NSEWUD";
constexpr std::array<int, kDirections> kOpposite = {south, north, west, east, down, up};

// The game's own map, as the door builds it.
const std::array<std::array<int, kDirections>, 100> kHotel = [] {
  grimstay::ROOM rooms[grimstay::kroomcount];
  grimstay::buildmap(rooms);
  std::array<std::array<int, kDirections>, 100> exits{};
  for (int r = 0; r < grimstay::kroomcount; ++r) {
    exits[r] = {rooms[r].north, rooms[r].south, rooms[r].east, rooms[r].west, rooms[r].up, rooms[r].down};
  }
  return exits;
}();

// The map (1 to 4) that shows each room: the ground floor with the grounds,
// the larch and the hidden room; the second floor with the porch roof; the
// third floor; the fourth floor with the pipe and the roof.
constexpr std::array<int, 100> kFloor = {
    0, 1, 1, 2, 3, 1, 2, 3, 4, 4,  // 0-9
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 10-19
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 20-29
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 30-39
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 40-49
    1, 1, 2, 2, 2, 2, 2, 2, 2, 2,  // 50-59
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // 60-69
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  // 70-79
    3, 3, 3, 4, 4, 4, 4, 4, 4, 4,  // 80-89
    4, 4, 4, 4, 4, 4, 4, 4, 4, 2,  // 90-99
};

constexpr int kMaps = 4;
constexpr std::size_t kColumns = 79;
// The chooser's question, after which the caller's key is echoed and the
// first line of map1.gs to map3.gs goes on.
constexpr std::string_view kQuestion = "Which map do you want to see(1-4,5 to quit)?";
// Without ANSI the screen is not cleared: the first line of instruct.gs goes
// on behind the main menu's prompt, the blank of `normal`, the echoed key
// and the blank of `cls`.
constexpr std::string_view kMenuPrompt = "Your Choice>>>";
constexpr std::size_t kBlanksAndKey = 3;

bool oneway(int from, int direction) {
  const int to = kHotel[from][direction];
  return kHotel[to][kOpposite[direction]] != from;
}

std::string sourcepath(const std::string& name) {
  return std::string(GRIMSTAY_SOURCE_DIR) + "/" + name;
}

std::string mapname(int map) { return "data/map" + std::to_string(map) + ".gs"; }

std::string readfile(const std::string& name) {
  std::ifstream in(sourcepath(name), std::ios::binary);
  EXPECT_TRUE(in.is_open()) << name << " cannot be opened";
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> splitlines(const std::string& content) {
  std::vector<std::string> lines;
  std::istringstream in(content);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One exit as a map shows it: key `direction` of room `from` leads to `to`.
struct Exit {
  int from;
  int direction;
  int to;
  bool oneway;
  auto operator<=>(const Exit&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Exit& exit) {
  return out << exit.from << ' ' << kKeys[exit.direction] << (exit.oneway ? '>' : ':')
             << exit.to;
}

struct Drawing {
  std::map<std::pair<std::size_t, std::size_t>, int> rooms;  // (line, column) of '['
  std::vector<Exit> exits;
  std::vector<std::string> faults;
};

bool isnamechar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '\'' || c == '&';
}

bool isdigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

// A room number as written: 1 to 99, without a leading zero; 0 if it is none.
int roomnumber(std::string_view text) {
  if (!isdigits(text) || text.size() > 2 || text[0] == '0') return 0;
  return std::stoi(std::string(text));
}

class Reader {
 public:
  explicit Reader(const std::vector<std::string>& lines) : lines_(lines) {
    for (std::size_t line = 0; line < lines_.size(); ++line) readline(line);
    for (const auto& [place, room] : drawing_.rooms) readcolumn(place.first, place.second, room);
  }
  Drawing drawing() && { return std::move(drawing_); }

 private:
  char at(std::size_t line, std::size_t column) const {
    return line < lines_.size() && column < lines_[line].size() ? lines_[line][column] : ' ';
  }

  void fault(std::size_t line, std::size_t column, const std::string& what) {
    drawing_.faults.push_back("line " + std::to_string(line + 1) + " column " +
                              std::to_string(column + 1) + ": " + what);
  }

  void link(int from, int direction, int to, bool isoneway) {
    drawing_.exits.push_back({from, direction, to, isoneway});
  }

  void readline(std::size_t line) {
    const std::string& text = lines_[line];
    int subject = 0;  // the room that a following note belongs to
    for (std::size_t start = 0; start < text.size();) {
      if (text[start] == ' ') {
        ++start;
        continue;
      }
      const std::size_t end = std::min(text.find(' ', start), text.size());
      const std::string_view word = std::string_view(text).substr(start, end - start);
      if (word[0] == '[') {
        subject = readrooms(line, start, word);
      } else if (isdigits(word)) {
        subject = roomnumber(word);
        if (subject == 0) fault(line, start, "no room number: " + std::string(word));
      } else if (word.size() >= 3 && kKeys.find(word[0]) != std::string_view::npos &&
                 (word[1] == ':' || word[1] == '>') && isdigits(word.substr(2))) {
        const int to = roomnumber(word.substr(2));
        if (subject == 0 || to == 0) {
          fault(line, start, "note without its room: " + std::string(word));
        } else {
          link(subject, static_cast<int>(kKeys.find(word[0])), to, word[1] == '>');
        }
      } else {
        subject = 0;
      }
      start = end;
    }
  }

  // Reads rooms joined by dashes, as in "[30]Mgr---[29]Secr"; returns the
  // last room, or 0 after a fault.
  int readrooms(std::size_t line, std::size_t start, std::string_view word) {
    int westroom = 0;  // the room linked to this one from the west
    for (std::size_t i = 0; i < word.size();) {
      const std::size_t close = word.find(']', i);
      const int room = word[i] == '[' && close != std::string_view::npos
                           ? roomnumber(word.substr(i + 1, close - i - 1))
                           : 0;
      if (room == 0) {
        fault(line, start + i, "not a room: " + std::string(word.substr(i)));
        return 0;
      }
      drawing_.rooms[{line, start + i}] = room;
      std::size_t j = close + 1;
      while (j < word.size() && isnamechar(word[j])) ++j;
      if (j == close + 1) fault(line, start + i, "room without a name");
      if (westroom != 0) {
        link(westroom, east, room, false);
        link(room, west, westroom, false);
      }
      if (j == word.size()) return room;
      if (word[j] != '-') {
        fault(line, start + j, "unexpected character after a room");
        return 0;
      }
      while (j < word.size() && word[j] == '-') ++j;
      if (j == word.size()) {
        fault(line, start + j, "link to no room");
        return 0;
      }
      westroom = room;
      i = j;
    }
    return 0;
  }

  // Follows the column below a room's first digit down to the room south of it.
  void readcolumn(std::size_t line, std::size_t column, int upper) {
    bool isoneway = false;
    std::size_t end = line + 1;
    for (; at(end, column + 1) == '|' || at(end, column + 1) == '^'; ++end) {
      isoneway = isoneway || at(end, column + 1) == '^';
    }
    if (end == line + 1) return;
    const auto lower = drawing_.rooms.find({end, column});
    if (lower == drawing_.rooms.end()) {
      fault(line, column, "link south to no room");
      return;
    }
    if (!isoneway) link(upper, south, lower->second, false);
    link(lower->second, north, upper, isoneway);
  }


  const std::vector<std::string>& lines_;
  Drawing drawing_;
};

Drawing readdrawing(const std::vector<std::string>& lines) { return Reader(lines).drawing(); }

// The four maps, read once.
const std::array<Drawing, kMaps>& drawings() {
  static const std::array<Drawing, kMaps> maps = [] {
    std::array<Drawing, kMaps> read;
    for (int map = 1; map <= kMaps; ++map) read[map - 1] = readdrawing(splitlines(readfile(mapname(map))));
    return read;
  }();
  return maps;
}

std::vector<Exit> exits(std::string_view drawing) {
  return readdrawing(splitlines(std::string(drawing))).exits;
}

std::vector<std::string> faults(std::string_view drawing) {
  return readdrawing(splitlines(std::string(drawing))).faults;
}

TEST(HotelTable, HasElevenOneWayExitsAmongTwoHundredTwentyNine) {
  int all = 0;
  int oneways = 0;
  for (int room = 1; room < 100; ++room) {
    for (int direction = 0; direction < kDirections; ++direction) {
      if (kHotel[room][direction] == 0) continue;
      ++all;
      if (oneway(room, direction)) ++oneways;
    }
  }
  EXPECT_EQ(all, 229);
  EXPECT_EQ(oneways, 11);
}

TEST(MapReader, ReadsLinksAndNotes) {
  struct Case {
    std::string_view drawing;
    std::vector<Exit> exits;
  };
  const std::vector<Case> cases = {
      {"[30]Mgr---[29]Secr\n", {{30, east, 29, false}, {29, west, 30, false}}},
      {" [2]Lift\n  |\n  |\n [23]Library\n", {{2, south, 23, false}, {23, north, 2, false}}},
      {"[36]Phone\n ^\n[34]Park\n", {{34, north, 36, true}}},
      {"[5]Lift U:6 D>7\n", {{5, up, 6, false}, {5, down, 7, true}}},
      {"Exits: 10 S:33  11 E>19\n", {{10, south, 33, false}, {11, east, 19, true}}},
      {"[5]Lift   [6]Lift\n\n [7]Lift\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(exits(c.drawing), c.exits) << c.drawing;
}

TEST(MapReader, FindsFaults) {
  for (const std::string_view drawing :
       {"[5]Lift--\n", "[5]Lift--x\n", "[5]--[6]Lift\n", "[5]Lift|\n", "[100]Far\n", "[05]Lift\n",
        "[5Lift\n", "see U:3\n", "[5]Lift\n |\n\n", "[5]Lift\n |\n  [6]Lift\n"}) {
    EXPECT_FALSE(faults(drawing).empty()) << drawing;
  }
}

struct TextFile {
  std::string name;
  std::size_t lines;
};

TEST(Texts, FitOneScreenInPlainAscii) {
  const std::vector<TextFile> files = {
      {"data/instruct.gs", 23}, {mapname(1), 18}, {mapname(2), 18}, {mapname(3), 18}, {mapname(4), 15}};
  for (const TextFile& file : files) {
    SCOPED_TRACE(file.name);
    const std::string content = readfile(file.name);
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(content.back(), '\n') << "the last line has no line end";
    for (const char c : content) {
      EXPECT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << "byte " << int(static_cast<unsigned char>(c));
    }
    const std::vector<std::string> lines = splitlines(content);
    EXPECT_LE(lines.size(), file.lines);
    for (std::size_t line = 0; line < lines.size(); ++line) {
      EXPECT_LE(lines[line].size(), kColumns) << "line " << line + 1;
    }
  }
}

TEST(Maps, BeginWithAHeadingThatFitsBehindTheQuestion) {
  for (int map = 1; map <= kMaps; ++map) {
    SCOPED_TRACE(mapname(map));
    const std::vector<std::string> lines = splitlines(readfile(mapname(map)));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].find('['), std::string::npos);
    EXPECT_LE(kQuestion.size() + 1 + lines[0].size(), kColumns);
  }
}

TEST(Maps, ReadWithoutFaultsAndUseBracketsOnlyForRooms) {
  for (int map = 1; map <= kMaps; ++map) {
    SCOPED_TRACE(mapname(map));
    const std::string content = readfile(mapname(map));
    const Drawing& drawing = drawings()[map - 1];
    for (const std::string& fault : drawing.faults) ADD_FAILURE() << fault;
    EXPECT_EQ(std::count(content.begin(), content.end(), '['), std::ssize(drawing.rooms));
    EXPECT_EQ(std::count(content.begin(), content.end(), ']'), std::ssize(drawing.rooms));
  }
}

TEST(Maps, ShowEveryRoomOnceOnTheMapOfItsFloor) {
  std::array<int, 100> seen{};
  for (int map = 1; map <= kMaps; ++map) {
    for (const auto& [place, room] : drawings()[map - 1].rooms) {
      ++seen[room];
      EXPECT_EQ(kFloor[room], map) << "room " << room << " on " << mapname(map);
    }
  }
  for (int room = 1; room < 100; ++room) EXPECT_EQ(seen[room], 1) << "room " << room;
}

TEST(Maps, ShowOnlyRealExitsWithTheirOneWayMarks) {
  for (int map = 1; map <= kMaps; ++map) {
    for (const Exit& exit : drawings()[map - 1].exits) {
      if (kHotel[exit.from][exit.direction] != exit.to) {
        ADD_FAILURE() << mapname(map) << " shows " << exit << ", which the hotel does not have";
      } else if (oneway(exit.from, exit.direction) != exit.oneway) {
        ADD_FAILURE() << mapname(map) << " shows " << exit << " with the wrong one-way mark";
      }
    }
  }
}

TEST(Maps, ShowEveryExitOnTheMapOfTheRoomItLeaves) {
  std::array<std::set<Exit>, kMaps> shown;
  for (int map = 1; map <= kMaps; ++map) {
    shown[map - 1].insert(drawings()[map - 1].exits.begin(), drawings()[map - 1].exits.end());
  }
  for (int room = 1; room < 100; ++room) {
    for (int direction = 0; direction < kDirections; ++direction) {
      const int to = kHotel[room][direction];
      if (to == 0) continue;
      const Exit exit{room, direction, to, oneway(room, direction)};
      EXPECT_TRUE(shown[kFloor[room] - 1].contains(exit)) << exit << " missing on " << mapname(kFloor[room]);
    }
  }
}

TEST(Instructions, BeginWithALineThatFitsBehindTheMenuPrompt) {
  const std::vector<std::string> lines = splitlines(readfile("data/instruct.gs"));
  ASSERT_FALSE(lines.empty());
  EXPECT_LE(kMenuPrompt.size() + kBlanksAndKey + lines[0].size(), kColumns);
}

TEST(Instructions, NameEveryWeaponAndTheDefenceThatStopsIt) {
  const std::string text = readfile("data/instruct.gs");
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"pistol", "flak jacket"}, {"flamethrower", "asbestos suit"}, {"gas sprayer", "gas mask"}, {"knife", "shield"}};
  for (const auto& [weapon, defence] : pairs) {
    EXPECT_NE(text.find(weapon + " - " + defence), std::string::npos) << weapon << " and " << defence;
  }
}

TEST(Credits, AreFourShortPrintableLines) {
  for (const std::string_view line : {grimstay::creditline1, grimstay::creditline2, grimstay::creditline3,
                                      grimstay::creditline4}) {
    EXPECT_FALSE(line.empty());
    EXPECT_LT(line.size(), 70u) << line;
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c >= ' ' && c <= '~'; })) << line;
  }
}

}  // namespace
