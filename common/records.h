#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace grimstay {

// One room of the hotel map; exists only in memory.
struct ROOM {
  std::int16_t north, south, east, west, up, down;
  char roomname[200];
};

// One player slot; 101 bytes in players.gs.
struct PLAYER {
  std::int16_t location;
  std::int16_t target;
  std::int16_t kills;
  std::int16_t weop;
  std::int16_t defs;
  std::int16_t status;
  std::int16_t moves;
  std::int16_t day;
  std::int16_t stop;
  std::int16_t used;
  char playername[81];
};

// One weapon or defence; 38 bytes in objects.gs.
struct OBJECT {
  std::int16_t location;
  std::int16_t select;
  char objname[30];
  std::int16_t type;
  std::int16_t ID;
};

// One squeal; 6 bytes in squel.gs.
struct SQUEL {
  std::int16_t decision;
  std::int16_t player;
  std::int16_t location;
};

// The text of a fixed character array: up to its first NUL, or the whole
// array when a damaged file left no NUL in it.
template <std::size_t N>
std::string textof(const char (&field)[N]) {
  return std::string(field, ::strnlen(field, N));
}

inline constexpr std::size_t kplayersize = 101;
inline constexpr std::size_t kobjectsize = 38;
inline constexpr std::size_t ksquelsize = 6;

// Each record's file image: little-endian 16-bit integers and the whole text
// arrays, packed in field order. encode writes exactly the record's size;
// decode reads `size` bytes (fewer for a cut-short record) over the record,
// leaving the fields past the end as they were.
void encode(const PLAYER& record, unsigned char* out);
void encode(const OBJECT& record, unsigned char* out);
void encode(const SQUEL& record, unsigned char* out);
void decode(PLAYER& record, const unsigned char* in, std::size_t size);
void decode(OBJECT& record, const unsigned char* in, std::size_t size);
void decode(SQUEL& record, const unsigned char* in, std::size_t size);

}  // namespace grimstay
