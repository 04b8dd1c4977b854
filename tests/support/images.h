#pragma once
#include <string>

#include "common/records.h"

namespace grimstay {

// Records inside the byte image of a data file. players.gs holds slots 0 to
// 40; objects.gs objects 1 to 199; squel.gs entries 1 to 10.
PLAYER playerat(const std::string& image, int slot);
void putplayer(std::string& image, int slot, const PLAYER& p);
OBJECT objectat(const std::string& image, int number);
void putobject(std::string& image, int number, const OBJECT& o);

// The file image of one record.
std::string imageof(const PLAYER& p);
std::string imageof(const SQUEL& q);

}  // namespace grimstay
