// The process-wide handle table.
#include "platform/win32/Win32Handle.h"

#include "platform/win32/Win32Error.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace {
std::mutex g_kTableLock;
// Handles are numbers that step by 4 and are never reused, so a stale handle cannot
// name a later object.
std::uintptr_t g_uiNextHandle = 0x1000;

std::unordered_map<std::uintptr_t, std::shared_ptr<KartKernelObject>>& Table()
{
    static auto* s_pkTable = new std::unordered_map<std::uintptr_t, std::shared_ptr<KartKernelObject>>();
    return *s_pkTable;
}
} // namespace

DWORD KartInvalidHandleError()
{
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR_INVALID_HANDLE;
}

HANDLE KartRegisterHandle(std::shared_ptr<KartKernelObject> pkObject)
{
    std::lock_guard<std::mutex> kGuard(g_kTableLock);
    const std::uintptr_t uiHandle = g_uiNextHandle;
    g_uiNextHandle += 4;
    Table().emplace(uiHandle, std::move(pkObject));
    return reinterpret_cast<HANDLE>(uiHandle);
}

std::shared_ptr<KartKernelObject> KartLookupHandle(HANDLE hObject)
{
    {
        std::lock_guard<std::mutex> kGuard(g_kTableLock);
        auto kIt = Table().find(reinterpret_cast<std::uintptr_t>(hObject));
        if (kIt != Table().end())
            return kIt->second;
    }
    KartInvalidHandleError();
    return nullptr;
}

BOOL CloseHandle(HANDLE hObject)
{
    std::shared_ptr<KartKernelObject> pkObject;
    {
        std::lock_guard<std::mutex> kGuard(g_kTableLock);
        auto kIt = Table().find(reinterpret_cast<std::uintptr_t>(hObject));
        if (kIt == Table().end()) {
            KartInvalidHandleError();
            return FALSE;
        }
        pkObject = std::move(kIt->second);
        Table().erase(kIt);
    }
    pkObject->OnHandleClosed();
    return TRUE;
}
