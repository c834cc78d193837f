#pragma once
// The few Windows types and calls a host plug-in module expects, on a POSIX system.

#include <cstdint>

typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef unsigned int UINT;
typedef std::uint32_t DWORD;
typedef unsigned long ULONG;
typedef unsigned short USHORT;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef long LONG;
typedef void* LPVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t INT_PTR;
typedef std::intptr_t LRESULT;

#define LOWORD(x) (static_cast<WORD>(static_cast<std::uintptr_t>(x) & 0xffffu))
#define HIWORD(x) (static_cast<WORD>((static_cast<std::uintptr_t>(x) >> 16) & 0xffffu))
#define MAKEWPARAM(lo, hi) \
  (static_cast<WPARAM>((static_cast<std::uint32_t>(lo) & 0xffffu) | ((static_cast<std::uint32_t>(hi) & 0xffffu) << 16)))

#define WINAPI
#define CALLBACK

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

// A module instance is a pointer to the host's record of a loaded module (see resource_section.h).
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;

// A stand-in window; the panel model defines it.
struct HWND__;
typedef HWND__* HWND;

// What a plug-in module exports by plain name.
#define HOST_EXPORT extern "C" __attribute__((visibility("default")))

// Copies the string `id` of the module's string table into buffer: at most bufferMax-1 characters and a NUL.
// Returns the number of characters copied; 0 for a null instance, a module without resources, a missing ID,
// a null buffer or a bufferMax below 1 (when bufferMax is 1 the buffer receives just the NUL).
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);

// The panel model defines this: the child window of `dialog` with control ID `id`, or nullptr.
HWND GetDlgItem(HWND dialog, int id);

struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
#define ICC_WIN95_CLASSES 0x000000ffu
#define ICC_STANDARD_CLASSES 0x00004000u

// Nothing to register headless; the calls are counted so tests can see a module made them.
void InitCommonControls();
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
int CommonControlsInitCount();
