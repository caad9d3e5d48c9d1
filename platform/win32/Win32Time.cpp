// Clocks over CLOCK_MONOTONIC and sleeping over nanosleep.
#include "platform/win32/Win32Time.h"

#include <sched.h>
#include <time.h>

#include <cerrno>

namespace {
constexpr LONGLONG kNanosPerSecond = 1000000000;

LONGLONG MonotonicNanos()
{
    timespec kNow{};
    clock_gettime(CLOCK_MONOTONIC, &kNow);
    return static_cast<LONGLONG>(kNow.tv_sec) * kNanosPerSecond + kNow.tv_nsec;
}
} // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    if (!lpPerformanceCount)
        return FALSE;
    lpPerformanceCount->QuadPart = MonotonicNanos();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    if (!lpFrequency)
        return FALSE;
    lpFrequency->QuadPart = kNanosPerSecond;
    return TRUE;
}

DWORD timeGetTime()
{
    return static_cast<DWORD>(static_cast<ULONGLONG>(MonotonicNanos() / 1000000));
}

DWORD GetTickCount()
{
    return timeGetTime();
}

MMRESULT timeBeginPeriod(UINT uPeriod)
{
    return uPeriod >= 1 ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

MMRESULT timeEndPeriod(UINT uPeriod)
{
    return uPeriod >= 1 ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

void Sleep(DWORD dwMilliseconds)
{
    if (dwMilliseconds == 0) {
        sched_yield();
        return;
    }
    timespec kLeft{};
    kLeft.tv_sec = static_cast<time_t>(dwMilliseconds / 1000);
    kLeft.tv_nsec = static_cast<long>(dwMilliseconds % 1000) * 1000000L;
    while (nanosleep(&kLeft, &kLeft) != 0 && errno == EINTR) {
    }
}
