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
typedef std::int32_t LONG;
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

// Window, dialog and control styles, by their Windows names and values. The resource compiler reads style names
// in scripts from this same list.
#define HOST_WINDOW_STYLE_LIST(X)           \
  X(WS_OVERLAPPED, 0x00000000UL)            \
  X(WS_POPUP, 0x80000000UL)                 \
  X(WS_CHILD, 0x40000000UL)                 \
  X(WS_MINIMIZE, 0x20000000UL)              \
  X(WS_VISIBLE, 0x10000000UL)               \
  X(WS_DISABLED, 0x08000000UL)              \
  X(WS_CLIPSIBLINGS, 0x04000000UL)          \
  X(WS_CLIPCHILDREN, 0x02000000UL)          \
  X(WS_MAXIMIZE, 0x01000000UL)              \
  X(WS_CAPTION, 0x00C00000UL)               \
  X(WS_BORDER, 0x00800000UL)                \
  X(WS_DLGFRAME, 0x00400000UL)              \
  X(WS_VSCROLL, 0x00200000UL)               \
  X(WS_HSCROLL, 0x00100000UL)               \
  X(WS_SYSMENU, 0x00080000UL)               \
  X(WS_THICKFRAME, 0x00040000UL)            \
  X(WS_GROUP, 0x00020000UL)                 \
  X(WS_TABSTOP, 0x00010000UL)               \
  X(DS_ABSALIGN, 0x0001UL)                  \
  X(DS_SYSMODAL, 0x0002UL)                  \
  X(DS_3DLOOK, 0x0004UL)                    \
  X(DS_FIXEDSYS, 0x0008UL)                  \
  X(DS_NOFAILCREATE, 0x0010UL)              \
  X(DS_LOCALEDIT, 0x0020UL)                 \
  X(DS_SETFONT, 0x0040UL)                   \
  X(DS_MODALFRAME, 0x0080UL)                \
  X(DS_NOIDLEMSG, 0x0100UL)                 \
  X(DS_SETFOREGROUND, 0x0200UL)             \
  X(DS_CONTROL, 0x0400UL)                   \
  X(DS_CENTER, 0x0800UL)                    \
  X(DS_CENTERMOUSE, 0x1000UL)               \
  X(DS_CONTEXTHELP, 0x2000UL)               \
  X(SS_LEFT, 0x0000UL)                      \
  X(SS_CENTER, 0x0001UL)                    \
  X(SS_RIGHT, 0x0002UL)                     \
  X(SS_NOPREFIX, 0x0080UL)                  \
  X(SS_NOTIFY, 0x0100UL)                    \
  X(SS_CENTERIMAGE, 0x0200UL)               \
  X(SS_SUNKEN, 0x1000UL)                    \
  X(BS_PUSHBUTTON, 0x0000UL)                \
  X(BS_DEFPUSHBUTTON, 0x0001UL)             \
  X(BS_CHECKBOX, 0x0002UL)                  \
  X(BS_AUTOCHECKBOX, 0x0003UL)              \
  X(BS_RADIOBUTTON, 0x0004UL)               \
  X(BS_3STATE, 0x0005UL)                    \
  X(BS_AUTO3STATE, 0x0006UL)                \
  X(BS_GROUPBOX, 0x0007UL)                  \
  X(BS_AUTORADIOBUTTON, 0x0009UL)           \
  X(BS_TYPEMASK, 0x000FUL)                  \
  X(BS_LEFTTEXT, 0x0020UL)                  \
  X(BS_RIGHTBUTTON, 0x0020UL)               \
  X(BS_FLAT, 0x8000UL)                      \
  X(CBS_SIMPLE, 0x0001UL)                   \
  X(CBS_DROPDOWN, 0x0002UL)                 \
  X(CBS_DROPDOWNLIST, 0x0003UL)             \
  X(CBS_OWNERDRAWFIXED, 0x0010UL)           \
  X(CBS_AUTOHSCROLL, 0x0040UL)              \
  X(CBS_SORT, 0x0100UL)                     \
  X(CBS_HASSTRINGS, 0x0200UL)               \
  X(CBS_NOINTEGRALHEIGHT, 0x0400UL)         \
  X(CBS_DISABLENOSCROLL, 0x0800UL)          \
  X(ES_LEFT, 0x0000UL)                      \
  X(ES_CENTER, 0x0001UL)                    \
  X(ES_RIGHT, 0x0002UL)                     \
  X(ES_MULTILINE, 0x0004UL)                 \
  X(ES_AUTOVSCROLL, 0x0040UL)               \
  X(ES_AUTOHSCROLL, 0x0080UL)               \
  X(ES_READONLY, 0x0800UL)                  \
  X(ES_NUMBER, 0x2000UL)

#define HOST_DECLARE_WINDOW_STYLE(name, value) inline constexpr unsigned long name = value;
HOST_WINDOW_STYLE_LIST(HOST_DECLARE_WINDOW_STYLE)
#undef HOST_DECLARE_WINDOW_STYLE

// Nothing to register headless; the calls are counted so tests can see a module made them.
void InitCommonControls();
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
int CommonControlsInitCount();
