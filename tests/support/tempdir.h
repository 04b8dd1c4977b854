#pragma once
#include <filesystem>
#include <string>

namespace grimstay {

// A fresh directory for one test, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::string readbytes(const std::string& path);
void writebytes(const std::string& path, const std::string& bytes);

}  // namespace grimstay
