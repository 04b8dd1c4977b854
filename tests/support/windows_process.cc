/*
 * Runs a program as a child process with its line on pipes or on a loopback socket. start() sets
 * up the channels, lends the program its ends and closes the test's copies of them. From then on
 * readavailable() polls the channels marked in open_ and appends what it finds to their buffers,
 * and wait() keeps calling it until the program has gone. winsock2.h has to come before windows.h,
 * which may otherwise bring in the older winsock.h with clashing declarations.
 */
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "tests/support/process.h"
#include "tests/support/timing.h"

namespace grimstay {
namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + " failed: error " + std::to_string(GetLastError()));
}

// Handles and sockets fit in 32 bits, so they are kept where descriptors are.
int numberof(HANDLE handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)); }
// Widening with the sign undoes numberof() on 64-bit Windows, where handles are sign-extended
// 32-bit values.
HANDLE handleof(int number) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(number)); }
// Passing through an unsigned type keeps a socket number with its top bit set from being
// sign-extended.
SOCKET socketof(int number) { return static_cast<SOCKET>(static_cast<std::uint32_t>(number)); }

// Neither end is inherited until start() hands the program its end.
void makepipe(HANDLE& read, HANDLE& write) {
  if (!CreatePipe(&read, &write, nullptr, 0)) fail("CreatePipe");
}

HANDLE opennull(DWORD access) {
  HANDLE null = CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  // CreateFileW() reports failure with this value, not with null.
  if (null == INVALID_HANDLE_VALUE) fail("open NUL");
  return null;
}

// A connected pair of loopback TCP sockets, as a BBS holds the caller's
// connection: {the test's end, the program's end}.
std::pair<SOCKET, SOCKET> socketpair() {
  // Winsock is started once, by the first call; the result is kept, so a failed start fails later
  // calls too.
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) fail("WSAStartup");
  auto opensocket = [] {
    // Sockets are inheritable by default. A child that inherited the test's end would keep the
    // connection open after the test hung up.
    SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) fail("socket");
    return s;
  };
  const SOCKET listener = opensocket();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  // The port is left at 0, so the system picks a free one; getsockname() writes it back into
  // address for the connect() below.
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    fail("listen");
  }
  const SOCKET caller = opensocket();
  // The listen queue completes the connection before accept() is called, so one thread can play
  // both sides.
  if (connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) fail("connect");
  const SOCKET door = accept(listener, nullptr, nullptr);
  if (door == INVALID_SOCKET) fail("accept");
  closesocket(listener);
  return {caller, door};
}

// One argument as the C runtime of the program splits its command line:
// quoted, with the backslashes before a quote doubled.
std::string quoted(const std::string& argument) {
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal unless a quote follows them. In a\b the one backslash stays single;
    // one backslash before a quote becomes 1 * 2 + 1 = 3, which the program reads back as a
    // backslash and a literal quote.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const std::string& directory, Line line)
    : Process(argv, directory, Options{.line = line}) {}

Process::Process(const std::vector<std::string>& argv, const std::string& directory, const Options& options) {
  start(&argv, directory, nullptr, options);
}

Process::Process(const std::function<int()>&, const Options&) {
  throw std::logic_error("Windows has no fork(): a program runs only from a path");
}

void Process::start(const std::vector<std::string>* argv, const std::string& directory,
                    const std::function<int()>*, const Options& options) {
  if (options.line == Line::terminal) throw std::logic_error("Windows has no pseudo-terminal");
  if (!options.descriptors.empty()) throw std::logic_error("Windows hands down no numbered descriptors");
  HANDLE programin = nullptr, programout = nullptr, programerr = nullptr;
  std::vector<HANDLE> programs;  // the program's ends, closed here once it runs
  SOCKET programsocket = INVALID_SOCKET;
  if (options.line == Line::pipes) {
    HANDLE inread, inwrite, outread, outwrite;
    makepipe(inread, inwrite);
    makepipe(outread, outwrite);
    input_ = numberof(inwrite);
    // With the reading end closed the program's writes fail, and fds_[kline] stays -1, so
    // lineended() is true from the start.
    if (options.unreadoutput) {
      CloseHandle(outread);
    } else {
      fds_[kline] = numberof(outread);
    }
    programin = inread;
    programout = outwrite;
    programs = {inread, outwrite};
  } else {
    const auto [caller, door] = socketpair();
    HANDLE outread, outwrite;
    makepipe(outread, outwrite);
    // One socket serves both directions; sameinputandline_ keeps the destructor from closing it
    // twice.
    input_ = fds_[kline] = static_cast<int>(caller);
    sameinputandline_ = true;
    lineissocket_ = true;
    fds_[kstdout] = numberof(outread);
    programin = opennull(GENERIC_READ);
    programout = outwrite;
    programs = {programin, outwrite};
    programsocket = door;
    // An inherited handle keeps its value in the child, so this number holds there too.
    if (options.beforestart) options.beforestart(static_cast<int>(door));
  }
  if (options.errors == Errors::collected) {
    HANDLE errread, errwrite;
    makepipe(errread, errwrite);
    fds_[kerrors] = numberof(errread);
    programerr = errwrite;
    programs.push_back(errwrite);
  } else if (options.errors == Errors::discarded) {
    programerr = opennull(GENERIC_WRITE);
    programs.push_back(programerr);
  } else {
    // This handle belongs to the test, so it stays out of programs and is not closed below.
    programerr = GetStdHandle(STD_ERROR_HANDLE);
  }
  // open_ says whether a channel is still worth reading, fds_ whether there is a handle to close.
  // A channel whose output ends loses the first and keeps the second until the destructor.
  for (int c = 0; c < kchannels; ++c) open_[c] = fds_[c] >= 0;

  // Only the program's ends are inheritable, and only while it starts.
  std::vector<HANDLE> inherited = {programin, programout, programerr};
  if (programsocket != INVALID_SOCKET) inherited.push_back(reinterpret_cast<HANDLE>(programsocket));
  for (HANDLE h : inherited) SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  std::string command;
  for (const std::string& a : *argv) command += (command.empty() ? "" : " ") + quoted(a);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = programin;
  startup.hStdOutput = programout;
  startup.hStdError = programerr;
  PROCESS_INFORMATION started{};
  // With no application name given, Windows takes the program from the first quoted part of the
  // command line. TRUE passes on whatever handles are inheritable at this moment, hence the flags
  // set just before and cleared just after.
  const BOOL ok = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                 directory.c_str(), &startup, &started);
  for (HANDLE h : inherited) SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
  // While the test held a copy of a writing end, the pipe would not report its end after the
  // program had gone.
  for (HANDLE h : programs) CloseHandle(h);
  if (programsocket != INVALID_SOCKET) closesocket(programsocket);
  if (!ok) fail("CreateProcess " + command);
  CloseHandle(started.hThread);
  process_ = started.hProcess;
  pid_ = static_cast<pid_t>(started.dwProcessId);
}

Process::~Process() {
  if (process_ != nullptr) {
    // process_ is still set only if wait() has not seen the program end. TerminateProcess()
    // returns before the process is gone, so the wait below is needed to be sure of it.
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, INFINITE);
    CloseHandle(process_);
  }
  if (input_ >= 0 && !sameinputandline_) CloseHandle(handleof(input_));
  for (int c = 0; c < kchannels; ++c) {
    if (fds_[c] < 0) continue;
    if (c == kline && lineissocket_) {
      closesocket(socketof(fds_[c]));
    } else {
      CloseHandle(handleof(fds_[c]));
    }
  }
}

std::string& Process::bufferof(int channel) {
  return channel == kline ? output_ : channel == kerrors ? errors_ : standardoutput_;
}

// Either call may take part of the bytes, so this loops, and it can block while the program does
// not read. After closeinput() it returns true only for an empty string.
bool Process::write(std::string_view bytes) {
  std::size_t done = 0;
  while (input_ >= 0 && done < bytes.size()) {
    const auto size = static_cast<DWORD>(bytes.size() - done);
    DWORD n = 0;
    if (lineissocket_) {
      const int sent = ::send(socketof(input_), bytes.data() + done, static_cast<int>(size), 0);
      if (sent <= 0) return false;
      n = static_cast<DWORD>(sent);
    } else if (!WriteFile(handleof(input_), bytes.data() + done, size, &n, nullptr) || n == 0) {
      return false;
    }
    done += n;
  }
  return done == bytes.size();
}

// Makes passes over the open channels without blocking, taking at most 65536 bytes from each, and
// returns after the first pass that read something or once the time is up. A timeout of 0 still
// gets one pass.
void Process::readavailable(int timeout_ms) {
  const std::int64_t end = nowms() + timeout_ms;
  for (;;) {
    bool read = false;
    for (int c = 0; c < kchannels; ++c) {
      if (!open_[c]) continue;
      char buffer[65536];
      if (c == kline && lineissocket_) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socketof(fds_[c]), &readable);
        timeval now{0, 0};
        // The zero timeout makes this a poll. A socket the other side has closed counts as
        // readable, and recv() then gives 0, which ends the channel.
        if (select(0, &readable, nullptr, nullptr, &now) == 0) continue;
        const int n = recv(socketof(fds_[c]), buffer, sizeof buffer, 0);
        if (n > 0) {
          bufferof(c).append(buffer, static_cast<std::size_t>(n));
          read = true;
        } else {
          open_[c] = false;
        }
        continue;
      }
      DWORD available = 0;
      if (!PeekNamedPipe(handleof(fds_[c]), nullptr, 0, nullptr, &available, nullptr)) {
        open_[c] = false;  // the program's end is closed
        continue;
      }
      // ReadFile() would block on an empty pipe, past the deadline. Asking for no more than is
      // available keeps the read below from waiting.
      if (available == 0) continue;
      DWORD n = 0;
      if (ReadFile(handleof(fds_[c]), buffer, std::min<DWORD>(available, sizeof buffer), &n, nullptr) && n > 0) {
        bufferof(c).append(buffer, n);
        read = true;
      } else {
        open_[c] = false;
      }
    }
    if (read || nowms() >= end) return;
    Sleep(5);
  }
}

void Process::closeinput() {
  if (input_ < 0) return;
  if (lineissocket_) {
    // The caller hangs up: nothing more comes back.
    closesocket(socketof(input_));
    fds_[kline] = -1;
    open_[kline] = false;
  } else {
    // This gives the program end of file; fds_[kline] is a separate pipe and stays open, so its
    // remaining output can still be read.
    CloseHandle(handleof(input_));
  }
  // Makes a second call do nothing and keeps the destructor from closing the handle again.
  input_ = -1;
}

void Process::signal(int) { throw std::logic_error("Windows has no signals"); }

// Checks the process without blocking and reads between checks, because a program stuck writing to
// a full pipe would not end. Once the end has been seen, later calls return the stored status.
int Process::wait(int timeout_ms) {
  if (process_ == nullptr) return exitstatus_;
  const std::int64_t end = nowms() + timeout_ms;
  for (;;) {
    if (WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(process_, &code);
      // The code is an unsigned 32-bit number, so a crash code such as 0xC0000005 comes out
      // negative, here as -1073741819.
      exitstatus_ = static_cast<int>(code);
      CloseHandle(process_);
      process_ = nullptr;
      break;
    }
    // process_ stays set, so the caller may wait again and the destructor still ends the program.
    if (nowms() >= end) return kstillrunning;
    readavailable(20);
  }
  drain();
  return exitstatus_;
}

}  // namespace grimstay
