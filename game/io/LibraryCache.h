// LibraryCache: modules loaded by name on first use and kept until process exit.
#pragma once

#include "platform/win32/windows.h"

#include <map>
#include <mutex>
#include <string>

class LibraryCache {
public:
    // The entry point, or null when the library cannot be loaded or lacks it. A library
    // that failed to load is tried again on the next call.
    static FARPROC GetProcedure(const char* pcLibrary, const char* pcEntry);
    // Frees every cached library (process exit, and tests).
    static void FreeAll();

private:
    static std::mutex& Lock();
    static std::map<std::string, HMODULE>& Modules();
};
