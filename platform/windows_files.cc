#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/windows_text.h"

namespace grimstay {
namespace {

// Every data file is opened with all three sharing rights: another node may
// read and write it meanwhile, and may rename a new version over it.
constexpr DWORD kshareall = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The locks take one byte far past anything a lock file holds, because a
// Windows lock on a range also bars others from reading and writing it: the
// commit count at the start of the file stays readable by every node.
constexpr DWORD klockoffsethigh = 0x40000000;

// A rename refused because another program holds the file for a moment is
// tried again for this long: a virus scanner or a backup gives a sharing
// violation, and another node reading the file gives "access denied" (a
// file that is open, even shared for deleting, cannot be replaced by a
// rename until it is closed, as Wine shows).
constexpr DWORD krenameretryms = 3000;
constexpr DWORD krenamepausems = 50;

// The file is absent or a directory of its path is: "not found". Every other
// error is a failure of its own.
Status failure(const std::string& what, DWORD error) {
  const std::string reason = windowserrortext(error);
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Status::notfound(what, reason);
  return Status::error(what, reason);
}

Status lastfailure(const std::string& what) { return failure(what, GetLastError()); }

HANDLE openshared(const std::string& path, DWORD access, DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  return CreateFileW(widened(path).c_str(), access, kshareall, nullptr, disposition, flags, nullptr);
}

// Writes all bytes; returns 0 or the error.
DWORD writeall(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes.remove_prefix(written);
  }
  return 0;
}

class WindowsTextFile : public TextFile {
 public:
  explicit WindowsTextFile(HANDLE handle) : handle_(handle) {}
  ~WindowsTextFile() override { CloseHandle(handle_); }
  WindowsTextFile(const WindowsTextFile&) = delete;
  WindowsTextFile& operator=(const WindowsTextFile&) = delete;

  int get() override {
    for (;;) {
      if (ended_) return -1;
      if (next_ == filled_ && !refill()) {
        ended_ = true;
        return -1;
      }
      const auto c = static_cast<unsigned char>(buffer_[next_++]);
      if (c == 26) {
        ended_ = true;
        return -1;
      }
      if (c != '\r') return c;
    }
  }

 private:
  bool refill() {
    DWORD got = 0;
    if (!ReadFile(handle_, buffer_, sizeof buffer_, &got, nullptr) || got == 0) return false;
    next_ = 0;
    filled_ = got;
    return true;
  }

  HANDLE handle_;
  char buffer_[4096];
  DWORD next_ = 0;
  DWORD filled_ = 0;
  bool ended_ = false;
};

class WindowsWritableFile : public WritableFile {
 public:
  WindowsWritableFile(HANDLE handle, std::string name) : handle_(handle), name_(std::move(name)) {}
  ~WindowsWritableFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  WindowsWritableFile(const WindowsWritableFile&) = delete;
  WindowsWritableFile& operator=(const WindowsWritableFile&) = delete;

  const std::string& name() const override { return name_; }

  Status append(std::string_view bytes) override {
    const DWORD error = writeall(handle_, bytes);
    return error == 0 ? Status() : failure(name_, error);
  }

  // Windows files carry no permission bits or group: the file keeps what
  // the file system gives it.
  Status setmode(const FileMode&) override { return {}; }

  Status sync() override { return FlushFileBuffers(handle_) ? Status() : lastfailure(name_); }

  Status close() override {
    HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
    return CloseHandle(handle) ? Status() : lastfailure(name_);
  }

 private:
  HANDLE handle_;
  std::string name_;
};

class WindowsFileLock : public FileLock {
 public:
  WindowsFileLock(HANDLE handle, std::string path, bool writable)
      : handle_(handle), path_(std::move(path)), writable_(writable) {}
  // Closing the handle gives the lock up; so does the end of the process,
  // however it ends.
  ~WindowsFileLock() override { CloseHandle(handle_); }
  WindowsFileLock(const WindowsFileLock&) = delete;
  WindowsFileLock& operator=(const WindowsFileLock&) = delete;

  Status setcontents(std::string_view bytes) override {
    if (!writable_) return failure(path_, ERROR_ACCESS_DENIED);
    OVERLAPPED at{};
    DWORD written = 0;
    if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &at)) return lastfailure(path_);
    return written == bytes.size() ? Status() : failure(path_, ERROR_WRITE_FAULT);
  }

 private:
  HANDLE handle_;
  std::string path_;
  bool writable_;
};

// Opens a lock file, creating it when it is missing; one this user may not
// write is opened for reading, which serves the lock. writable tells which.
HANDLE openlockfile(const std::string& path, bool& writable) {
  writable = true;
  HANDLE handle = openshared(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    writable = false;
    handle = openshared(path, GENERIC_READ, OPEN_EXISTING);
  }
  return handle;
}

// Takes the lock on the lock byte; false, with the error set, when it fails
// (ERROR_LOCK_VIOLATION: another holds it and wait was false).
bool lockbyte(HANDLE handle, LockMode mode, bool wait) {
  DWORD flags = mode == LockMode::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
  if (!wait) flags |= LOCKFILE_FAIL_IMMEDIATELY;
  OVERLAPPED at{};
  at.OffsetHigh = klockoffsethigh;
  return LockFileEx(handle, flags, 0, 1, 0, &at) != 0;
}

Result<std::unique_ptr<FileLock>> heldlock(HANDLE handle, const std::string& path, LockMode mode, bool writable) {
  if (!lockbyte(handle, mode, true)) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    return failure(path, error);
  }
  return std::unique_ptr<FileLock>(std::make_unique<WindowsFileLock>(handle, path, writable));
}

// True when the open file is still the one the path names: not removed
// (pending deletion) nor replaced since it was opened.
bool stillnamed(HANDLE handle, const std::string& path) {
  HANDLE named = openshared(path, 0, OPEN_EXISTING);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION held{}, now{};
  const bool same = GetFileInformationByHandle(handle, &held) && GetFileInformationByHandle(named, &now) &&
                    held.dwVolumeSerialNumber == now.dwVolumeSerialNumber &&
                    held.nFileIndexHigh == now.nFileIndexHigh && held.nFileIndexLow == now.nFileIndexLow;
  CloseHandle(named);
  return same;
}

Result<WIN32_FILE_ATTRIBUTE_DATA> attributesof(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(widened(path).c_str(), GetFileExInfoStandard, &data)) return lastfailure(path);
  return data;
}

}  // namespace

Result<std::string> SystemFileSystem::currentdirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (size == 0) return lastfailure("the working directory");
    if (size < buffer.size()) {
      buffer.resize(size);
      return narrowed(buffer);
    }
    buffer.resize(size);
  }
}

Status SystemFileSystem::changedirectory(const std::string& path) {
  return SetCurrentDirectoryW(widened(path).c_str()) ? Status() : lastfailure(path);
}

Status SystemFileSystem::makedirectory(const std::string& path) {
  return CreateDirectoryW(widened(path).c_str(), nullptr) ? Status() : lastfailure(path);
}

bool SystemFileSystem::isdirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(widened(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Status SystemFileSystem::renamefile(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the rename fails when the target exists.
  return MoveFileExW(widened(from).c_str(), widened(to).c_str(), MOVEFILE_WRITE_THROUGH) ? Status()
                                                                                          : lastfailure(from);
}

Status SystemFileSystem::removefile(const std::string& path) {
  return DeleteFileW(widened(path).c_str()) ? Status() : lastfailure(path);
}

Result<std::vector<std::string>> SystemFileSystem::listdirectory(const std::string& path) {
  if (!isdirectory(path)) {
    const DWORD attributes = GetFileAttributesW(widened(path).c_str());
    return failure(path, attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_DIRECTORY);
  }
  WIN32_FIND_DATAW entry{};
  HANDLE find = FindFirstFileW(widened(joinpath(path, "*")).c_str(), &entry);
  std::vector<std::string> names;
  if (find == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return names;
    return lastfailure(path);
  }
  do {
    const std::string name = narrowed(entry.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}

// Windows opens no directory as a file: one standing in a file's place is
// refused with "access denied", which stays a failure of its own.
Result<std::string> SystemFileSystem::readraw(const std::string& path, std::size_t max) {
  HANDLE handle = openshared(path, GENERIC_READ, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return lastfailure(path);
  std::string bytes(max, '\0');
  std::size_t done = 0;
  while (done < max) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(max - done, 1u << 30));
    if (!ReadFile(handle, bytes.data() + done, want, &got, nullptr)) {
      // What was read is not the file: a caller must not take it for a short one.
      const DWORD error = GetLastError();
      CloseHandle(handle);
      return failure(path, error);
    }
    if (got == 0) break;
    done += got;
  }
  CloseHandle(handle);
  bytes.resize(done);
  return bytes;
}

Result<std::unique_ptr<TextFile>> SystemFileSystem::opentext(const std::string& path) {
  HANDLE handle = openshared(path, GENERIC_READ, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return lastfailure(path);
  return std::unique_ptr<TextFile>(std::make_unique<WindowsTextFile>(handle));
}

Status SystemFileSystem::writefile(const std::string& path, const std::string& bytes) {
  HANDLE handle = openshared(path, GENERIC_WRITE, CREATE_ALWAYS);
  if (handle == INVALID_HANDLE_VALUE) return lastfailure(path);
  DWORD error = writeall(handle, bytes);
  if (!CloseHandle(handle) && error == 0) error = GetLastError();
  return error == 0 ? Status() : failure(path, error);
}

Status SystemFileSystem::appendfile(const std::string& path, std::string_view bytes, const FileMode&) {
  // Opened for appending only: Windows puts each write at the end of the
  // file in one step, so what several processes append at once never mixes.
  HANDLE handle = openshared(path, FILE_APPEND_DATA, OPEN_ALWAYS);
  if (handle == INVALID_HANDLE_VALUE) return lastfailure(path);
  DWORD written = 0;
  DWORD error = 0;
  if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
    error = GetLastError();
  } else if (written < bytes.size()) {
    error = ERROR_DISK_FULL;
  }
  CloseHandle(handle);
  return error == 0 ? Status() : failure(path, error);
}

Result<std::uint64_t> SystemFileSystem::filesize(const std::string& path) {
  auto data = attributesof(path);
  if (!data.ok()) return data.status();
  return (static_cast<std::uint64_t>(data->nFileSizeHigh) << 32) | data->nFileSizeLow;
}

Result<FileMode> SystemFileSystem::filemode(const std::string& path) {
  auto data = attributesof(path);
  if (!data.ok()) return data.status();
  // The nearest thing to permission bits: read-only or not.
  const bool readonly = (data->dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  return FileMode{readonly ? 0444u : 0666u, std::nullopt};
}

FileMode SystemFileSystem::newfilemode() { return FileMode{0666, std::nullopt}; }

Result<std::unique_ptr<WritableFile>> SystemFileSystem::createtemporary(const std::string& prefix) {
  // Six letters and digits, as mkstemp() gives on POSIX, so that the store
  // knows its temporaries by their names on every host; drawn from the
  // process id, the clock and a count, and tried until one is new.
  static constexpr char kletters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::uint64_t state = 0;
  state ^= (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32) ^ GetTickCount64();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 6; ++i) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      name += kletters[(state >> 33) % (sizeof kletters - 1)];
    }
    HANDLE handle = openshared(name, GENERIC_WRITE, CREATE_NEW);
    if (handle != INVALID_HANDLE_VALUE) {
      return std::unique_ptr<WritableFile>(std::make_unique<WindowsWritableFile>(handle, name));
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return lastfailure(prefix);
  }
  return failure(prefix, ERROR_FILE_EXISTS);
}

Status SystemFileSystem::replacefile(const std::string& from, const std::string& to) {
  // MOVEFILE_WRITE_THROUGH returns only when the rename is on the disk, so
  // that a crash leaves the old file or the new one, never neither.
  const std::wstring source = widened(from);
  const std::wstring target = widened(to);
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    const DWORD error = GetLastError();
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
    if (!held || GetTickCount64() - start >= krenameretryms) return failure(to, error);
    Sleep(krenamepausems);
  }
}

Status SystemFileSystem::syncdirectory(const std::string& path) {
  // Windows has no flush of a directory's entries: the renames reach the
  // disk through MOVEFILE_WRITE_THROUGH instead. Only the directory's
  // presence is checked, as a flush of a missing one would fail.
  if (isdirectory(path)) return {};
  const DWORD attributes = GetFileAttributesW(widened(path).c_str());
  return failure(path, attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_DIRECTORY);
}

Result<std::unique_ptr<FileLock>> SystemFileSystem::lockfile(const std::string& path, LockMode mode,
                                                             const FileMode&) {
  bool writable = true;
  HANDLE handle = openlockfile(path, writable);
  if (handle == INVALID_HANDLE_VALUE) return lastfailure(path);
  return heldlock(handle, path, mode, writable);
}

Result<std::unique_ptr<FileLock>> SystemFileSystem::trylockfile(const std::string& path) {
  bool writable = true;
  HANDLE handle = openshared(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    writable = false;
    handle = openshared(path, GENERIC_READ, OPEN_EXISTING);
  }
  if (handle == INVALID_HANDLE_VALUE) return lastfailure(path);
  if (!lockbyte(handle, LockMode::exclusive, false)) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return std::unique_ptr<FileLock>();
    return failure(path, error);
  }
  return std::unique_ptr<FileLock>(std::make_unique<WindowsFileLock>(handle, path, writable));
}

Result<std::unique_ptr<FileLock>> SystemFileSystem::markfile(const std::string& path, const FileMode&) {
  // Whoever finds a mark unlocked takes it for one of a process gone and
  // removes it; one removed between its making and its locking is made again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    bool writable = true;
    HANDLE handle = openlockfile(path, writable);
    if (handle == INVALID_HANDLE_VALUE) return lastfailure(path);
    if (!lockbyte(handle, LockMode::exclusive, true)) {
      const DWORD error = GetLastError();
      CloseHandle(handle);
      return failure(path, error);
    }
    if (stillnamed(handle, path)) {
      return std::unique_ptr<FileLock>(std::make_unique<WindowsFileLock>(handle, path, writable));
    }
    CloseHandle(handle);
  }
  return failure(path, ERROR_FILE_NOT_FOUND);
}

}  // namespace grimstay
