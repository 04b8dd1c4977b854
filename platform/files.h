#pragma once
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace grimstay {

// The host's directory separator, used where a directory and a name are joined.
inline constexpr char kseparator = '/';

// A text file read in text mode: CR bytes are dropped and Ctrl-Z ends the file.
class TextFile {
 public:
  virtual ~TextFile() = default;
  // The next character, or -1 at the end of the file.
  virtual int get() = 0;
};

// One file of a save: its name and its whole new contents.
struct NewFile {
  std::string name;
  std::string bytes;
};

// Why a file operation failed: which file, and the system's reason.
struct FileError {
  std::string file;
  std::string reason;
};

// The file and directory services the programs use. One POSIX implementation;
// tests substitute doubles that inject faults.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual std::optional<std::string> currentdirectory() = 0;
  virtual bool changedirectory(const std::string& path) = 0;
  virtual bool makedirectory(const std::string& path) = 0;
  // Renames a file; fails, replacing nothing, when the target name exists.
  virtual bool renamefile(const std::string& from, const std::string& to) = 0;
  virtual bool removefile(const std::string& path) = 0;

  // Reads at most max bytes from the start of a file, untranslated.
  // Nothing when the file cannot be opened; a failed read gives what was read.
  virtual std::optional<std::string> readraw(const std::string& path, std::size_t max) = 0;
  // Opens a file for reading in text mode; null when it cannot be opened.
  virtual std::unique_ptr<TextFile> opentext(const std::string& path) = 0;
  // Creates or overwrites a file with the given contents, in place.
  virtual bool writefile(const std::string& path, const std::string& bytes) = 0;

  // Replaces every named file by its new contents so that no file is ever
  // torn: each is written to a temporary name beside it, flushed to disk and
  // given the old file's permissions; only when all are written are they
  // renamed over the old ones. On failure no temporary is left behind and the
  // files not yet renamed keep their old contents.
  virtual std::optional<FileError> replacefiles(std::span<const NewFile> files) = 0;
};

class PosixFileSystem : public FileSystem {
 public:
  std::optional<std::string> currentdirectory() override;
  bool changedirectory(const std::string& path) override;
  bool makedirectory(const std::string& path) override;
  bool renamefile(const std::string& from, const std::string& to) override;
  bool removefile(const std::string& path) override;
  std::optional<std::string> readraw(const std::string& path, std::size_t max) override;
  std::unique_ptr<TextFile> opentext(const std::string& path) override;
  bool writefile(const std::string& path, const std::string& bytes) override;
  std::optional<FileError> replacefiles(std::span<const NewFile> files) override;
};

}  // namespace grimstay
