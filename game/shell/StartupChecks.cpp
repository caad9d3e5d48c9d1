// Single-instance mutexes and the save-folder check.
#include "game/shell/StartupChecks.h"

#include "game/shell/CApplication.h"
#include "game/shell/StringTable.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/Win32Error.h"
#include "platform/win32/Win32File.h"
#include "platform/win32/Win32Handle.h"
#include "platform/win32/Win32Sync.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kFirstMutexName = "MutexToAvoidTwoInstancesOfDrevalin";
constexpr const char* kSecondMutexName = "MutexPourEviterDeuxInstancesAutoPlayMultiProjetTalvesco";
constexpr const char* kSaveFolder = "Save";
constexpr const char* kSaveProbe = "save/tmp.tmp";

void ShowStartupError(int iString) {
    ShowMessageBox(StringTable::GetInstance().GetText(iString), MB_ICONERROR);
}

// A mutex's name with the environment's instance tag, when one is set: each test program
// runs its copies under a tag of its own, so a test never meets the game a player has
// running, nor another test program.
std::string TaggedName(const char* pcName) {
    const char* pcTag = std::getenv(INSTANCE_TAG_VARIABLE);
    return pcTag && *pcTag ? std::string(pcName) + "." + pcTag : std::string(pcName);
}

}  // namespace

bool AcquireSingleInstance(SingleInstanceLocks& kLocks) {
    const std::string kFirst = TaggedName(kFirstMutexName);
    const std::string kSecond = TaggedName(kSecondMutexName);
    kLocks.hFirst = CreateMutexA(nullptr, TRUE, kFirst.c_str());
    if (kLocks.hFirst && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(kLocks.hFirst);
        kLocks.hFirst = nullptr;
        ShowStartupError(STRING_ALREADY_RUNNING);
        return false;
    }
    kLocks.hSecond = CreateMutexA(nullptr, TRUE, kSecond.c_str());
    if (kLocks.hSecond && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(kLocks.hSecond);
        kLocks.hSecond = OpenMutexA(MUTEX_ALL_ACCESS, TRUE, kSecond.c_str());
    }
    return true;
}

void ReleaseSingleInstance(SingleInstanceLocks& kLocks) {
    if (kLocks.hSecond) {
        ReleaseMutex(kLocks.hSecond);
        CloseHandle(kLocks.hSecond);
        kLocks.hSecond = nullptr;
    }
    if (kLocks.hFirst) {
        ReleaseMutex(kLocks.hFirst);
        CloseHandle(kLocks.hFirst);
        kLocks.hFirst = nullptr;
    }
}

int CheckSaveFolder() {
    if (!CreateDirectoryA(kSaveFolder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        ShowStartupError(STRING_SAVE_FOLDER_NOT_CREATED);
        return STRING_SAVE_FOLDER_NOT_CREATED;
    }
    std::FILE* pkFile = KartFopen(kSaveProbe, "wb");
    if (!pkFile) {
        ShowStartupError(STRING_SAVE_FOLDER_NOT_WRITABLE);
        return STRING_SAVE_FOLDER_NOT_WRITABLE;
    }
    std::fclose(pkFile);
    DeleteFileA(kSaveProbe);
    return 0;
}
