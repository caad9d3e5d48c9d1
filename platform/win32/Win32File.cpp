// The path resolver, fopen through it (with the text-mode read translation), and the
// file, folder and directory-search calls.
#include "platform/win32/Win32File.h"

#include "platform/win32/Win32Error.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace {

char AsciiLower(char cChar)
{
    return (cChar >= 'A' && cChar <= 'Z') ? static_cast<char>(cChar - 'A' + 'a') : cChar;
}

bool EqualNoCase(const std::string& kA, const char* pcB)
{
    std::size_t i = 0;
    for (; i < kA.size() && pcB[i]; ++i) {
        if (AsciiLower(kA[i]) != AsciiLower(pcB[i]))
            return false;
    }
    return i == kA.size() && pcB[i] == 0;
}

int CompareNoCase(const std::string& kA, const std::string& kB)
{
    const std::size_t uiCount = std::min(kA.size(), kB.size());
    for (std::size_t i = 0; i < uiCount; ++i) {
        const unsigned char ucA = static_cast<unsigned char>(AsciiLower(kA[i]));
        const unsigned char ucB = static_cast<unsigned char>(AsciiLower(kB[i]));
        if (ucA != ucB)
            return ucA < ucB ? -1 : 1;
    }
    return kA.size() == kB.size() ? 0 : (kA.size() < kB.size() ? -1 : 1);
}

bool Exists(const std::string& kPath)
{
    struct stat kInfo {};
    return ::lstat(kPath.c_str(), &kInfo) == 0;
}

// Backslashes to slashes; a leading drive letter and colon dropped.
std::string Normalise(const char* pcPath)
{
    std::string kPath = pcPath ? pcPath : "";
    std::replace(kPath.begin(), kPath.end(), '\\', '/');
    if (kPath.size() >= 2 && kPath[1] == ':' &&
        ((kPath[0] >= 'a' && kPath[0] <= 'z') || (kPath[0] >= 'A' && kPath[0] <= 'Z')))
        kPath.erase(0, 2);
    return kPath;
}

std::string Join(const std::string& kFolder, const std::string& kName)
{
    if (kFolder.empty())
        return kName;
    if (kFolder.back() == '/')
        return kFolder + kName;
    return kFolder + "/" + kName;
}

// The entry of the folder whose name equals kName without regard to case; the first in
// byte order when several do. Empty when none.
std::string FindEntryNoCase(const std::string& kFolder, const std::string& kName)
{
    DIR* pkDir = ::opendir(kFolder.empty() ? "." : kFolder.c_str());
    if (!pkDir)
        return {};
    std::string kBest;
    while (const dirent* pkEntry = ::readdir(pkDir)) {
        if (EqualNoCase(kName, pkEntry->d_name) && (kBest.empty() || kBest.compare(pkEntry->d_name) > 0))
            kBest = pkEntry->d_name;
    }
    ::closedir(pkDir);
    return kBest;
}

// Resolves a normalised path component by component. bFound tells whether every
// component was matched.
std::string ResolveNormalised(const std::string& kPath, bool& bFound)
{
    bFound = true;
    if (kPath.empty() || Exists(kPath))
        return kPath;

    std::string kResult = kPath[0] == '/' ? "/" : "";
    std::size_t uiStart = 0;
    while (uiStart <= kPath.size()) {
        std::size_t uiEnd = kPath.find('/', uiStart);
        if (uiEnd == std::string::npos)
            uiEnd = kPath.size();
        const std::string kName = kPath.substr(uiStart, uiEnd - uiStart);
        const bool bLast = uiEnd == kPath.size();
        if (!kName.empty()) {
            const std::string kExact = Join(kResult, kName);
            if (kName == "." || kName == ".." || Exists(kExact)) {
                kResult = kExact;
            } else {
                const std::string kMatch = FindEntryNoCase(kResult, kName);
                if (kMatch.empty()) {
                    // No such entry: the rest stays as given.
                    bFound = false;
                    return Join(kResult, kPath.substr(uiStart));
                }
                kResult = Join(kResult, kMatch);
            }
        }
        if (bLast)
            break;
        uiStart = uiEnd + 1;
    }
    if (kPath.back() == '/' && (kResult.empty() || kResult.back() != '/'))
        kResult += '/';
    return kResult;
}

// A read-only stream over text whose CR LF pairs became LF.
struct TextCookie {
    std::string kText;
    std::size_t uiPosition = 0;
};

ssize_t TextRead(void* pvCookie, char* pcBuffer, size_t uiSize)
{
    auto* pkCookie = static_cast<TextCookie*>(pvCookie);
    const std::size_t uiLeft = pkCookie->kText.size() - pkCookie->uiPosition;
    const std::size_t uiCount = std::min(uiLeft, uiSize);
    std::memcpy(pcBuffer, pkCookie->kText.data() + pkCookie->uiPosition, uiCount);
    pkCookie->uiPosition += uiCount;
    return static_cast<ssize_t>(uiCount);
}

ssize_t TextWrite(void*, const char*, size_t)
{
    errno = EBADF;
    return -1;
}

int TextSeek(void* pvCookie, off64_t* plOffset, int iWhence)
{
    auto* pkCookie = static_cast<TextCookie*>(pvCookie);
    off64_t lBase = 0;
    if (iWhence == SEEK_CUR)
        lBase = static_cast<off64_t>(pkCookie->uiPosition);
    else if (iWhence == SEEK_END)
        lBase = static_cast<off64_t>(pkCookie->kText.size());
    const off64_t lTarget = lBase + *plOffset;
    if (lTarget < 0) {
        errno = EINVAL;
        return -1;
    }
    // As with a file, a position past the end reads nothing.
    pkCookie->uiPosition = std::min(static_cast<std::size_t>(lTarget), pkCookie->kText.size());
    *plOffset = lTarget;
    return 0;
}

int TextClose(void* pvCookie)
{
    delete static_cast<TextCookie*>(pvCookie);
    return 0;
}

std::FILE* OpenTextForReading(const std::string& kPath)
{
    std::FILE* pkRaw = std::fopen(kPath.c_str(), "rbe");
    if (!pkRaw)
        return nullptr;
    auto pkCookie = std::make_unique<TextCookie>();
    char acChunk[8192];
    std::size_t uiRead = 0;
    while ((uiRead = std::fread(acChunk, 1, sizeof(acChunk), pkRaw)) > 0)
        pkCookie->kText.append(acChunk, uiRead);
    const bool bFailed = std::ferror(pkRaw) != 0;
    std::fclose(pkRaw);
    if (bFailed) {
        errno = EIO;
        return nullptr;
    }
    std::string& kText = pkCookie->kText;
    std::size_t uiOut = 0;
    for (std::size_t i = 0; i < kText.size(); ++i) {
        if (kText[i] == '\r' && i + 1 < kText.size() && kText[i + 1] == '\n')
            continue;
        kText[uiOut++] = kText[i];
    }
    kText.resize(uiOut);
    cookie_io_functions_t kFunctions{TextRead, TextWrite, TextSeek, TextClose};
    std::FILE* pkFile = ::fopencookie(pkCookie.get(), "r", kFunctions);
    if (pkFile)
        pkCookie.release();
    return pkFile;
}

FILETIME FileTimeOf(const timespec& kTime)
{
    // 100-nanosecond steps since 1601-01-01.
    constexpr ULONGLONG kEpochDifference = 116444736000000000ull;
    const ULONGLONG ulSteps = kEpochDifference + static_cast<ULONGLONG>(kTime.tv_sec) * 10000000ull +
                              static_cast<ULONGLONG>(kTime.tv_nsec) / 100u;
    return FILETIME{static_cast<DWORD>(ulSteps & 0xFFFFFFFFu), static_cast<DWORD>(ulSteps >> 32)};
}

DWORD AttributesOf(const std::string& kPath, const struct stat& kInfo)
{
    DWORD uiAttributes = S_ISDIR(kInfo.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!S_ISDIR(kInfo.st_mode) && ::access(kPath.c_str(), W_OK) != 0)
        uiAttributes |= FILE_ATTRIBUTE_READONLY;
    return uiAttributes;
}

class FindObject : public KartKernelObject {
public:
    std::vector<WIN32_FIND_DATAA> kEntries;
    std::size_t uiNext = 0;
};

} // namespace

std::string KartResolvePath(const char* pcPath)
{
    bool bFound = false;
    return ResolveNormalised(Normalise(pcPath), bFound);
}

std::string KartResolvePathForCreate(const char* pcPath)
{
    const std::string kPath = Normalise(pcPath);
    bool bFound = false;
    std::string kResolved = ResolveNormalised(kPath, bFound);
    if (bFound)
        return kResolved;
    std::string kTrimmed = kPath;
    const bool bTrailingSlash = !kTrimmed.empty() && kTrimmed.back() == '/';
    while (kTrimmed.size() > 1 && kTrimmed.back() == '/')
        kTrimmed.pop_back();
    const std::size_t uiSlash = kTrimmed.rfind('/');
    if (uiSlash == std::string::npos)
        return kPath;
    const std::string kParent = kTrimmed.substr(0, uiSlash + 1);
    std::string kResult = ResolveNormalised(kParent, bFound);
    kResult = Join(kResult, kTrimmed.substr(uiSlash + 1));
    if (bTrailingSlash)
        kResult += '/';
    return kResult;
}

std::FILE* KartFopen(const char* pcPath, const char* pcMode)
{
    if (!pcPath || !pcMode || !pcMode[0]) {
        errno = EINVAL;
        return nullptr;
    }
    const bool bRead = pcMode[0] == 'r';
    const bool bUpdate = std::strchr(pcMode, '+') != nullptr;
    const bool bText = std::strchr(pcMode, 't') != nullptr;
    const std::string kPath = bRead ? KartResolvePath(pcPath) : KartResolvePathForCreate(pcPath);
    if (bRead && bText && !bUpdate)
        return OpenTextForReading(kPath);
    // The mode without 't' (not a POSIX letter), closed on exec.
    std::string kMode;
    for (const char* pc = pcMode; *pc; ++pc) {
        if (*pc != 't')
            kMode += *pc;
    }
    kMode += 'e';
    return std::fopen(kPath.c_str(), kMode.c_str());
}

DWORD GetFileAttributesA(LPCSTR lpFileName)
{
    const std::string kPath = KartResolvePath(lpFileName);
    struct stat kInfo {};
    if (kPath.empty() || ::stat(kPath.c_str(), &kInfo) != 0) {
        SetLastError(kPath.empty() ? ERROR_FILE_NOT_FOUND : KartErrorFromErrno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(kPath, kInfo);
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    const std::string kPath = KartResolvePathForCreate(lpPathName);
    if (kPath.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (::mkdir(kPath.c_str(), 0777) != 0) {
        SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS
                     : errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                       : KartErrorFromErrno(errno));
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR lpPathName)
{
    const std::string kPath = KartResolvePath(lpPathName);
    if (kPath.empty() || ::rmdir(kPath.c_str()) != 0) {
        SetLastError(kPath.empty() ? ERROR_PATH_NOT_FOUND : KartErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR lpFileName)
{
    const std::string kPath = KartResolvePath(lpFileName);
    struct stat kInfo {};
    if (kPath.empty() || ::lstat(kPath.c_str(), &kInfo) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (S_ISDIR(kInfo.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::unlink(kPath.c_str()) != 0) {
        SetLastError(KartErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD GetModuleFileNameA(HMODULE, LPSTR lpFilename, DWORD nSize)
{
    std::vector<char> kPath(4096);
    ssize_t iLength = -1;
    for (;;) {
        iLength = ::readlink("/proc/self/exe", kPath.data(), kPath.size());
        if (iLength < 0) {
            SetLastError(KartErrorFromErrno(errno));
            return 0;
        }
        if (static_cast<std::size_t>(iLength) < kPath.size())
            break;
        kPath.resize(kPath.size() * 2);
    }
    if (nSize == 0 || !lpFilename) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const DWORD uiLength = static_cast<DWORD>(iLength);
    if (uiLength >= nSize) {
        std::memcpy(lpFilename, kPath.data(), nSize - 1);
        lpFilename[nSize - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, kPath.data(), uiLength);
    lpFilename[uiLength] = 0;
    SetLastError(ERROR_SUCCESS);
    return uiLength;
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer)
{
    std::unique_ptr<char, void (*)(void*)> pcCurrent(::getcwd(nullptr, 0), std::free);
    if (!pcCurrent) {
        SetLastError(KartErrorFromErrno(errno));
        return 0;
    }
    const std::size_t uiLength = std::strlen(pcCurrent.get());
    if (!lpBuffer || uiLength + 1 > nBufferLength)
        return static_cast<DWORD>(uiLength + 1);
    std::memcpy(lpBuffer, pcCurrent.get(), uiLength + 1);
    return static_cast<DWORD>(uiLength);
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName)
{
    const std::string kPath = KartResolvePath(lpPathName);
    if (kPath.empty() || ::chdir(kPath.c_str()) != 0) {
        SetLastError(kPath.empty() ? ERROR_PATH_NOT_FOUND : KartErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

bool KartWildcardMatch(const char* pcPattern, const char* pcName)
{
    if (std::strcmp(pcPattern, "*.*") == 0)
        return true;
    // Greedy match with one backtrack point for the last '*'.
    const char* pcStar = nullptr;
    const char* pcResume = nullptr;
    while (*pcName) {
        if (*pcPattern == '*') {
            pcStar = pcPattern++;
            pcResume = pcName;
        } else if (*pcPattern == '?' || (*pcPattern && AsciiLower(*pcPattern) == AsciiLower(*pcName))) {
            ++pcPattern;
            ++pcName;
        } else if (pcStar) {
            pcPattern = pcStar + 1;
            pcName = ++pcResume;
        } else {
            return false;
        }
    }
    while (*pcPattern == '*')
        ++pcPattern;
    return *pcPattern == 0;
}

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData)
{
    const std::string kPattern = Normalise(lpFileName);
    if (!lpFindFileData || kPattern.empty() || kPattern.back() == '/') {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::size_t uiSlash = kPattern.rfind('/');
    const std::string kFolderGiven = uiSlash == std::string::npos ? "" : kPattern.substr(0, uiSlash + 1);
    const std::string kNamePattern = kPattern.substr(uiSlash == std::string::npos ? 0 : uiSlash + 1);
    bool bFound = false;
    const std::string kFolder = kFolderGiven.empty() ? "" : ResolveNormalised(kFolderGiven, bFound);
    DIR* pkDir = ::opendir(kFolder.empty() ? "." : kFolder.c_str());
    if (!pkDir) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto pkFind = std::make_shared<FindObject>();
    while (const dirent* pkEntry = ::readdir(pkDir)) {
        const std::size_t uiNameLength = std::strlen(pkEntry->d_name);
        if (uiNameLength >= MAX_PATH || !KartWildcardMatch(kNamePattern.c_str(), pkEntry->d_name))
            continue;
        const std::string kEntryPath = Join(kFolder, pkEntry->d_name);
        struct stat kInfo {};
        if (::stat(kEntryPath.c_str(), &kInfo) != 0)
            continue;
        WIN32_FIND_DATAA kData{};
        kData.dwFileAttributes = AttributesOf(kEntryPath, kInfo);
        kData.ftCreationTime = FileTimeOf(kInfo.st_ctim);
        kData.ftLastAccessTime = FileTimeOf(kInfo.st_atim);
        kData.ftLastWriteTime = FileTimeOf(kInfo.st_mtim);
        if (!S_ISDIR(kInfo.st_mode)) {
            const ULONGLONG ulSize = static_cast<ULONGLONG>(kInfo.st_size);
            kData.nFileSizeHigh = static_cast<DWORD>(ulSize >> 32);
            kData.nFileSizeLow = static_cast<DWORD>(ulSize & 0xFFFFFFFFu);
        }
        std::memcpy(kData.cFileName, pkEntry->d_name, uiNameLength + 1);
        pkFind->kEntries.push_back(kData);
    }
    ::closedir(pkDir);
    if (pkFind->kEntries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::sort(pkFind->kEntries.begin(), pkFind->kEntries.end(),
              [](const WIN32_FIND_DATAA& kA, const WIN32_FIND_DATAA& kB) {
                  const int iOrder = CompareNoCase(kA.cFileName, kB.cFileName);
                  return iOrder != 0 ? iOrder < 0 : std::strcmp(kA.cFileName, kB.cFileName) < 0;
              });
    *lpFindFileData = pkFind->kEntries[0];
    pkFind->uiNext = 1;
    SetLastError(ERROR_SUCCESS);
    return KartRegisterHandle(pkFind);
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData)
{
    auto pkFind = KartLookupHandleAs<FindObject>(hFindFile);
    if (!pkFind || !lpFindFileData)
        return FALSE;
    if (pkFind->uiNext >= pkFind->kEntries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *lpFindFileData = pkFind->kEntries[pkFind->uiNext++];
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
    if (!KartLookupHandleAs<FindObject>(hFindFile))
        return FALSE;
    return CloseHandle(hFindFile);
}
