#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace grimstay {
namespace {

class PosixTextFile : public TextFile {
 public:
  explicit PosixTextFile(std::FILE* file) : file_(file) {}
  ~PosixTextFile() override { std::fclose(file_); }
  PosixTextFile(const PosixTextFile&) = delete;
  PosixTextFile& operator=(const PosixTextFile&) = delete;

  int get() override {
    for (;;) {
      if (ended_) return -1;
      int c = std::fgetc(file_);
      if (c == EOF || c == 26) {
        ended_ = true;
        return -1;
      }
      if (c != '\r') return c;
    }
  }

 private:
  std::FILE* file_;
  bool ended_ = false;
};

// POSIX opens a directory for reading as if it were a file; the programs
// take a directory standing in a file's place as a file that cannot be opened.
bool isopendirectory(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes all bytes; returns 0 or the error number.
int writeall(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// ENOENT alone is "not found": every other error, a directory standing in
// a file's place included, is a failure of its own.
Status failure(const std::string& what, int error) {
  return error == ENOENT ? Status::notfound(what, std::strerror(error)) : Status::error(what, std::strerror(error));
}

// Sets permission bits exactly (no umask) and, where the process may, the group.
Status setfilemode(int fd, const std::string& what, const FileMode& mode) {
  if (fchmod(fd, static_cast<mode_t>(mode.permissions)) != 0) return failure(what, errno);
  // Only the owner or root may set the group; anyone else keeps his own.
  if (mode.group) {
    [[maybe_unused]] int kept = fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(*mode.group));
  }
  return {};
}

class PosixWritableFile : public WritableFile {
 public:
  PosixWritableFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~PosixWritableFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixWritableFile(const PosixWritableFile&) = delete;
  PosixWritableFile& operator=(const PosixWritableFile&) = delete;

  const std::string& name() const override { return name_; }

  Status append(std::string_view bytes) override {
    int error = writeall(fd_, bytes);
    return error == 0 ? Status() : failure(name_, error);
  }

  Status setmode(const FileMode& mode) override { return setfilemode(fd_, name_, mode); }

  Status sync() override { return fsync(fd_) == 0 ? Status() : failure(name_, errno); }

  Status close() override {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? Status() : failure(name_, errno);
  }

 private:
  int fd_;
  std::string name_;
};

class PosixFileLock : public FileLock {
 public:
  PosixFileLock(int fd, std::string path, bool writable) : fd_(fd), path_(std::move(path)), writable_(writable) {}
  ~PosixFileLock() override { close(fd_); }
  PosixFileLock(const PosixFileLock&) = delete;
  PosixFileLock& operator=(const PosixFileLock&) = delete;

  Status setcontents(std::string_view bytes) override {
    if (!writable_) return failure(path_, EACCES);
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return failure(path_, n < 0 ? errno : EIO);
      done += static_cast<std::size_t>(n);
    }
    return {};
  }

 private:
  int fd_;
  std::string path_;
  bool writable_;
};

// The permissions open() gives a new file of mode 0666 under the umask.
mode_t newfilepermissions() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Opens a lock file, creating it with newmode when it is missing. A lock file
// that this user may not write is opened for reading, which serves flock();
// writable tells which.
int openlockfile(const std::string& path, const FileMode& newmode, bool& writable) {
  writable = true;
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // The mode is set outright, not through the umask: a door run with
      // umask 077 must not shut out the nodes that run as other users.
      if (!setfilemode(fd, path, newmode).ok()) {
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
      }
      return fd;
    }
    if (errno != EEXIST) return -1;
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
      writable = false;
      fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    // A lock file removed between the two opens is simply created again.
    if (fd >= 0 || errno != ENOENT) return fd;
  }
  return -1;
}

}  // namespace

Result<std::string> SystemFileSystem::currentdirectory() {
  std::vector<char> buffer(4096);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return failure("the working directory", errno);
  return std::string(buffer.data());
}

Status SystemFileSystem::changedirectory(const std::string& path) {
  return chdir(path.c_str()) == 0 ? Status() : failure(path, errno);
}

Status SystemFileSystem::makedirectory(const std::string& path) {
  return mkdir(path.c_str(), 0777) == 0 ? Status() : failure(path, errno);
}

bool SystemFileSystem::isdirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Status SystemFileSystem::renamefile(const std::string& from, const std::string& to) {
  // link() fails when the target exists, so nothing is ever replaced.
  if (link(from.c_str(), to.c_str()) != 0) return failure(from, errno);
  return unlink(from.c_str()) == 0 ? Status() : failure(from, errno);
}

Status SystemFileSystem::removefile(const std::string& path) {
  return unlink(path.c_str()) == 0 ? Status() : failure(path, errno);
}

Result<std::vector<std::string>> SystemFileSystem::listdirectory(const std::string& path) {
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return failure(path, errno);
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

Result<std::string> SystemFileSystem::readraw(const std::string& path, std::size_t max) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failure(path, errno);
  if (isopendirectory(fd)) {
    close(fd);
    return failure(path, EISDIR);
  }
  std::string bytes(max, '\0');
  std::size_t done = 0;
  while (done < max) {
    ssize_t n = read(fd, bytes.data() + done, max - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // What was read is not the file: a caller must not take it for a short one.
      const int error = errno;
      close(fd);
      return failure(path, error);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  bytes.resize(done);
  return bytes;
}

Result<std::unique_ptr<TextFile>> SystemFileSystem::opentext(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return failure(path, errno);
  if (isopendirectory(fileno(file))) {
    std::fclose(file);
    return failure(path, EISDIR);
  }
  return std::unique_ptr<TextFile>(std::make_unique<PosixTextFile>(file));
}

Status SystemFileSystem::writefile(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return failure(path, errno);
  int error = writeall(fd, bytes);
  if (close(fd) != 0 && error == 0) error = errno;
  return error == 0 ? Status() : failure(path, error);
}

Status SystemFileSystem::appendfile(const std::string& path, std::string_view bytes, const FileMode& newmode) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    if (Status set = setfilemode(fd, path, newmode); !set.ok()) {
      close(fd);
      return set;
    }
  } else if (errno == EEXIST) {
    fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  }
  if (fd < 0) return failure(path, errno);
  if (isopendirectory(fd)) {
    close(fd);
    return failure(path, EISDIR);
  }
  // One write: with O_APPEND the whole of it lands at the end, unmixed.
  ssize_t n;
  do {
    n = write(fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  const int error = n < 0 ? errno : static_cast<std::size_t>(n) < bytes.size() ? ENOSPC : 0;
  close(fd);
  return error == 0 ? Status() : failure(path, error);
}

Result<std::uint64_t> SystemFileSystem::filesize(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return failure(path, errno);
  return static_cast<std::uint64_t>(st.st_size);
}

Result<FileMode> SystemFileSystem::filemode(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return failure(path, errno);
  return FileMode{static_cast<std::uint32_t>(st.st_mode & 07777), static_cast<std::uint32_t>(st.st_gid)};
}

FileMode SystemFileSystem::newfilemode() { return FileMode{newfilepermissions(), std::nullopt}; }

Result<std::unique_ptr<WritableFile>> SystemFileSystem::createtemporary(const std::string& prefix) {
  std::string name = prefix + "XXXXXX";
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return failure(prefix, errno);
  auto file = std::make_unique<PosixWritableFile>(fd, name);
  // mkstemp() makes the file private; give it what any new file would get.
  if (Status set = file->setmode(FileMode{newfilepermissions(), std::nullopt}); !set.ok()) {
    file.reset();
    unlink(name.c_str());
    return set;
  }
  return std::unique_ptr<WritableFile>(std::move(file));
}

Status SystemFileSystem::replacefile(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? Status() : failure(to, errno);
}

Status SystemFileSystem::syncdirectory(const std::string& path) {
  int dir = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return failure(path, errno);
  Status synced;
  // A file system that offers no flush of a directory (EINVAL) makes its
  // renames as lasting as it can by itself: nothing more can be done.
  if (fsync(dir) != 0 && errno != EINVAL) synced = failure(path, errno);
  close(dir);
  return synced;
}

Result<std::unique_ptr<FileLock>> SystemFileSystem::lockfile(const std::string& path, LockMode mode,
                                                            const FileMode& newmode) {
  bool writable = true;
  int fd = openlockfile(path, newmode, writable);
  if (fd < 0) return failure(path, errno);
  // A signal (the BBS hanging up) only interrupts the wait; the lock is still needed.
  int operation = mode == LockMode::exclusive ? LOCK_EX : LOCK_SH;
  while (flock(fd, operation) != 0) {
    if (errno == EINTR) continue;
    int error = errno;
    close(fd);
    return failure(path, error);
  }
  return std::unique_ptr<FileLock>(std::make_unique<PosixFileLock>(fd, path, writable));
}

Result<std::unique_ptr<FileLock>> SystemFileSystem::trylockfile(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  bool writable = true;
  if (fd < 0 && errno == EACCES) {
    writable = false;
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) return failure(path, errno);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return std::unique_ptr<FileLock>();
    return failure(path, error);
  }
  return std::unique_ptr<FileLock>(std::make_unique<PosixFileLock>(fd, path, writable));
}

Result<std::unique_ptr<FileLock>> SystemFileSystem::markfile(const std::string& path, const FileMode& newmode) {
  // Whoever finds a mark unlocked takes it for one of a process gone and
  // removes it; one removed between its making and its locking is made again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    bool writable = true;
    const int fd = openlockfile(path, newmode, writable);
    if (fd < 0) return failure(path, errno);
    while (flock(fd, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      return failure(path, error);
    }
    struct stat held {}, named {};
    if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      return std::unique_ptr<FileLock>(std::make_unique<PosixFileLock>(fd, path, writable));
    }
    close(fd);
  }
  return failure(path, ENOENT);
}

}  // namespace grimstay
