#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

std::string directoryof(const std::string& path) {
  auto slash = path.rfind(kseparator);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return std::string(1, kseparator);
  return path.substr(0, slash);
}

bool writeall(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes one temporary file beside `name`, flushed, with the old file's mode
// and group. Returns its name, or sets `error`.
std::optional<std::string> writetemporary(const NewFile& file, std::optional<FileError>& error) {
  std::string temp = file.name + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = FileError{file.name, std::strerror(errno)};
    return std::nullopt;
  }
  struct stat old {};
  bool ok = true;
  if (stat(file.name.c_str(), &old) == 0) {
    ok = fchmod(fd, old.st_mode & 07777) == 0;
    // Keeping the group is best effort: only the owner or root may set it.
    [[maybe_unused]] int kept = ok ? fchown(fd, static_cast<uid_t>(-1), old.st_gid) : 0;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    ok = fchmod(fd, 0666 & ~mask) == 0;
  }
  ok = ok && writeall(fd, file.bytes) && fsync(fd) == 0;
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    error = FileError{file.name, std::strerror(saved)};
    return std::nullopt;
  }
  return temp;
}

}  // namespace

std::optional<std::string> PosixFileSystem::currentdirectory() {
  std::vector<char> buffer(4096);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return std::nullopt;
  return std::string(buffer.data());
}

bool PosixFileSystem::changedirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

bool PosixFileSystem::makedirectory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool PosixFileSystem::renamefile(const std::string& from, const std::string& to) {
  // link() fails when the target exists, so nothing is ever replaced.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  return unlink(from.c_str()) == 0;
}

bool PosixFileSystem::removefile(const std::string& path) { return unlink(path.c_str()) == 0; }

std::optional<std::string> PosixFileSystem::readraw(const std::string& path, std::size_t max) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes(max, '\0');
  std::size_t done = 0;
  while (done < max) {
    ssize_t n = read(fd, bytes.data() + done, max - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  bytes.resize(done);
  return bytes;
}

std::unique_ptr<TextFile> PosixFileSystem::opentext(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  return std::make_unique<PosixTextFile>(file);
}

bool PosixFileSystem::writefile(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = writeall(fd, bytes);
  return close(fd) == 0 && ok;
}

std::optional<FileError> PosixFileSystem::replacefiles(std::span<const NewFile> files) {
  std::optional<FileError> error;
  std::vector<std::string> temps;
  for (const NewFile& file : files) {
    auto temp = writetemporary(file, error);
    if (!temp) break;
    temps.push_back(*temp);
  }
  for (std::size_t i = 0; !error && i < files.size(); ++i) {
    if (rename(temps[i].c_str(), files[i].name.c_str()) != 0) {
      error = FileError{files[i].name, std::strerror(errno)};
    } else {
      temps[i].clear();
    }
  }
  for (const std::string& temp : temps) {
    if (!temp.empty()) unlink(temp.c_str());
  }
  if (!error && !files.empty()) {
    int dir = open(directoryof(files.front().name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
  }
  return error;
}

}  // namespace grimstay
