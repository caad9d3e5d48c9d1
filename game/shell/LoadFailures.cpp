// The reports of data files that could not be loaded, once per file.
#include "game/shell/LoadFailures.h"

#include "platform/win32/Win32Debug.h"

#include <mutex>
#include <set>

namespace {

std::mutex g_kReportedLock;
std::set<std::string>& Reported()
{
    static std::set<std::string> s_kReported;
    return s_kReported;
}

} // namespace

void ReportLoadFailure(const std::string& kFile, const std::string& kWhy)
{
    {
        std::lock_guard<std::mutex> kGuard(g_kReportedLock);
        if (!Reported().insert(kFile).second)
            return;
    }
    OutputDebugStringA(("LOAD ERROR: " + kFile + ": " + kWhy + "\n").c_str());
}

void ForgetLoadFailures()
{
    std::lock_guard<std::mutex> kGuard(g_kReportedLock);
    Reported().clear();
}
