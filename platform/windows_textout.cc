/*
 * Writes text through a descriptor's Windows handle, going on after partial writes; a failed or
 * zero-byte write sets failed_ and drops the rest.
 */
#include <io.h>
#include <windows.h>

#include "platform/textout.h"

namespace grimstay {

void DescriptorOut::write(std::string_view text) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  while (!text.empty()) {
    DWORD written = 0;
    if (handle == INVALID_HANDLE_VALUE ||
        !WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) || written == 0) {
      failed_ = true;
      return;
    }
    text.remove_prefix(written);
  }
}

}  // namespace grimstay
