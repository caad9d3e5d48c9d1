// The runtime's random generator, case-insensitive compares, access test and path
// splitting/merging.
#include "platform/win32/Crt.h"

#include "platform/win32/Win32File.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {
std::atomic<std::uint32_t> g_uiRandState{1};

int LowerByte(char cChar)
{
    const unsigned char ucChar = static_cast<unsigned char>(cChar);
    return (ucChar >= 'A' && ucChar <= 'Z') ? ucChar - 'A' + 'a' : ucChar;
}
} // namespace

void CrtSrand(unsigned int uiSeed)
{
    g_uiRandState.store(static_cast<std::uint32_t>(uiSeed), std::memory_order_relaxed);
}

int CrtRand()
{
    // Compare-and-swap keeps concurrent callers from getting the same value.
    std::uint32_t uiOld = g_uiRandState.load(std::memory_order_relaxed);
    std::uint32_t uiNew = 0;
    do {
        uiNew = uiOld * 214013u + 2531011u;
    } while (!g_uiRandState.compare_exchange_weak(uiOld, uiNew, std::memory_order_relaxed));
    return static_cast<int>((uiNew >> 16) & 0x7FFFu);
}

int _stricmp(const char* pcA, const char* pcB)
{
    return _strnicmp(pcA, pcB, static_cast<std::size_t>(-1));
}

int _strnicmp(const char* pcA, const char* pcB, std::size_t uiCount)
{
    if (!pcA || !pcB)
        return pcA == pcB ? 0 : (pcA ? 1 : -1);
    for (std::size_t i = 0; i < uiCount; ++i) {
        const int iA = LowerByte(pcA[i]);
        const int iB = LowerByte(pcB[i]);
        if (iA != iB || iA == 0)
            return iA - iB;
    }
    return 0;
}

int _access(const char* pcPath, int iMode)
{
    if (!pcPath || (iMode & ~6) != 0) {
        errno = EINVAL;
        return -1;
    }
    const std::string kPath = KartResolvePath(pcPath);
    if (kPath.empty()) {
        errno = ENOENT;
        return -1;
    }
    return ::access(kPath.c_str(), iMode) == 0 ? 0 : -1;
}

KartSplitPath _splitpath(const char* pcPath)
{
    KartSplitPath kParts;
    std::string kPath = pcPath ? pcPath : "";
    if (kPath.size() >= 2 && kPath[1] == ':') {
        kParts.kDrive = kPath.substr(0, 2);
        kPath.erase(0, 2);
    }
    const std::size_t uiSlash = kPath.find_last_of("/\\");
    if (uiSlash != std::string::npos) {
        kParts.kDir = kPath.substr(0, uiSlash + 1);
        kPath.erase(0, uiSlash + 1);
    }
    const std::size_t uiDot = kPath.rfind('.');
    if (uiDot != std::string::npos) {
        kParts.kExt = kPath.substr(uiDot);
        kPath.erase(uiDot);
    }
    kParts.kFname = kPath;
    return kParts;
}

std::string _makepath(const char* pcDrive, const char* pcDir, const char* pcFname, const char* pcExt)
{
    std::string kPath;
    if (pcDrive && pcDrive[0]) {
        kPath += pcDrive[0];
        kPath += ':';
    }
    if (pcDir && pcDir[0]) {
        kPath += pcDir;
        const char cLast = kPath.back();
        if (cLast != '/' && cLast != '\\')
            kPath += '/';
    }
    if (pcFname)
        kPath += pcFname;
    if (pcExt && pcExt[0]) {
        if (pcExt[0] != '.')
            kPath += '.';
        kPath += pcExt;
    }
    return kPath;
}
