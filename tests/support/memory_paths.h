#pragma once
// What the test kit's file systems held in memory share: absolute paths,
// text-mode reading of bytes, and failures named as the system names them.
#include <string>

#include "platform/files.h"

namespace grimstay {

// The directory of an absolute path ("/" for a name at the root).
std::string parentof(const std::string& path);
// Resolves "." and ".." and doubled slashes in an absolute path, and writes
// every separator the host takes for one (a backslash on Windows) as "/".
std::string normalpath(const std::string& path);
// A failure with the system's reason for an error number; ENOENT alone is
// "not found".
Status memoryfailure(const std::string& what, int error);

// Bytes read in text mode: CR bytes are dropped and Ctrl-Z ends the file.
class BytesTextFile : public TextFile {
 public:
  explicit BytesTextFile(std::string bytes) : bytes_(std::move(bytes)) {}
  int get() override;

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

}  // namespace grimstay
