#pragma once
#include <string>

#include "common/records.h"
#include "common/tables.h"

namespace grimstay {

// Records inside the byte image of a data file. players.gs holds slots 0 to
// 40; objects.gs objects 1 to 199; squel.gs entries 1 to 10. A record that an
// image cut short holds only in part reads as if zeros followed the image.
PLAYER playerat(const std::string& image, int slot);
OBJECT objectat(const std::string& image, int number);
SQUEL squelat(const std::string& image, int number);
void putplayer(std::string& image, int slot, const PLAYER& p);
void putobject(std::string& image, int number, const OBJECT& o);

// The tables that the images of the three data files hold, read record by
// record as above: every slot of players, objects 1 to 199 of objects and
// squeals 1 to 10 of squels (an empty image gives zeros). The rooms, which no
// file holds, are left zero.
Tables tablesof(const std::string& players, const std::string& objects = "", const std::string& squels = "");

// The file image of one record.
std::string imageof(const PLAYER& p);
std::string imageof(const SQUEL& q);

}  // namespace grimstay
