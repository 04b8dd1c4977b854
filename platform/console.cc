/*
 * Turns a transport's raw bytes into keys and edited lines. Input runs from receive() through
 * takeinput() into pending_, from which readkey() hands out the byte at head_; both line readers
 * build on it through editline(). Calls that may sleep flush first, so that a prompt is on its way
 * before the wait.
 */
#include "platform/console.h"

namespace grimstay {

void Console::print(std::string_view text) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      send(text.substr(start, i - start));
      send("\r\n");
      start = i + 1;
    }
  }
  send(text.substr(start));
}

void Console::printraw(std::string_view bytes) { send(bytes); }

void Console::takeinput(std::string_view bytes) {
  for (char c : bytes) {
    // The flag outlives the call, so a CR and LF arriving separately still make one Enter. CR LF
    // LF makes two: the first LF is dropped and clears the flag, the second becomes a CR.
    if (lastwascr_ && (c == '\n' || c == '\0')) {
      lastwascr_ = false;
      continue;
    }
    lastwascr_ = c == '\r';
    pending_.push_back(c == '\n' ? '\r' : c);
  }
}

bool Console::fill(int timeout_ms) {
  // Only called once everything pending has been read.
  pending_.clear();
  head_ = 0;
  std::string arrived;
  bool alive = receive(arrived, timeout_ms);
  takeinput(arrived);
  // Bytes that arrive together with the end of the line are still delivered; the throw comes only
  // when there are none.
  if (head_ < pending_.size()) return true;
  if (!alive) {
    linedropped_ = true;
    throw LineDropped{};
  }
  return false;
}

bool Console::kbhit() {
  if (head_ < pending_.size()) return true;
  return fill(0);
}

bool Console::waitinput(int timeout_ms) {
  if (head_ < pending_.size()) return true;
  flush();
  return fill(timeout_ms);
}

char Console::readkey() {
  // Loops because fill() can return empty-handed, for instance when all that came was the LF of an
  // earlier CR.
  while (head_ >= pending_.size()) {
    flush();
    fill(-1);
  }
  return pending_[head_++];
}

char Console::readkeyecho() {
  char key = readkey();
  // The cast keeps bytes from 128 up echoed where char is signed.
  if (key == '\r') {
    send("\r\n");
  } else if (static_cast<unsigned char>(key) >= 32 && key != 127) {
    send(std::string_view(&key, 1));
  }
  return key;
}

template <typename Keep, typename Erase>
void Console::editline(Keep keep, Erase erase) {
  for (;;) {
    char key = readkey();
    if (key == '\r') {
      send("\r\n");
      return;
    }
    if (key == 8 || key == 127) {
      if (erase()) send("\b \b");
      continue;
    }
    if (static_cast<unsigned char>(key) < 32 && key != '\t') continue;
    // A key refused at capacity is not echoed either, so the screen shows just what is kept.
    if (keep(key)) send(std::string_view(&key, 1));
  }
}

std::string Console::readline(std::size_t capacity) {
  std::string line;
  editline(
      [&](char key) {
        if (line.size() >= capacity) return false;
        line.push_back(key);
        return true;
      },
      [&] {
        if (line.empty()) return false;
        line.pop_back();
        return true;
      });
  return line;
}

Console::BlankedLine Console::readblankedline(std::size_t capacity) {
  BlankedLine line;
  editline(
      [&](char key) {
        if (line.rest.empty() && (key == ' ' || key == '\t')) {
          ++line.blanks;
          return true;
        }
        if (line.rest.size() >= capacity) return false;
        line.rest.push_back(key);
        return true;
      },
      [&] {
        // Erases in reverse order of typing: after two blanks and a 5, the first Backspace empties
        // rest and the second lowers blanks to 1.
        if (!line.rest.empty()) {
          line.rest.pop_back();
        } else if (line.blanks > 0) {
          --line.blanks;
        } else {
          return false;
        }
        return true;
      });
  return line;
}

void Console::discardpending() {
  // The dropped bytes still pass the Enter rule, so that the LF of a dropped
  // CR that arrives later is dropped too.
  std::string arrived;
  while (receive(arrived, 0) && !arrived.empty()) {
    takeinput(arrived);
    arrived.clear();
  }
  pending_.clear();
  head_ = 0;
}

}  // namespace grimstay
