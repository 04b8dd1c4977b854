/*
 * Builds log lines, appends them to the game log, moves a full log aside and steers the operator's
 * messages. GameLog's write and take both go through append, which checks the size first and may
 * call rotate. OperatorOut gathers text into whole lines and offers those with the program's
 * prefix to GameLog::take, falling back to the error file.
 */
#include "common/log.h"

#include <cstdio>

#include "common/filenames.h"

namespace grimstay {

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 32 || byte >= 127) {
      // Five bytes hold a backslash, x, two hex digits and the NUL: byte 10 becomes \x0a.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string logline(std::int64_t seconds, int node, std::string_view program, std::string_view alias,
                    std::string_view event) {
  std::string text = isotime(seconds) + " " + std::to_string(processid());
  if (node > 0) text += " node=" + std::to_string(node);
  text += " ";
  text += program;
  if (!alias.empty()) text += " alias=" + quoted(alias);
  text += " ";
  text += event;
  return text;
}

std::string GameLog::line(std::string_view event) const {
  return logline(clock_.seconds(), node_, program_, alias_, event);
}

void GameLog::rotate() {
  auto held = store_.lock(LockMode::exclusive);
  if (!held.ok()) return;  // the next line tries again
  // Another node may have moved it while this one waited for the lock.
  auto size = files_.filesize(store_.pathof(klogfile));
  // Only a log still at 1048576 bytes or more is moved; moving a fresh one would replace the old
  // log with a nearly empty file.
  if (!size.ok() || *size < klogsize) return;
  if (Status moved = files_.replacefile(store_.pathof(klogfile), store_.pathof(koldlogfile)); !moved.ok()) {
    // Set before the message, which may itself come back here as a log line.
    rotationfailed_ = true;
    errors_ << program_ << ": cannot move the log to " << koldlogfile << ": " << moved.message()
            << "; the log goes on in " << store_.pathof(klogfile) << "\n";
  }
}

Status GameLog::append(std::string_view event) {
  const std::string path = store_.pathof(klogfile);
  if (!rotationfailed_) {
    if (auto size = files_.filesize(path); size.ok() && *size >= klogsize) rotate();
  }
  // The log takes the mode of players.gs, or 0644 where that cannot be read.
  const FileMode mode = files_.filemode(store_.pathof(kplayersfile)).value_or(FileMode{0644, std::nullopt});
  Status written = files_.appendfile(path, line(event) + "\n", mode);
  // Remembered only on success, so take still tries an event that write failed to append.
  if (written.ok()) lastevent_ = event;
  return written;
}

void GameLog::write(std::string_view event) {
  if (!begun_) return;
  if (Status written = append(event); !written.ok() && !saidfailure_) {
    saidfailure_ = true;
    errors_ << program_ << ": cannot write the log " << written.message() << "; the game goes on without it\n";
  }
}

bool GameLog::take(std::string_view event) {
  if (!begun_) return false;
  if (event == lastevent_) return true;
  return append(event).ok();
}

void OperatorOut::write(std::string_view text) {
  if (!callersline_) {
    standarderror_.write(text);
    return;
  }
  // Text may come in pieces: "a" and then "b\n" make the one line "ab\n"; an unended rest waits
  // here.
  pending_.append(text);
  for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
    const std::string line = pending_.substr(0, end + 1);
    // Taken out first: putting the line into the log may bring another.
    pending_.erase(0, end + 1);
    putline(line);
  }
}

void OperatorOut::putline(const std::string& line) {
  const std::string prefix = program_ + ": ";
  if (!line.starts_with(prefix)) {
    standarderror_.write(line);
    return;
  }
  std::string_view message(line);
  message.remove_prefix(prefix.size());
  // write passes each line with its newline, which is the character dropped here.
  message.remove_suffix(1);
  const std::string event = "problem " + quoted(message);
  if (log_ != nullptr && log_->take(event)) return;
  // Nowhere left to say that this failed either.
  files_.appendfile(errfile_, logline(clock_.seconds(), node_, program_, "", event) + "\n", files_.newfilemode())
      .ignore();
}

}  // namespace grimstay
