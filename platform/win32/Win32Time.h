// Clocks and sleeping: the performance counter, the WINMM millisecond timer, the tick
// count and Sleep. All clocks are monotonic.
#pragma once

#include "platform/win32/Win32Types.h"

using MMRESULT = UINT;
#define TIMERR_NOERROR 0u
#define TIMERR_NOCANDO 97u

// Nanoseconds of a monotonic clock; the frequency is therefore 1,000,000,000.
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);

// Milliseconds of a monotonic clock, wrapping at 2^32 as on Windows.
DWORD timeGetTime();
DWORD GetTickCount();

// The timer resolution is already 1 ms: these only check the period (1 or more).
MMRESULT timeBeginPeriod(UINT uPeriod);
MMRESULT timeEndPeriod(UINT uPeriod);

// Sleeps at least the given milliseconds; Sleep(0) yields the rest of the time slice.
void Sleep(DWORD dwMilliseconds);
