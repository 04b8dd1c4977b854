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
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string GameLog::line(std::string_view event) const {
  std::string text = isotime(clock_.seconds()) + " " + std::to_string(processid());
  if (node_ > 0) text += " node=" + std::to_string(node_);
  text += " " + program_;
  if (!alias_.empty()) text += " alias=" + quoted(alias_);
  return text + " " + std::string(event);
}

void GameLog::rotate() {
  auto held = store_.lock(LockMode::exclusive);
  if (!held.ok()) return;  // the next line tries again
  // Another node may have moved it while this one waited for the lock.
  auto size = files_.filesize(store_.pathof(klogfile));
  if (size.ok() && *size >= klogsize) {
    files_.replacefile(store_.pathof(klogfile), store_.pathof(koldlogfile)).ignore();
  }
}

void GameLog::write(std::string_view event) {
  if (!begun_) return;
  const std::string path = store_.pathof(klogfile);
  if (auto size = files_.filesize(path); size.ok() && *size >= klogsize) rotate();
  const FileMode mode = files_.filemode(store_.pathof(kplayersfile)).valueor(FileMode{0644, std::nullopt});
  if (Status written = files_.appendfile(path, line(event) + "\n", mode); !written.ok() && !saidfailure_) {
    saidfailure_ = true;
    errors_ << program_ << ": cannot write the log " << written.message() << "; the game goes on without it\n";
  }
}

}  // namespace grimstay
