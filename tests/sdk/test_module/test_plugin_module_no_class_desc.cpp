// A module that forgets one of the exports the host needs.
#include "sdk/windows_stand_in.h"

HOST_EXPORT const char* LibDescription() { return "incomplete"; }
HOST_EXPORT int LibNumberClasses() { return 0; }
HOST_EXPORT ULONG LibVersion() { return 1; }
HOST_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
