// The module loader: LoadLibraryA, GetProcAddress and FreeLibrary. There are no DLLs on
// this system; a platform layer that stands in for one registers itself as a built-in
// module under the DLL's name, and loading that name finds it. Names are matched without
// regard to case. Any other name fails with ERROR_MOD_NOT_FOUND.
#pragma once

#include "platform/win32/Win32Types.h"

using FARPROC = void (*)();

#define ERROR_MOD_NOT_FOUND 126u
#define ERROR_PROC_NOT_FOUND 127u

// Resolves an entry point of a built-in module by name; null when it has none.
using KartModuleLookup = FARPROC (*)(const char* pcEntry);

// Registers (or replaces) the built-in module of that name.
void KartRegisterBuiltInModule(const char* pcName, KartModuleLookup pfnLookup);
// Forgets a built-in module (tests use it to play a machine without the module).
void KartUnregisterBuiltInModule(const char* pcName);

// A module handle (counted: each load needs one FreeLibrary), or null.
HMODULE LoadLibraryA(LPCSTR lpLibFileName);
// The entry point, or null with ERROR_PROC_NOT_FOUND (ERROR_INVALID_HANDLE for a handle
// that is not loaded).
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);
