#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace grimstay {

// The host's directory separator, used where a directory and a name are
// joined, and every character the host takes for one in a path it is given.
// Windows paths may also begin with a drive letter.
#ifdef _WIN32
inline constexpr char kseparator = '\\';
inline constexpr std::string_view kseparators = "\\/";
inline constexpr bool kdriveletters = true;
#else
inline constexpr char kseparator = '/';
inline constexpr std::string_view kseparators = "/";
inline constexpr bool kdriveletters = false;
#endif

// True when a path does not depend on the working directory: it begins with
// a separator or, on Windows, with a drive letter and a separator.
bool isabsolutepath(std::string_view path);

// A name inside a directory; an empty directory means the working directory,
// and the name is then used as it is.
std::string joinpath(const std::string& directory, std::string_view name);

// A text file read in text mode: CR bytes are dropped and Ctrl-Z ends the file.
class TextFile {
 public:
  virtual ~TextFile() = default;
  // The next character, or -1 at the end of the file.
  virtual int get() = 0;
};

// The permission bits of a file and, where known, its group.
struct FileMode {
  std::uint32_t permissions = 0;
  std::optional<std::uint32_t> group;
};

// A new file being written. Closed, without a report, when it goes away
// before close() was called.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual const std::string& name() const = 0;
  virtual Status append(std::string_view bytes) = 0;
  // Sets the permission bits and the group, the group only where the process
  // may set it.
  virtual Status setmode(const FileMode& mode) = 0;
  // Flushes what was written to the disk.
  virtual Status sync() = 0;
  virtual Status close() = 0;
};

enum class LockMode { shared, exclusive };

// A lock held on a lock file; released when this goes away. The lock file
// may carry a few bytes of its own, which the holder can rewrite.
class FileLock {
 public:
  virtual ~FileLock() = default;
  // Writes bytes over the start of the lock file (not flushed to the disk).
  virtual Status setcontents(std::string_view bytes) = 0;
};

// The file and directory services the programs use. One implementation for
// the host (SystemFileSystem); tests substitute doubles that inject faults. Every failure names the path
// it was given.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual Result<std::string> currentdirectory() = 0;
  virtual Status changedirectory(const std::string& path) = 0;
  virtual Status makedirectory(const std::string& path) = 0;
  // True when the path names a directory (a link to one included).
  virtual bool isdirectory(const std::string& path) = 0;
  // Renames a file; fails, replacing nothing, when the target name exists.
  virtual Status renamefile(const std::string& from, const std::string& to) = 0;
  virtual Status removefile(const std::string& path) = 0;
  // The names of the entries of a directory, "." and ".." left out.
  virtual Result<std::vector<std::string>> listdirectory(const std::string& path) = 0;

  // Reads at most max bytes from the start of a file, untranslated. Fails
  // when the file cannot be opened (a directory cannot) or a read fails.
  virtual Result<std::string> readraw(const std::string& path, std::size_t max) = 0;
  // Opens a file for reading in text mode; fails when it cannot be opened
  // (a directory cannot).
  virtual Result<std::unique_ptr<TextFile>> opentext(const std::string& path) = 0;
  // Creates or overwrites a file with the given contents, in place.
  virtual Status writefile(const std::string& path, const std::string& bytes) = 0;
  // Appends bytes to the end of a file in one write, so that what several
  // processes append at once never mixes; a missing file is created with
  // newmode.
  virtual Status appendfile(const std::string& path, std::string_view bytes, const FileMode& newmode) = 0;
  // The size of a file in bytes.
  virtual Result<std::uint64_t> filesize(const std::string& path) = 0;

  // The mode of an existing file; fails when there is no such file.
  virtual Result<FileMode> filemode(const std::string& path) = 0;
  // The mode any new file of this process gets (0666 under the umask).
  virtual FileMode newfilemode() = 0;
  // Creates a new, empty file named prefix followed by a unique ending, with
  // the permissions any new file gets.
  virtual Result<std::unique_ptr<WritableFile>> createtemporary(const std::string& prefix) = 0;
  // Renames a file over another in one step, replacing it.
  virtual Status replacefile(const std::string& from, const std::string& to) = 0;
  // Flushes a directory's entries (the names created, renamed and removed
  // in it) to the disk.
  virtual Status syncdirectory(const std::string& path) = 0;
  // Takes a lock on a lock file, shared with other shared holders or
  // exclusive, waiting while another process holds one that conflicts. A
  // missing lock file is created with newmode.
  virtual Result<std::unique_ptr<FileLock>> lockfile(const std::string& path, LockMode mode,
                                                     const FileMode& newmode) = 0;
  // Takes the exclusive lock on an existing file without waiting: a null
  // lock when another process holds one.
  virtual Result<std::unique_ptr<FileLock>> trylockfile(const std::string& path) = 0;
  // Creates a file, or opens it, and marks it as in use by this process for
  // as long as the returned lock lives: an exclusive lock that others can
  // test with trylockfile, and that ends with the process however it ends.
  virtual Result<std::unique_ptr<FileLock>> markfile(const std::string& path, const FileMode& newmode) = 0;
};

// A FileSystem that passes every call on to another. Wrappers that watch or
// disturb a few of the calls derive from it and override only those.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  Result<std::string> currentdirectory() override { return inner_.currentdirectory(); }
  Status changedirectory(const std::string& path) override { return inner_.changedirectory(path); }
  Status makedirectory(const std::string& path) override { return inner_.makedirectory(path); }
  bool isdirectory(const std::string& path) override { return inner_.isdirectory(path); }
  Status renamefile(const std::string& from, const std::string& to) override { return inner_.renamefile(from, to); }
  Status removefile(const std::string& path) override { return inner_.removefile(path); }
  Result<std::vector<std::string>> listdirectory(const std::string& path) override {
    return inner_.listdirectory(path);
  }
  Result<std::string> readraw(const std::string& path, std::size_t max) override { return inner_.readraw(path, max); }
  Result<std::unique_ptr<TextFile>> opentext(const std::string& path) override { return inner_.opentext(path); }
  Status writefile(const std::string& path, const std::string& bytes) override { return inner_.writefile(path, bytes); }
  Status appendfile(const std::string& path, std::string_view bytes, const FileMode& newmode) override {
    return inner_.appendfile(path, bytes, newmode);
  }
  Result<std::uint64_t> filesize(const std::string& path) override { return inner_.filesize(path); }
  Result<FileMode> filemode(const std::string& path) override { return inner_.filemode(path); }
  FileMode newfilemode() override { return inner_.newfilemode(); }
  Result<std::unique_ptr<WritableFile>> createtemporary(const std::string& prefix) override {
    return inner_.createtemporary(prefix);
  }
  Status replacefile(const std::string& from, const std::string& to) override { return inner_.replacefile(from, to); }
  Status syncdirectory(const std::string& path) override { return inner_.syncdirectory(path); }
  Result<std::unique_ptr<FileLock>> lockfile(const std::string& path, LockMode mode,
                                             const FileMode& newmode) override {
    return inner_.lockfile(path, mode, newmode);
  }
  Result<std::unique_ptr<FileLock>> trylockfile(const std::string& path) override { return inner_.trylockfile(path); }
  Result<std::unique_ptr<FileLock>> markfile(const std::string& path, const FileMode& newmode) override {
    return inner_.markfile(path, newmode);
  }

 protected:
  FileSystem& inner_;
};

// The host's files: POSIX calls, or the Windows API. On Windows every file is
// opened shared for reading, writing and deleting, so that another node can
// rename a file over one this node has open; file modes have no meaning
// there, and every file keeps what the file system gives it.
class SystemFileSystem : public FileSystem {
 public:
  Result<std::string> currentdirectory() override;
  Status changedirectory(const std::string& path) override;
  Status makedirectory(const std::string& path) override;
  bool isdirectory(const std::string& path) override;
  Status renamefile(const std::string& from, const std::string& to) override;
  Status removefile(const std::string& path) override;
  Result<std::vector<std::string>> listdirectory(const std::string& path) override;
  Result<std::string> readraw(const std::string& path, std::size_t max) override;
  Result<std::unique_ptr<TextFile>> opentext(const std::string& path) override;
  Status writefile(const std::string& path, const std::string& bytes) override;
  Status appendfile(const std::string& path, std::string_view bytes, const FileMode& newmode) override;
  Result<std::uint64_t> filesize(const std::string& path) override;
  Result<FileMode> filemode(const std::string& path) override;
  FileMode newfilemode() override;
  Result<std::unique_ptr<WritableFile>> createtemporary(const std::string& prefix) override;
  Status replacefile(const std::string& from, const std::string& to) override;
  Status syncdirectory(const std::string& path) override;
  Result<std::unique_ptr<FileLock>> lockfile(const std::string& path, LockMode mode,
                                             const FileMode& newmode) override;
  Result<std::unique_ptr<FileLock>> trylockfile(const std::string& path) override;
  Result<std::unique_ptr<FileLock>> markfile(const std::string& path, const FileMode& newmode) override;
};

// One file of a save: its path and its whole new contents.
struct NewFile {
  std::string name;
  std::string bytes;
};

// Writes a file's new contents to a temporary file beside it (its path
// followed by a unique ending), flushed to the disk, with the mode of the file
// it will replace (newmode for a file that does not exist yet, when given).
// Returns the temporary's path; on failure none is left behind and the error
// names the file.
Result<std::string> writetemporary(FileSystem& files, const NewFile& file, const std::optional<FileMode>& newmode);

// Replaces every named file by its new contents so that no file is ever
// torn: each is written to a temporary name beside it, flushed to disk and
// given the old file's mode (a file that does not exist yet gets newmode,
// when given); only when all are written are they renamed over the old ones.
// On failure no temporary is left behind and the files not yet renamed keep
// their old contents; the error names the file that failed.
Status replacefiles(FileSystem& files, std::span<const NewFile> newfiles, const std::optional<FileMode>& newmode);

}  // namespace grimstay
