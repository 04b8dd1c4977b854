/*
 * Checks the byte images that encode writes and decode reads for the game's record types. The
 * expected bytes are spelled out by hand instead of being taken from encode, so a change of field
 * order, width or byte order shows up. Decoding is tried on a whole image and on one cut short.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/records.h"

namespace grimstay {
namespace {

std::string bytesof(const unsigned char* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

TEST(RecordImages, PlayerIsTenLittleEndianNumbersThenTheWholeName) {
  PLAYER p{};
  p.location = 10;
  p.target = 1;
  p.kills = 258;
  p.weop = 2;
  p.defs = 1;
  p.status = 1;
  p.moves = -2;
  p.day = 31;
  p.stop = 3;
  p.used = 1;
  std::strcpy(p.playername, "Ann");
  p.playername[10] = 'x';  // bytes after the NUL are kept
  unsigned char image[kplayersize];
  encode(p, image);
  // The length 20 is given because the literal holds NUL bytes and would otherwise end before its
  // second byte; 258 is stored as 02 01 and -2 as fe ff.
  std::string expected("\x0a\x00\x01\x00\x02\x01\x02\x00\x01\x00\x01\x00\xfe\xff\x1f\x00\x03\x00\x01\x00", 20);
  std::string name(81, '\0');
  name.replace(0, 3, "Ann");
  name[10] = 'x';
  EXPECT_EQ(bytesof(image, kplayersize), expected + name);

  // The way through a blank record and back must also carry the 'x' behind the name's NUL.
  PLAYER back{};
  decode(back, image, kplayersize);
  unsigned char again[kplayersize];
  encode(back, again);
  EXPECT_EQ(bytesof(again, kplayersize), bytesof(image, kplayersize));
}

TEST(RecordImages, ObjectAndSqueal) {
  OBJECT o{};
  o.location = 96;
  o.select = 1;
  std::strcpy(o.objname, "flak jacket");
  o.type = 1;
  o.ID = -1;
  unsigned char image[kobjectsize];
  encode(o, image);
  std::string name(30, '\0');
  name.replace(0, 11, "flak jacket");
  EXPECT_EQ(bytesof(image, kobjectsize), std::string("\x60\x00\x01\x00", 4) + name + std::string("\x01\x00\xff\xff", 4));

  SQUEL q{1, 40, -32768};
  unsigned char squeal[ksquelsize];
  encode(q, squeal);
  EXPECT_EQ(bytesof(squeal, ksquelsize), std::string("\x01\x00\x28\x00\x00\x80", 6));
}

TEST(RecordImages, CutShortRecordTakesThePresentBytesAndKeepsTheRest) {
  PLAYER p{};
  p.moves = 7;
  p.used = 1;
  const unsigned char part[3] = {0x05, 0x00, 0x09};
  decode(p, part, sizeof part);
  EXPECT_EQ(p.location, 5);
  EXPECT_EQ(p.target, 9);  // low byte from the file, high byte kept (zero)
  EXPECT_EQ(p.moves, 7);
  EXPECT_EQ(p.used, 1);
}

TEST(RecordImages, NameWithoutNulIsReadSafely) {
  PLAYER p{};
  // All 81 bytes are filled, so textof has to stop at the end of the array.
  std::memset(p.playername, 'z', sizeof p.playername);
  EXPECT_EQ(textof(p.playername), std::string(81, 'z'));
}

}  // namespace
}  // namespace grimstay
