#pragma once
#include <string>

#include "platform/files.h"

namespace grimstay {

// The first line of a path.gs as the door reads it, in text mode: at most
// kpathcapacity characters, the line end included when it comes within them.
Result<std::string> readpathfile(FileSystem& files, const std::string& path);

}  // namespace grimstay
