/*
 * Holds the hotel as a constant table and copies it into the caller's room array. The table has no
 * row for room 0, so room n sits at index n - 1, and an exit is the number of the room it leads
 * to. Because 0 means no exit, nothing in the table can lead to room 0. buildmap resets the whole
 * array before it fills rooms 1 to 99, so the result does not depend on what the array held
 * before.
 */
#include "common/map.h"

#include <cstring>

namespace grimstay {
namespace {

// One row of the table, with the exits in the order of ROOM's own fields. Rows are positional, so
// two swapped numbers change the map without a compile error. Each exit is one-way: the Lobby (10)
// has 11 to the north and 11 has 10 to the south, but the pipe (8) leads down to the Front Porch
// (33), which has no exit up.
struct MapEntry {
  std::int16_t north, south, east, west, up, down;
  // Points at a string literal, which lives as long as the program; the room gets its own copy.
  const char* name;
};

// Rooms 1 to 99 in order: exits north, south, east, west, up, down (0 = none), name.
// The names are the game's own, kept letter for letter on purpose, odd
// spellings and missing apostrophes included ("Larch Folliage", "Seated in
// the Cafateria", "Alter of Aragon", "Avacado room", "Vinigar Bean Room",
// "Janitors Closet").
constexpr MapEntry khotel[kroomcount - 1] = {
    {0, 0, 0, 0, 0, 41, "Falllliiiinnnnggggg DDDDoooowwwwwnnn"},
    {0, 23, 15, 0, 3, 0, "Up Elevator,Floor 1"},
    {0, 52, 0, 0, 4, 2, "Up Elevator,Floor 2"},
    {0, 81, 0, 0, 0, 3, "Up Elevator,Floor 3"},
    {0, 0, 0, 10, 6, 0, "Normal Elevator,Floor 1"},
    {60, 0, 0, 0, 7, 5, "Normal Elevator,Floor 2"},
    {78, 0, 0, 0, 0, 6, "Normal Elevator,Floor 3"},
    {0, 88, 0, 0, 0, 33, "Sliding down the pipe"},
    {0, 0, 0, 0, 0, 83, "Roof of the Nightrest"},
    {11, 33, 5, 29, 0, 0, "Lobby"},
    {12, 10, 19, 27, 0, 0, "South Main Hall"},
    {13, 11, 51, 26, 0, 0, "Central Main Hall"},
    {14, 12, 20, 24, 0, 0, "North main Hall"},
    {15, 13, 21, 23, 0, 0, "North Wing"},
    {0, 14, 0, 2, 0, 0, "Very North Wing"},
    {20, 51, 17, 0, 0, 0, "Kitchen"},
    {19, 18, 0, 16, 0, 0, "Meat Freezer"},
    {17, 0, 0, 51, 0, 0, "Bar"},
    {0, 17, 0, 20, 0, 0, "Pantry"},
    {0, 16, 19, 13, 0, 0, "East Wing"},
    {0, 0, 0, 14, 0, 0, "Janitors Closet"},
    {29, 0, 0, 0, 0, 0, "Supply Closet"},
    {2, 24, 14, 0, 0, 0, "library"},
    {23, 25, 13, 0, 0, 0, "West Wing"},
    {24, 0, 0, 0, 0, 0, "Women's Rest Room, Gosh, They have couches in here!!"},
    {0, 27, 12, 0, 0, 0, "Men's Rest Room"},
    {26, 0, 11, 0, 0, 0, "TV room"},
    {0, 30, 0, 0, 0, 0, "file room"},
    {0, 22, 10, 30, 0, 0, "Secretaries office"},
    {28, 31, 29, 0, 0, 0, "Managers Office"},
    {30, 0, 32, 0, 0, 0, "Courtyard"},
    {0, 0, 0, 31, 0, 0, "Under the Porch"},
    {10, 39, 34, 0, 0, 0, "Front Porch"},
    {36, 0, 37, 33, 0, 0, "Parking Lot"},
    {0, 34, 0, 36, 0, 0, "Out By the Nightrest flashing neon sign!"},
    {0, 0, 35, 0, 0, 0, "Phone Booth---out of order"},
    {0, 38, 0, 34, 0, 0, "The Road in front of the Nightrest"},
    {37, 0, 0, 0, 0, 0, "Down the Pothole--gosh this is Indiana size!!"},
    {33, 40, 0, 0, 0, 0, "The Garden"},
    {39, 46, 41, 47, 0, 0, "The Maze"},
    {0, 45, 0, 40, 42, 0, "LARCH"},
    {0, 0, 0, 0, 43, 0, "Larch Trunk"},
    {0, 0, 0, 0, 44, 0, "Larch Folliage"},
    {0, 0, 0, 0, 0, 1, "Top of Larch"},
    {41, 0, 0, 46, 0, 0, "The Gardeners Shed"},
    {40, 0, 45, 0, 0, 0, "The Banks of the Wabash...Yuck, Whats that smell"},
    {0, 0, 40, 48, 0, 0, "The Dog Kennel"},
    {0, 0, 47, 0, 0, 49, "The Dogs Cage"},
    {0, 0, 0, 0, 48, 0, "hidden Under Floor"},
    {51, 0, 0, 0, 0, 0, "The Trash Can"},
    {16, 50, 18, 12, 0, 0, "Seated in the Cafateria"},
    {3, 54, 53, 68, 0, 0, "Nasty Vorgs Nest"},
    {0, 0, 0, 52, 0, 0, "The Oval Office"},
    {52, 61, 55, 66, 0, 0, "The small hall"},
    {0, 56, 0, 54, 0, 0, "Zebulov room"},
    {55, 57, 0, 0, 0, 0, "Orlanda Room"},
    {56, 58, 0, 0, 0, 0, "Kudzu Room"},
    {57, 59, 0, 0, 0, 0, "The tourist trap"},
    {58, 0, 0, 60, 0, 0, "Boiler room"},
    {61, 6, 59, 62, 0, 0, "The ICE Castle"},
    {54, 60, 0, 0, 0, 0, "Pellbrook"},
    {0, 99, 60, 64, 0, 0, "Dravner's Bedroom"},
    {64, 0, 99, 0, 0, 0, "Cannibal Corner"},
    {65, 63, 62, 0, 0, 0, "Kelbas Tomb"},
    {66, 64, 0, 0, 0, 0, "Laundry room"},
    {68, 65, 54, 67, 0, 0, "Brown Hall"},
    {0, 0, 66, 0, 0, 0, "The Pigeon Coop"},
    {69, 66, 52, 0, 0, 0, "pool hall"},
    {0, 68, 0, 0, 0, 0, "Shooting Gallery"},
    {81, 75, 71, 0, 0, 0, "Avacado room"},
    {82, 0, 72, 70, 0, 0, "The banana room"},
    {0, 73, 0, 71, 0, 0, "Cabbage Corner"},
    {72, 78, 0, 74, 0, 0, "Radish Room"},
    {0, 0, 73, 0, 0, 0, "Squash Suite"},
    {70, 76, 0, 0, 0, 0, "The Booger Diner"},
    {75, 77, 0, 0, 83, 0, "Spiral Stair to 4th Floor"},
    {76, 0, 79, 0, 0, 0, "Torture Chamber #1"},
    {73, 7, 0, 79, 0, 0, "Alter of Aragon"},
    {80, 0, 78, 77, 0, 0, "Losing all sense of sanity"},
    {0, 79, 0, 0, 0, 0, "crude cafe"},
    {4, 70, 82, 0, 0, 0, "Vinigar Bean Room"},
    {0, 71, 0, 81, 0, 0, "Hill of Beans room"},
    {96, 0, 84, 0, 9, 76, "Nude art Gallery(Stairs)"},
    {0, 98, 85, 83, 0, 0, "Torture Chamber #2"},
    {86, 0, 0, 84, 0, 0, "roomful of Magic Foam"},
    {0, 85, 87, 89, 0, 0, "Smushed Smurf room"},
    {88, 0, 0, 86, 0, 0, "4th Floor Balcony"},
    {8, 87, 0, 0, 0, 50, "pipe to trash"},
    {90, 0, 86, 91, 0, 0, "Chemical Dump"},
    {0, 89, 0, 94, 0, 0, "SPAM cannery"},
    {0, 92, 89, 0, 0, 0, "The Spiders Den"},
    {91, 0, 93, 0, 0, 0, "Deep inside the Spiders den"},
    {0, 0, 0, 92, 0, 0, "The Sanctuary"},
    {97, 95, 90, 0, 0, 0, "Fireplace room"},
    {94, 96, 0, 0, 0, 0, "hexagon circle"},
    {95, 83, 0, 0, 0, 0, "The ANGULAR prism"},
    {0, 94, 0, 0, 0, 0, "the Fireplace"},
    {84, 0, 0, 0, 0, 99, "Hanging out the Window"},
    {62, 0, 0, 63, 0, 0, "Roof of the front porch"},
};

}  // namespace

// The parameter is a reference to the whole array, so an array of another size does not compile.
void buildmap(ROOM (&rooms)[kroomcount]) {
  for (ROOM& room : rooms) {
    // Clears the exits and all 200 bytes of the name, so no tail of an earlier, longer name stays
    // behind the NUL.
    room = ROOM{};
    std::strcpy(room.roomname, "none");
  }
  // Starts at 1, leaving room 0 as the loop above set it.
  for (int number = 1; number < kroomcount; ++number) {
    // Room 10 reads khotel[9], the Lobby: north 11, south 33, east 5, west 29, nothing up or down.
    const MapEntry& entry = khotel[number - 1];
    ROOM& room = rooms[number];
    room.north = entry.north;
    room.south = entry.south;
    room.east = entry.east;
    room.west = entry.west;
    room.up = entry.up;
    room.down = entry.down;
    // strcpy checks no length: a name may have at most 199 characters, to leave space for the NUL
    // in roomname. The table also needs a row for each room, as rows left out at its end would be
    // zero-filled and give a null name here.
    std::strcpy(room.roomname, entry.name);
  }
}

}  // namespace grimstay
