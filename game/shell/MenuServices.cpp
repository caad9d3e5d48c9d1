// The installed menu services and the queue of file trouble the menus tell the player about.
#include "game/shell/MenuServices.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace {

IMenuServices* g_pkMenuServices = nullptr;

std::mutex g_kTroubleLock;
std::deque<FileTroubleNote> g_kTrouble;

} // namespace

void SetMenuServices(IMenuServices* pkServices)
{
    g_pkMenuServices = pkServices;
}

IMenuServices* GetMenuServices()
{
    return g_pkMenuServices;
}

void ReportFileTrouble(FileTrouble eKind, const std::string& kFile, const std::string& kKeptAs)
{
    std::lock_guard<std::mutex> kGuard(g_kTroubleLock);
    const bool bQueued = std::any_of(g_kTrouble.begin(), g_kTrouble.end(), [&](const FileTroubleNote& k) {
        return k.eKind == eKind && k.kFile == kFile && k.kKeptAs == kKeptAs;
    });
    if (!bQueued)
        g_kTrouble.push_back({eKind, kFile, kKeptAs});
}

bool TakeFileTrouble(FileTroubleNote& rkNote)
{
    std::lock_guard<std::mutex> kGuard(g_kTroubleLock);
    if (g_kTrouble.empty())
        return false;
    rkNote = std::move(g_kTrouble.front());
    g_kTrouble.pop_front();
    return true;
}

bool HasFileTrouble()
{
    std::lock_guard<std::mutex> kGuard(g_kTroubleLock);
    return !g_kTrouble.empty();
}

void ClearFileTrouble()
{
    std::lock_guard<std::mutex> kGuard(g_kTroubleLock);
    g_kTrouble.clear();
}
