#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace grimstay {

// Thrown when the caller's line is gone: end of input, a hang-up, a write to a
// dead line, or SIGHUP/SIGTERM. The visit unwinds to its loop and says farewell.
struct LineDropped {};

// The caller's terminal: bytes out, bytes in. Subclasses supply the transport
// (a POSIX file descriptor, a scripted test double); this class gives every
// transport the same line discipline:
// - output: each "\n" goes out as CR LF;
// - input: Enter is CR or LF, and an LF or NUL right after a CR belongs to that
//   Enter and is dropped;
// - keys read with echo are written back once (Enter as CR LF, other control
//   bytes not echoed); lines are edited with Backspace and Delete.
class Console {
 public:
  virtual ~Console() = default;

  // Writes text, turning every "\n" into CR LF. Output may be buffered until
  // the next wait for input or flush().
  void print(std::string_view text);
  // Writes bytes exactly as given.
  void printraw(std::string_view bytes);

  // True when a byte is waiting; consumes nothing.
  bool kbhit();
  // Sleeps until a byte is waiting or timeout_ms have passed; true when one is.
  bool waitinput(int timeout_ms);
  // Reads one byte, waiting as long as it takes. Enter comes back as '\r'.
  char readkey();
  // Reads one key and echoes it.
  char readkeyecho();
  // Reads one line with echo and editing, up to Enter; keeps at most
  // capacity characters (the rest of the line is read and dropped).
  std::string readline(std::size_t capacity);
  // The same for a line read for the number at its start: its leading blanks
  // and tabs are counted rather than kept, so that however many come before
  // the number they cost no memory and cut nothing; capacity counts the
  // characters kept after them.
  struct BlankedLine {
    std::size_t blanks = 0;  // blanks and tabs before the first other character
    std::string rest;        // the line from there on
  };
  BlankedLine readblankedline(std::size_t capacity);
  // Drops every byte that has already arrived and is still unread.
  void discardpending();
  // Sends buffered output now.
  virtual void flush() = 0;
  // True once the caller's line is known to be gone.
  virtual bool hungup() const { return linedropped_; }
  // True when the visit ends because the door was told to end (SIGTERM)
  // rather than because the caller hung up or his input ended.
  virtual bool terminated() const { return false; }

 protected:
  // Appends bytes to the output.
  virtual void send(std::string_view bytes) = 0;
  // Waits up to timeout_ms (negative: for ever) for input and appends what
  // arrived to `into`. Returns false when the line is gone (end of input,
  // hang-up, signal); true otherwise, also when nothing arrived in time.
  virtual bool receive(std::string& into, int timeout_ms) = 0;

 private:
  // Moves arrived bytes into pending_, applying the Enter rule. Throws
  // LineDropped when the line is gone and nothing is pending.
  bool fill(int timeout_ms);
  void takeinput(std::string_view bytes);
  // Reads keys with echo up to Enter: Backspace and Delete erase what
  // erase() takes back, other control bytes but a tab are dropped, and every
  // other key is echoed when keep(key) keeps it.
  template <typename Keep, typename Erase>
  void editline(Keep keep, Erase erase);

  std::string pending_;
  std::size_t head_ = 0;
  bool lastwascr_ = false;
  bool linedropped_ = false;
};

}  // namespace grimstay
