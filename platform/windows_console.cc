#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/line.h"
#include "platform/signals.h"
#include "platform/telnet.h"
#include "platform/windows_signals.h"
#include "platform/windows_socket.h"

namespace grimstay {
namespace {

// How the caller's line reaches the door: a socket the BBS handed it, the
// console window of a local caller, or pipes and files on the standard
// handles.
enum class LineKind { socket, console, pipe, file };

// Waits are cut into slices of this length, so that a request to end the
// visit is seen on lines that cannot wait for it together with their input.
constexpr DWORD kslicems = 50;

// Console modes that are not in every header.
constexpr DWORD kvirtualterminalprocessing = 0x0004;

class WindowsConsole : public Console {
 public:
  // The standard handles.
  WindowsConsole() : in_(GetStdHandle(STD_INPUT_HANDLE)), out_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    DWORD mode = 0;
    if (GetConsoleMode(in_, &mode)) {
      kind_ = LineKind::console;
      savedinmode_ = mode;
      // Keys as they are typed: no line editing, no echo, Ctrl-C a key
      // like any other; no mouse or window events in the queue.
      const DWORD raw = mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                                                   ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT);
      rawin_ = SetConsoleMode(in_, raw) != 0;
    } else {
      kind_ = GetFileType(in_) == FILE_TYPE_PIPE ? LineKind::pipe : LineKind::file;
    }
    if (GetConsoleMode(out_, &mode)) {
      savedoutmode_ = mode;
      // ANSI colours and cursor moves are drawn, not shown as text.
      ansiout_ = SetConsoleMode(out_, mode | kvirtualterminalprocessing) != 0;
    }
  }

  // A socket, carrying telnet.
  explicit WindowsConsole(int handle)
      : in_(nullptr), out_(nullptr), kind_(LineKind::socket), socket_(socketof(handle)) {
    startwinsock();
  }

  ~WindowsConsole() override {
    flush();
    if (rawin_) SetConsoleMode(in_, savedinmode_);
    if (ansiout_) SetConsoleMode(out_, savedoutmode_);
  }
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  void flush() override {
    std::size_t done = 0;
    while (!dead_ && done < output_.size()) {
      std::size_t size = output_.size() - done;
      if (hangupsignalled()) {
        // The visit is ending from outside: output goes out only as far as
        // the line takes it at once, so that a line nobody reads any more
        // cannot hold up the save.
        if (kind_ == LineKind::socket && !writable()) {
          dead_ = true;
          break;
        }
        size = std::min<std::size_t>(size, 256);
      }
      const std::size_t sent = write(output_.data() + done, size);
      if (sent == 0) {
        // The caller is gone: later output is dropped quietly and the next
        // wait for input reports the lost line.
        dead_ = true;
      }
      done += sent;
    }
    output_.clear();
  }

  bool hungup() const override { return Console::hungup() || hangupsignalled(); }
  bool terminated() const override { return terminatesignalledfirst(); }

 protected:
  void send(std::string_view bytes) override {
    if (dead_) return;
    output_.append(bytes);
    if (output_.size() >= 4096) flush();
  }

  bool receive(std::string& into, int timeout_ms) override {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
      if (inputgone_ || dead_ || hangupsignalled()) return false;
      const std::size_t before = into.size();
      if (!readready(into)) {
        inputgone_ = true;
        return false;
      }
      if (into.size() > before) return true;
      const ULONGLONG elapsed = GetTickCount64() - start;
      if (timeout_ms >= 0 && elapsed >= static_cast<ULONGLONG>(timeout_ms)) return true;
      DWORD slice = kslicems;
      if (timeout_ms >= 0) slice = static_cast<DWORD>(std::min<ULONGLONG>(slice, timeout_ms - elapsed));
      sleepforinput(slice);
    }
  }

 private:
  // Sleeps up to ms for input or a request to end the visit.
  void sleepforinput(DWORD ms) {
    if (kind_ == LineKind::socket) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(socket_, &readable);
      timeval wait{0, static_cast<long>(ms) * 1000};
      select(0, &readable, nullptr, nullptr, &wait);
    } else if (kind_ == LineKind::console) {
      HANDLE events[2] = {in_, hangupevent()};
      WaitForMultipleObjects(events[1] != nullptr ? 2 : 1, events, FALSE, ms);
    } else if (HANDLE event = hangupevent(); event != nullptr) {
      WaitForSingleObject(event, ms);
    } else {
      Sleep(ms);
    }
  }

  // Appends what has arrived, without waiting; false when the input has ended.
  bool readready(std::string& into) {
    char buffer[512];
    switch (kind_) {
      case LineKind::socket: {
        if (!readable()) return true;
        const int n = recv(socket_, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        telnet_.filter(std::string_view(buffer, static_cast<std::size_t>(n)), into);
        return true;
      }
      case LineKind::console:
        return readkeys(into);
      case LineKind::pipe: {
        DWORD available = 0;
        if (!PeekNamedPipe(in_, nullptr, 0, nullptr, &available, nullptr)) {
          // A pipe that cannot be looked into (Wine's view of a Unix pipe)
          // is read as a file is, each read waiting for what comes.
          if (GetLastError() != ERROR_NOT_SUPPORTED) return false;
          kind_ = LineKind::file;
          return readhandle(into, sizeof buffer, buffer);
        }
        if (available == 0) return true;
        return readhandle(into, std::min<DWORD>(available, sizeof buffer), buffer);
      }
      case LineKind::file:
        return readhandle(into, sizeof buffer, buffer);
    }
    return false;
  }

  bool readhandle(std::string& into, DWORD size, char* buffer) {
    DWORD got = 0;
    if (!ReadFile(in_, buffer, size, &got, nullptr) || got == 0) return false;
    into.append(buffer, got);
    return true;
  }

  // The keys pressed at the console, as the characters they type; other
  // events (a key let go, a key that types nothing) are passed over.
  bool readkeys(std::string& into) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(in_, &waiting)) return false;
    while (waiting > 0) {
      INPUT_RECORD records[32];
      DWORD got = 0;
      if (!ReadConsoleInputA(in_, records, std::min<DWORD>(waiting, 32), &got) || got == 0) return false;
      waiting -= std::min(waiting, got);
      for (DWORD i = 0; i < got; ++i) {
        const INPUT_RECORD& record = records[i];
        if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
        const char typed = record.Event.KeyEvent.uChar.AsciiChar;
        if (typed != 0) into.append(std::max<WORD>(record.Event.KeyEvent.wRepeatCount, 1), typed);
      }
    }
    return true;
  }

  bool readable() {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    timeval now{0, 0};
    const int ready = select(0, &readable, nullptr, nullptr, &now);
    // An error counts as readable: the read that follows reports it.
    return ready != 0;
  }

  bool writable() {
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(socket_, &writable);
    timeval now{0, 0};
    return select(0, nullptr, &writable, nullptr, &now) == 1;
  }

  // Writes some of the bytes; how many, 0 when the line is gone.
  std::size_t write(const char* bytes, std::size_t size) {
    const int chunk = static_cast<int>(std::min<std::size_t>(size, 1 << 20));
    if (kind_ == LineKind::socket && !writefile_) {
      const int n = ::send(socket_, bytes, chunk, 0);
      if (n > 0) return static_cast<std::size_t>(n);
      // Wine refuses send() on a socket inherited from another process,
      // which it still writes through WriteFile; Windows takes both.
      if (WSAGetLastError() != WSAENOTSOCK) return 0;
      writefile_ = true;
    }
    HANDLE target = kind_ == LineKind::socket ? reinterpret_cast<HANDLE>(socket_) : out_;
    DWORD written = 0;
    if (!WriteFile(target, bytes, static_cast<DWORD>(chunk), &written, nullptr)) return 0;
    return written;
  }

  HANDLE in_;
  HANDLE out_;
  LineKind kind_ = LineKind::file;
  SOCKET socket_ = INVALID_SOCKET;
  bool writefile_ = false;  // the socket is written with WriteFile
  TelnetFilter telnet_;
  DWORD savedinmode_ = 0;
  DWORD savedoutmode_ = 0;
  bool rawin_ = false;
  bool ansiout_ = false;
  bool dead_ = false;       // output can no longer be written
  bool inputgone_ = false;  // input has ended
  std::string output_;
};

}  // namespace

std::unique_ptr<Console> opencallersline(std::optional<int> socket) {
  if (!socket) return std::make_unique<WindowsConsole>();
  return std::make_unique<WindowsConsole>(*socket);
}

}  // namespace grimstay
