// Mutexes (named ones across processes), events, threads and waits.
#include "platform/win32/windows.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const char* const kProbeName = "KART_MUTEX_PROBE";
const char* const kProbeMode = "KART_MUTEX_PROBE_MODE";
constexpr int kProbeCreated = 20;
constexpr int kProbeRefused = 21;
constexpr int kProbeOpened = 22;
constexpr int kProbeNotFound = 23;

// Runs this test program again as a probe (below) that tries the named mutex and exits
// with one of the probe codes.
int RunProbe(const std::string& kName, const char* pcMode)
{
    std::vector<std::string> kEnvironment;
    for (char** ppc = environ; *ppc; ++ppc) {
        if (std::strncmp(*ppc, "KART_MUTEX_PROBE", 16) != 0)
            kEnvironment.push_back(*ppc);
    }
    kEnvironment.push_back(std::string(kProbeName) + "=" + kName);
    kEnvironment.push_back(std::string(kProbeMode) + "=" + pcMode);
    std::vector<char*> kEnvp;
    for (std::string& kEntry : kEnvironment)
        kEnvp.push_back(kEntry.data());
    kEnvp.push_back(nullptr);
    std::string kProgram = "/proc/self/exe";
    char* apcArgs[] = {kProgram.data(), nullptr};
    pid_t iChild = 0;
    if (posix_spawn(&iChild, kProgram.c_str(), nullptr, nullptr, apcArgs, kEnvp.data()) != 0)
        return -1;
    int iStatus = 0;
    if (waitpid(iChild, &iStatus, 0) != iChild || !WIFEXITED(iStatus))
        return -1;
    return WEXITSTATUS(iStatus);
}

} // namespace

// When this program runs as the probe of RunProbe, it tries the named mutex before any
// test runs and exits with a probe code.
const bool g_bProbeRan = [] {
    const char* pcName = std::getenv(kProbeName);
    const char* pcMode = std::getenv(kProbeMode);
    if (!pcName || !pcMode)
        return false;
    int iCode = 0;
    if (std::strcmp(pcMode, "open") == 0) {
        HANDLE hMutex = OpenMutexA(MUTEX_ALL_ACCESS, TRUE, pcName);
        iCode = hMutex ? kProbeOpened : kProbeNotFound;
        if (hMutex)
            CloseHandle(hMutex);
    } else {
        HANDLE hMutex = CreateMutexA(nullptr, TRUE, pcName);
        iCode = (hMutex && GetLastError() == ERROR_ALREADY_EXISTS) ? kProbeRefused : kProbeCreated;
        if (hMutex)
            CloseHandle(hMutex);
    }
    std::_Exit(iCode);
}();

TEST(NamedMutex, ASecondProcessIsRefusedWhileTheFirstHoldsIt)
{
    const std::string kName = "KartTestInstance-" + std::to_string(::getpid());
    EXPECT_EQ(RunProbe(kName, "open"), kProbeNotFound);

    HANDLE hMutex = CreateMutexA(nullptr, TRUE, kName.c_str());
    ASSERT_NE(hMutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(RunProbe(kName, "create"), kProbeRefused);
    EXPECT_EQ(RunProbe(kName, "open"), kProbeOpened);

    // Releasing ownership is not enough: the mutex exists while a handle is open.
    EXPECT_TRUE(ReleaseMutex(hMutex));
    EXPECT_EQ(RunProbe(kName, "create"), kProbeRefused);
    EXPECT_TRUE(CloseHandle(hMutex));
    EXPECT_EQ(RunProbe(kName, "create"), kProbeCreated);
    EXPECT_EQ(RunProbe(kName, "open"), kProbeNotFound);
    ::unlink(KartMutexLockPath(kName.c_str()).c_str());
}

TEST(NamedMutex, SameNameInOneProcessIsOneObject)
{
    const std::string kName = "KartTestShared-" + std::to_string(::getpid());
    HANDLE hFirst = CreateMutexA(nullptr, TRUE, kName.c_str());
    ASSERT_NE(hFirst, nullptr);
    HANDLE hSecond = CreateMutexA(nullptr, FALSE, kName.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    HANDLE hOpened = OpenMutexA(MUTEX_ALL_ACCESS, TRUE, kName.c_str());
    ASSERT_NE(hOpened, nullptr);

    // Owned through the first handle: another thread cannot take it through the others.
    DWORD uiResult = 0;
    std::thread([&] { uiResult = WaitForSingleObject(hOpened, 20); }).join();
    EXPECT_EQ(uiResult, WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(hSecond));
    std::thread([&] { uiResult = WaitForSingleObject(hOpened, 0); }).join();
    EXPECT_EQ(uiResult, WAIT_OBJECT_0);

    for (HANDLE h : {hFirst, hSecond, hOpened})
        EXPECT_TRUE(CloseHandle(h));
    HANDLE hFresh = CreateMutexA(nullptr, FALSE, kName.c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(hFresh);
    ::unlink(KartMutexLockPath(kName.c_str()).c_str());
}

TEST(Mutex, OwnerMayReenterAndOnlyTheOwnerReleases)
{
    HANDLE hMutex = CreateMutexA(nullptr, FALSE, nullptr);
    ASSERT_NE(hMutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(hMutex, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(hMutex, 0), WAIT_OBJECT_0);

    BOOL bReleased = TRUE;
    DWORD uiError = 0;
    std::thread([&] {
        bReleased = ReleaseMutex(hMutex);
        uiError = GetLastError();
    }).join();
    EXPECT_FALSE(bReleased);
    EXPECT_EQ(uiError, ERROR_NOT_OWNER);

    // Two takes need two releases before another thread gets it.
    EXPECT_TRUE(ReleaseMutex(hMutex));
    DWORD uiResult = 0;
    std::thread([&] { uiResult = WaitForSingleObject(hMutex, 0); }).join();
    EXPECT_EQ(uiResult, WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(hMutex));
    EXPECT_FALSE(ReleaseMutex(hMutex));

    // A waiter blocked on the mutex gets it when the owner releases.
    EXPECT_EQ(WaitForSingleObject(hMutex, 0), WAIT_OBJECT_0);
    std::thread kWaiter([&] {
        uiResult = WaitForSingleObject(hMutex, 5000);
        ReleaseMutex(hMutex);
    });
    Sleep(20);
    EXPECT_TRUE(ReleaseMutex(hMutex));
    kWaiter.join();
    EXPECT_EQ(uiResult, WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(hMutex));
}

TEST(Event, AutoResetWakesOneWaiterAndManualResetStaysSignalled)
{
    HANDLE hAuto = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE hManual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(hAuto, nullptr);
    ASSERT_NE(hManual, nullptr);

    const DWORD uiStart = timeGetTime();
    EXPECT_EQ(WaitForSingleObject(hAuto, 30), WAIT_TIMEOUT);
    EXPECT_GE(timeGetTime() - uiStart, 30u);

    std::atomic<int> iWoken{0};
    std::vector<std::thread> kWaiters;
    for (int i = 0; i < 2; ++i)
        kWaiters.emplace_back([&] {
            if (WaitForSingleObject(hAuto, 1000) == WAIT_OBJECT_0)
                ++iWoken;
        });
    Sleep(20);
    EXPECT_TRUE(SetEvent(hAuto));
    for (std::thread& kThread : kWaiters)
        kThread.join();
    EXPECT_EQ(iWoken.load(), 1);
    EXPECT_EQ(WaitForSingleObject(hAuto, 0), WAIT_TIMEOUT);

    EXPECT_TRUE(SetEvent(hManual));
    EXPECT_EQ(WaitForSingleObject(hManual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(hManual, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(hManual));
    EXPECT_EQ(WaitForSingleObject(hManual, 0), WAIT_TIMEOUT);

    // Wait-any answers the lowest signalled index; wait-all needs every one.
    HANDLE ahBoth[] = {hAuto, hManual};
    EXPECT_EQ(WaitForMultipleObjects(2, ahBoth, FALSE, 0), WAIT_TIMEOUT);
    SetEvent(hManual);
    EXPECT_EQ(WaitForMultipleObjects(2, ahBoth, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(2, ahBoth, TRUE, 0), WAIT_TIMEOUT);
    SetEvent(hAuto);
    EXPECT_EQ(WaitForMultipleObjects(2, ahBoth, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(hAuto, 0), WAIT_TIMEOUT);

    EXPECT_TRUE(CloseHandle(hAuto));
    EXPECT_TRUE(CloseHandle(hManual));
}

namespace {
DWORD ThreadBody(LPVOID pvArg)
{
    return *static_cast<DWORD*>(pvArg) + 1;
}

unsigned CrtThreadBody(void* pvArg)
{
    *static_cast<DWORD*>(pvArg) = GetCurrentThreadId();
    return 7;
}
} // namespace

TEST(Thread, HandleIsSignalledWhenTheFunctionReturns)
{
    DWORD uiArg = 41;
    DWORD uiId = 0;
    HANDLE hThread = CreateThread(nullptr, 0, ThreadBody, &uiArg, CREATE_SUSPENDED, &uiId);
    ASSERT_NE(hThread, nullptr);
    EXPECT_NE(uiId, 0u);
    EXPECT_NE(uiId, GetCurrentThreadId());
    // Suspended: not started until resumed.
    EXPECT_EQ(WaitForSingleObject(hThread, 20), WAIT_TIMEOUT);
    DWORD uiExit = 0;
    EXPECT_TRUE(GetExitCodeThread(hThread, &uiExit));
    EXPECT_EQ(uiExit, STILL_ACTIVE);
    EXPECT_EQ(ResumeThread(hThread), 1u);
    EXPECT_EQ(WaitForSingleObject(hThread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(hThread, &uiExit));
    EXPECT_EQ(uiExit, 42u);
    EXPECT_TRUE(CloseHandle(hThread));

    DWORD uiSeenId = 0;
    unsigned uiCrtId = 0;
    const std::uintptr_t uiHandle = _beginthreadex(nullptr, 200, CrtThreadBody, &uiSeenId, 0, &uiCrtId);
    ASSERT_NE(uiHandle, 0u);
    HANDLE hCrt = reinterpret_cast<HANDLE>(uiHandle);
    EXPECT_EQ(WaitForSingleObject(hCrt, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(uiSeenId, uiCrtId);
    EXPECT_TRUE(GetExitCodeThread(hCrt, &uiExit));
    EXPECT_EQ(uiExit, 7u);
    EXPECT_TRUE(CloseHandle(hCrt));
}

TEST(Handles, ClosedOrUnknownHandlesAreRefused)
{
    HANDLE hEvent = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    EXPECT_TRUE(CloseHandle(hEvent));
    EXPECT_FALSE(CloseHandle(hEvent));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(hEvent, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(hEvent));
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForSingleObject(INVALID_HANDLE_VALUE, 0), WAIT_FAILED);

    // A handle of another kind is refused by calls for one kind.
    HANDLE hMutex = CreateMutexA(nullptr, FALSE, nullptr);
    EXPECT_FALSE(SetEvent(hMutex));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(hMutex);
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads)
{
    CRITICAL_SECTION kSection;
    InitializeCriticalSection(&kSection);
    EnterCriticalSection(&kSection);
    EXPECT_TRUE(TryEnterCriticalSection(&kSection));
    BOOL bOther = TRUE;
    std::thread([&] { bOther = TryEnterCriticalSection(&kSection); }).join();
    EXPECT_FALSE(bOther);
    LeaveCriticalSection(&kSection);
    LeaveCriticalSection(&kSection);
    std::thread([&] {
        bOther = TryEnterCriticalSection(&kSection);
        if (bOther)
            LeaveCriticalSection(&kSection);
    }).join();
    EXPECT_TRUE(bOther);
    DeleteCriticalSection(&kSection);
}

TEST(Clock, CountersAdvanceWithSleep)
{
    LARGE_INTEGER kFrequency{};
    LARGE_INTEGER kBefore{};
    LARGE_INTEGER kAfter{};
    ASSERT_TRUE(QueryPerformanceFrequency(&kFrequency));
    ASSERT_TRUE(QueryPerformanceCounter(&kBefore));
    const DWORD uiTicks = GetTickCount();
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    Sleep(25);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    ASSERT_TRUE(QueryPerformanceCounter(&kAfter));
    const double dSeconds = static_cast<double>(kAfter.QuadPart - kBefore.QuadPart) / static_cast<double>(kFrequency.QuadPart);
    EXPECT_GE(dSeconds, 0.025);
    EXPECT_LT(dSeconds, 5.0);
    EXPECT_GE(timeGetTime() - uiTicks, 25u);
}
