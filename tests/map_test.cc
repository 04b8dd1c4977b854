/*
 * Checks the hotel's room table as a graph. Each test gets a table freshly built over garbage and,
 * apart from the sample rooms it looks up by field, walks it through one numbering of the six
 * directions. The tests cover the range of the exits, the exits that do not lead back, and whether
 * each room can be reached from every other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <set>
#include <tuple>

#include "common/map.h"

namespace grimstay {
namespace {

// The order counts twice: exitof lists the exits in it, and opposite needs each pair to begin at
// an even number.
enum Direction { north, south, east, west, up, down };

std::int16_t exitof(const ROOM& room, int d) {
  const std::int16_t exits[6] = {room.north, room.south, room.east, room.west, room.up, room.down};
  return exits[d];
}

// Flips the lowest bit, so north 0 and south 1 change places, as do up 4 and down 5.
int opposite(int d) { return d ^ 1; }

class HotelMap : public testing::Test {
 protected:
  void SetUp() override {
    // Garbage first, so the build must clear everything itself.
    std::memset(rooms, 0x5a, sizeof rooms);
    buildmap(rooms);
  }
  ROOM rooms[kroomcount];
};

TEST_F(HotelMap, RoomZeroIsNoneWithoutExitsAndNothingLeadsThere) {
  EXPECT_STREQ(rooms[0].roomname, "none");
  for (int d = 0; d < 6; ++d) EXPECT_EQ(exitof(rooms[0], d), 0);
  for (int r = 1; r < kroomcount; ++r) {
    for (int d = 0; d < 6; ++d) {
      int to = exitof(rooms[r], d);
      EXPECT_TRUE(to >= 0 && to < kroomcount) << r;
    }
  }
}

TEST_F(HotelMap, SomeRoomsHaveTheirNamesAndExits) {
  EXPECT_STREQ(rooms[10].roomname, "Lobby");
  EXPECT_EQ(std::make_tuple(rooms[10].north, rooms[10].south, rooms[10].east, rooms[10].west),
            std::make_tuple(11, 33, 5, 29));
  EXPECT_STREQ(rooms[25].roomname, "Women's Rest Room, Gosh, They have couches in here!!");
  EXPECT_STREQ(rooms[99].roomname, "Roof of the front porch");
  EXPECT_EQ(rooms[83].up, 9);
  EXPECT_EQ(rooms[83].down, 76);
}

TEST_F(HotelMap, AllButElevenExitsLeadBackAndTheElevenAreTheOneWayList) {
  std::set<std::tuple<int, int, int>> oneway;
  int exits = 0;
  for (int r = 1; r < kroomcount; ++r) {
    for (int d = 0; d < 6; ++d) {
      int to = exitof(rooms[r], d);
      if (to == 0) continue;
      ++exits;
      // Down from room 1 leads to 41, but up from 41 leads to 42 and not to 1, so that exit counts
      // as one-way.
      if (exitof(rooms[to], opposite(d)) != r) oneway.insert({r, d, to});
    }
  }
  // Without the 11 one-way exits 218 remain, which are 109 ways open in both directions.
  EXPECT_EQ(exits, 229);
  std::set<std::tuple<int, int, int>> expected = {
      {1, down, 41},   {8, down, 33},  {11, east, 19}, {34, north, 36}, {35, south, 34}, {41, up, 42},
      {42, up, 43},    {43, up, 44},   {44, down, 1},  {88, down, 50},  {98, down, 99},
  };
  EXPECT_EQ(oneway, expected);
}

TEST_F(HotelMap, EveryRoomReachesEveryOther) {
  // One start would not be enough, since with one-way exits reaching a room does not prove a way
  // back.
  for (int from = 1; from < kroomcount; ++from) {
    std::set<int> seen = {from};
    std::deque<int> queue = {from};
    while (!queue.empty()) {
      int r = queue.front();
      queue.pop_front();
      for (int d = 0; d < 6; ++d) {
        int to = exitof(rooms[r], d);
        // A room is queued only when first seen, so the search ends although the map has loops.
        if (to != 0 && seen.insert(to).second) queue.push_back(to);
      }
    }
    EXPECT_EQ(seen.size(), 99u) << "from room " << from;
  }
}

}  // namespace
}  // namespace grimstay
