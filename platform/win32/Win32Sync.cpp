// Mutexes, events, threads and waits over one process-wide kernel lock; named mutexes
// also hold a shared flock on a lock file so that other processes see them.
#include "platform/win32/Win32Sync.h"

#include "platform/win32/Win32Error.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The kernel lock and its condition. Never destroyed: detached threads may still signal
// at process exit.
struct KernelState {
    std::mutex kLock;
    std::condition_variable kChanged;
};
KernelState& Kernel()
{
    static auto* s_pkKernel = new KernelState();
    return *s_pkKernel;
}

std::atomic<DWORD> g_uiNextThreadId{1};
thread_local DWORD t_uiThreadId = 0;

class Waitable : public KartKernelObject {
public:
    // Both run under the kernel lock.
    virtual bool IsSignalledFor(DWORD uiThread) const = 0;
    virtual void Take(DWORD uiThread) = 0;
};

class MutexObject : public Waitable {
public:
    ~MutexObject() override
    {
        if (m_iLockFd >= 0)
            ::close(m_iLockFd);
    }
    bool IsSignalledFor(DWORD uiThread) const override { return m_uiOwner == 0 || m_uiOwner == uiThread; }
    void Take(DWORD uiThread) override
    {
        m_uiOwner = uiThread;
        ++m_uiCount;
    }

    DWORD m_uiOwner = 0;
    DWORD m_uiCount = 0;
    int m_iLockFd = -1;
};

class EventObject : public Waitable {
public:
    bool IsSignalledFor(DWORD) const override { return m_bSignalled; }
    void Take(DWORD) override
    {
        if (!m_bManualReset)
            m_bSignalled = false;
    }

    bool m_bManualReset = false;
    bool m_bSignalled = false;
};

class ThreadObject : public Waitable {
public:
    bool IsSignalledFor(DWORD) const override { return m_bDone; }
    void Take(DWORD) override {}

    DWORD m_uiId = 0;
    DWORD m_uiSuspendCount = 0;
    bool m_bDone = false;
    DWORD m_uiExitCode = STILL_ACTIVE;
};

// Named objects of this process. Entries whose object has died are dropped on lookup.
std::mutex g_kNameLock;
std::map<std::string, std::weak_ptr<KartKernelObject>>& Names()
{
    static auto* s_pkNames = new std::map<std::string, std::weak_ptr<KartKernelObject>>();
    return *s_pkNames;
}

std::shared_ptr<KartKernelObject> FindNamed(const std::string& kName)
{
    auto& kNames = Names();
    auto kIt = kNames.find(kName);
    if (kIt == kNames.end())
        return nullptr;
    std::shared_ptr<KartKernelObject> pkObject = kIt->second.lock();
    if (!pkObject)
        kNames.erase(kIt);
    return pkObject;
}

std::string LockFolder()
{
    const char* pcRuntime = std::getenv("XDG_RUNTIME_DIR");
    struct stat kInfo {};
    if (pcRuntime && pcRuntime[0] == '/' && ::stat(pcRuntime, &kInfo) == 0 && S_ISDIR(kInfo.st_mode) &&
        ::access(pcRuntime, W_OK) == 0)
        return pcRuntime;
    return "/tmp";
}

// Takes a shared lock on the file, waiting a little for a creator that still holds the
// exclusive one (it downgrades at once).
bool TakeSharedLock(int iFd)
{
    for (int i = 0; i < 200; ++i) {
        if (::flock(iFd, LOCK_SH | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

DWORD WaitFor(const std::vector<std::shared_ptr<Waitable>>& kObjects, bool bWaitAll, DWORD dwMilliseconds)
{
    const DWORD uiSelf = GetCurrentThreadId();
    KernelState& kKernel = Kernel();
    std::unique_lock<std::mutex> kGuard(kKernel.kLock);
    const auto kDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
    for (;;) {
        if (bWaitAll) {
            bool bAll = true;
            for (const auto& pkObject : kObjects)
                bAll = bAll && pkObject->IsSignalledFor(uiSelf);
            if (bAll) {
                for (const auto& pkObject : kObjects)
                    pkObject->Take(uiSelf);
                return WAIT_OBJECT_0;
            }
        } else {
            for (std::size_t i = 0; i < kObjects.size(); ++i) {
                if (kObjects[i]->IsSignalledFor(uiSelf)) {
                    kObjects[i]->Take(uiSelf);
                    return WAIT_OBJECT_0 + static_cast<DWORD>(i);
                }
            }
        }
        if (dwMilliseconds == 0)
            return WAIT_TIMEOUT;
        if (dwMilliseconds == INFINITE) {
            kKernel.kChanged.wait(kGuard);
        } else if (kKernel.kChanged.wait_until(kGuard, kDeadline) == std::cv_status::timeout) {
            // One last look: the state may have changed just as the time ran out.
            dwMilliseconds = 0;
        }
    }
}

HANDLE StartThread(std::function<DWORD()> kBody, DWORD dwCreationFlags, DWORD* puiId)
{
    auto pkThread = std::make_shared<ThreadObject>();
    pkThread->m_uiId = g_uiNextThreadId++;
    pkThread->m_uiSuspendCount = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
    try {
        std::thread kThread([pkThread, kBody = std::move(kBody)]() {
            t_uiThreadId = pkThread->m_uiId;
            KernelState& kKernel = Kernel();
            {
                std::unique_lock<std::mutex> kGuard(kKernel.kLock);
                kKernel.kChanged.wait(kGuard, [&] { return pkThread->m_uiSuspendCount == 0; });
            }
            const DWORD uiExit = kBody();
            std::lock_guard<std::mutex> kGuard(kKernel.kLock);
            pkThread->m_uiExitCode = uiExit;
            pkThread->m_bDone = true;
            kKernel.kChanged.notify_all();
        });
        kThread.detach();
    } catch (const std::system_error&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (puiId)
        *puiId = pkThread->m_uiId;
    return KartRegisterHandle(pkThread);
}

} // namespace

std::string KartMutexLockPath(const char* pcName)
{
    std::string kName = pcName ? pcName : "";
    std::string kSafe;
    std::uint32_t uiHash = 2166136261u;
    for (unsigned char ucChar : kName) {
        uiHash = (uiHash ^ ucChar) * 16777619u;
        const bool bPlain = (ucChar >= 'a' && ucChar <= 'z') || (ucChar >= 'A' && ucChar <= 'Z') ||
                            (ucChar >= '0' && ucChar <= '9') || ucChar == '.' || ucChar == '-' || ucChar == '_';
        kSafe += bPlain ? static_cast<char>(ucChar) : '_';
    }
    if (kSafe.size() > 150)
        kSafe.resize(150);
    char acSuffix[32];
    std::snprintf(acSuffix, sizeof(acSuffix), "-%08x.lock", uiHash);
    return LockFolder() + "/kart-mutex-" + std::to_string(::getuid()) + "-" + kSafe + acSuffix;
}

DWORD GetCurrentThreadId()
{
    if (t_uiThreadId == 0)
        t_uiThreadId = g_uiNextThreadId++;
    return t_uiThreadId;
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<Waitable>> kObjects;
    for (DWORD i = 0; i < nCount; ++i) {
        auto pkObject = std::dynamic_pointer_cast<Waitable>(KartLookupHandle(lpHandles[i]));
        if (!pkObject) {
            KartInvalidHandleError();
            return WAIT_FAILED;
        }
        kObjects.push_back(std::move(pkObject));
    }
    return WaitFor(kObjects, bWaitAll != FALSE, dwMilliseconds);
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName)
{
    const DWORD uiSelf = GetCurrentThreadId();
    if (!lpName || !lpName[0]) {
        auto pkMutex = std::make_shared<MutexObject>();
        if (bInitialOwner)
            pkMutex->Take(uiSelf);
        SetLastError(ERROR_SUCCESS);
        return KartRegisterHandle(pkMutex);
    }

    std::lock_guard<std::mutex> kNameGuard(g_kNameLock);
    if (std::shared_ptr<KartKernelObject> pkExisting = FindNamed(lpName)) {
        if (!std::dynamic_pointer_cast<MutexObject>(pkExisting)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        HANDLE hMutex = KartRegisterHandle(pkExisting);
        SetLastError(ERROR_ALREADY_EXISTS);
        return hMutex;
    }

    auto pkMutex = std::make_shared<MutexObject>();
    bool bExistsElsewhere = false;
    const std::string kPath = KartMutexLockPath(lpName);
    const int iFd = ::open(kPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (iFd >= 0) {
        // The first holder briefly takes the file exclusively: failing to do so means
        // another process has the mutex open.
        if (::flock(iFd, LOCK_EX | LOCK_NB) != 0)
            bExistsElsewhere = true;
        if (TakeSharedLock(iFd))
            pkMutex->m_iLockFd = iFd;
        else
            ::close(iFd);
    }
    if (bInitialOwner && !bExistsElsewhere) {
        std::lock_guard<std::mutex> kGuard(Kernel().kLock);
        pkMutex->Take(uiSelf);
    }
    Names()[lpName] = pkMutex;
    HANDLE hMutex = KartRegisterHandle(pkMutex);
    SetLastError(bExistsElsewhere ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return hMutex;
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR lpName)
{
    if (!lpName || !lpName[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::mutex> kNameGuard(g_kNameLock);
    if (std::shared_ptr<KartKernelObject> pkExisting = FindNamed(lpName)) {
        if (!std::dynamic_pointer_cast<MutexObject>(pkExisting)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        SetLastError(ERROR_SUCCESS);
        return KartRegisterHandle(pkExisting);
    }
    const std::string kPath = KartMutexLockPath(lpName);
    const int iFd = ::open(kPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (iFd < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // Nobody holds the file: the mutex does not exist any more.
    if (::flock(iFd, LOCK_EX | LOCK_NB) == 0 || !TakeSharedLock(iFd)) {
        ::close(iFd);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    auto pkMutex = std::make_shared<MutexObject>();
    pkMutex->m_iLockFd = iFd;
    Names()[lpName] = pkMutex;
    SetLastError(ERROR_SUCCESS);
    return KartRegisterHandle(pkMutex);
}

BOOL ReleaseMutex(HANDLE hMutex)
{
    auto pkMutex = KartLookupHandleAs<MutexObject>(hMutex);
    if (!pkMutex)
        return FALSE;
    KernelState& kKernel = Kernel();
    std::lock_guard<std::mutex> kGuard(kKernel.kLock);
    if (pkMutex->m_uiOwner != GetCurrentThreadId() || pkMutex->m_uiCount == 0) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--pkMutex->m_uiCount == 0) {
        pkMutex->m_uiOwner = 0;
        kKernel.kChanged.notify_all();
    }
    return TRUE;
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName)
{
    auto pkEvent = std::make_shared<EventObject>();
    pkEvent->m_bManualReset = bManualReset != FALSE;
    pkEvent->m_bSignalled = bInitialState != FALSE;
    if (!lpName || !lpName[0]) {
        SetLastError(ERROR_SUCCESS);
        return KartRegisterHandle(pkEvent);
    }
    std::lock_guard<std::mutex> kNameGuard(g_kNameLock);
    if (std::shared_ptr<KartKernelObject> pkExisting = FindNamed(lpName)) {
        if (!std::dynamic_pointer_cast<EventObject>(pkExisting)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        HANDLE hEvent = KartRegisterHandle(pkExisting);
        SetLastError(ERROR_ALREADY_EXISTS);
        return hEvent;
    }
    Names()[lpName] = pkEvent;
    SetLastError(ERROR_SUCCESS);
    return KartRegisterHandle(pkEvent);
}

BOOL SetEvent(HANDLE hEvent)
{
    auto pkEvent = KartLookupHandleAs<EventObject>(hEvent);
    if (!pkEvent)
        return FALSE;
    KernelState& kKernel = Kernel();
    std::lock_guard<std::mutex> kGuard(kKernel.kLock);
    pkEvent->m_bSignalled = true;
    kKernel.kChanged.notify_all();
    return TRUE;
}

BOOL ResetEvent(HANDLE hEvent)
{
    auto pkEvent = KartLookupHandleAs<EventObject>(hEvent);
    if (!pkEvent)
        return FALSE;
    std::lock_guard<std::mutex> kGuard(Kernel().kLock);
    pkEvent->m_bSignalled = false;
    return TRUE;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                    DWORD dwCreationFlags, LPDWORD lpThreadId)
{
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return StartThread([lpStartAddress, lpParameter]() { return lpStartAddress(lpParameter); }, dwCreationFlags,
                       lpThreadId);
}

std::uintptr_t _beginthreadex(void*, unsigned, unsigned (*pStartAddress)(void*), void* pArgList, unsigned uInitFlag,
                              unsigned* puThreadId)
{
    if (!pStartAddress) {
        errno = EINVAL;
        return 0;
    }
    DWORD uiId = 0;
    HANDLE hThread = StartThread([pStartAddress, pArgList]() { return static_cast<DWORD>(pStartAddress(pArgList)); },
                                 uInitFlag, &uiId);
    if (puThreadId)
        *puThreadId = uiId;
    return reinterpret_cast<std::uintptr_t>(hThread);
}

DWORD ResumeThread(HANDLE hThread)
{
    auto pkThread = KartLookupHandleAs<ThreadObject>(hThread);
    if (!pkThread)
        return 0xFFFFFFFFu;
    KernelState& kKernel = Kernel();
    std::lock_guard<std::mutex> kGuard(kKernel.kLock);
    const DWORD uiPrevious = pkThread->m_uiSuspendCount;
    if (uiPrevious > 0 && --pkThread->m_uiSuspendCount == 0)
        kKernel.kChanged.notify_all();
    return uiPrevious;
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
    auto pkThread = KartLookupHandleAs<ThreadObject>(hThread);
    if (!pkThread || !lpExitCode)
        return FALSE;
    std::lock_guard<std::mutex> kGuard(Kernel().kLock);
    *lpExitCode = pkThread->m_bDone ? pkThread->m_uiExitCode : STILL_ACTIVE;
    return TRUE;
}

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    lpCriticalSection->pImpl = new std::recursive_mutex();
}

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    static_cast<std::recursive_mutex*>(lpCriticalSection->pImpl)->lock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    return static_cast<std::recursive_mutex*>(lpCriticalSection->pImpl)->try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    static_cast<std::recursive_mutex*>(lpCriticalSection->pImpl)->unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    delete static_cast<std::recursive_mutex*>(lpCriticalSection->pImpl);
    lpCriticalSection->pImpl = nullptr;
}
