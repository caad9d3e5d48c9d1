// Built-in modules standing in for DLLs, with load counts.
#include "platform/win32/Win32Module.h"

#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32Handle.h"

#include <cctype>
#include <map>
#include <mutex>
#include <string>

namespace {

struct Module {
    KartModuleLookup pfnLookup = nullptr;
    int iLoads = 0;
    std::uintptr_t uiId = 0;
};

struct Modules {
    std::mutex kLock;
    std::map<std::string, Module> kByName;  // lower-case name
    std::uintptr_t uiNextId = 0x4000;
};

Modules& M() {
    static Modules s_kModules;
    return s_kModules;
}

std::string Lower(const char* pcText) {
    std::string kOut = pcText ? pcText : "";
    for (char& c : kOut)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return kOut;
}

Module* FindLocked(HMODULE hModule) {
    auto uiId = reinterpret_cast<std::uintptr_t>(hModule);
    for (auto& [kName, kModule] : M().kByName) {
        if (kModule.uiId == uiId && kModule.iLoads > 0)
            return &kModule;
    }
    return nullptr;
}

}  // namespace

void KartRegisterBuiltInModule(const char* pcName, KartModuleLookup pfnLookup) {
    std::lock_guard<std::mutex> kGuard(M().kLock);
    Module& kModule = M().kByName[Lower(pcName)];
    kModule.pfnLookup = pfnLookup;
    if (kModule.uiId == 0)
        kModule.uiId = M().uiNextId++;
}

void KartUnregisterBuiltInModule(const char* pcName) {
    std::lock_guard<std::mutex> kGuard(M().kLock);
    M().kByName.erase(Lower(pcName));
}

HMODULE LoadLibraryA(LPCSTR lpLibFileName) {
    std::lock_guard<std::mutex> kGuard(M().kLock);
    auto it = M().kByName.find(Lower(lpLibFileName));
    if (it == M().kByName.end() || !it->second.pfnLookup) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ++it->second.iLoads;
    return reinterpret_cast<HMODULE>(it->second.uiId);
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    KartModuleLookup pfnLookup = nullptr;
    {
        std::lock_guard<std::mutex> kGuard(M().kLock);
        Module* pkModule = FindLocked(hModule);
        if (!pkModule) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        pfnLookup = pkModule->pfnLookup;
    }
    FARPROC pfnEntry = lpProcName ? pfnLookup(lpProcName) : nullptr;
    if (!pfnEntry)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return pfnEntry;
}

BOOL FreeLibrary(HMODULE hLibModule) {
    std::lock_guard<std::mutex> kGuard(M().kLock);
    Module* pkModule = FindLocked(hLibModule);
    if (!pkModule) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    --pkModule->iLoads;
    return TRUE;
}
