/*
 * Serves string lookups from a module's resource section, cut to the caller's buffer, and keeps
 * one atomic count that both common-control init calls raise and CommonControlsInitCount reads.
 */
#include "sdk/windows_stand_in.h"

#include <atomic>
#include <cstring>

#include "sdk/resource_section.h"

namespace {
std::atomic<int> commonControlsInits{0};
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
  if (buffer == nullptr || bufferMax < 1) return 0;
  buffer[0] = '\0';
  const char* text = FindResourceString(instance, id);
  if (text == nullptr) return 0;
  const std::size_t length = std::strlen(text);
  const std::size_t room = static_cast<std::size_t>(bufferMax) - 1;
  // A five-character string with bufferMax 4 has room 3: three characters and a NUL are written
  // and 3 is returned.
  const std::size_t copied = length < room ? length : room;
  std::memcpy(buffer, text, copied);
  buffer[copied] = '\0';
  return static_cast<int>(copied);
}

void InitCommonControls() { commonControlsInits.fetch_add(1); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (init == nullptr || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  commonControlsInits.fetch_add(1);
  return TRUE;
}

int CommonControlsInitCount() { return commonControlsInits.load(); }
