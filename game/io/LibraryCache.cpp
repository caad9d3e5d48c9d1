// LibraryCache: LoadLibraryA once per library name, GetProcAddress on every call.
#include "game/io/LibraryCache.h"

#include <cstdlib>

std::mutex& LibraryCache::Lock() {
    static std::mutex s_kLock;
    return s_kLock;
}

std::map<std::string, HMODULE>& LibraryCache::Modules() {
    static std::map<std::string, HMODULE> s_kModules;
    return s_kModules;
}

FARPROC LibraryCache::GetProcedure(const char* pcLibrary, const char* pcEntry) {
    if (!pcLibrary || !pcEntry)
        return nullptr;
    std::lock_guard<std::mutex> kGuard(Lock());
    auto& kModules = Modules();
    auto it = kModules.find(pcLibrary);
    if (it == kModules.end()) {
        HMODULE hModule = LoadLibraryA(pcLibrary);
        if (!hModule)
            return nullptr;
        if (kModules.empty())
            std::atexit(FreeAll);
        it = kModules.emplace(pcLibrary, hModule).first;
    }
    return GetProcAddress(it->second, pcEntry);
}

void LibraryCache::FreeAll() {
    std::lock_guard<std::mutex> kGuard(Lock());
    for (auto& [kName, hModule] : Modules())
        FreeLibrary(hModule);
    Modules().clear();
}
