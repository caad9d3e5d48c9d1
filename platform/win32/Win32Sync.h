// Kernel synchronisation: mutexes (named ones are also seen by other processes), events,
// threads, waits and critical sections. Every wait and every change of a waitable
// object's state happens under one process-wide lock, so waits on several objects at
// once are exact.
#pragma once

#include "platform/win32/Win32Handle.h"
#include "platform/win32/Win32Types.h"

#include <cstdint>
#include <string>

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64u

#define SYNCHRONIZE 0x00100000u
#define MUTEX_ALL_ACCESS 0x001F0001u
#define EVENT_ALL_ACCESS 0x001F0003u
#define STILL_ACTIVE 259u
#define CREATE_SUSPENDED 0x00000004u

// Waits until the object is signalled or the time (ms, INFINITE for no limit) runs out.
// Returns WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED (bad handle). Waiting on a mutex
// takes it (recursively for its owner); on an auto-reset event resets it; a thread is
// signalled once it has ended.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// Wait-any answers WAIT_OBJECT_0 + the lowest signalled index; wait-all takes every
// object at once.
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);

// Mutexes. A named mutex exists while any process holds a handle to it: a second
// CreateMutexA of the same name, in this process or in another one, returns a handle with
// GetLastError() == ERROR_ALREADY_EXISTS (and bInitialOwner is then ignored). Across
// processes only this existence is shared (through a locked file under $XDG_RUNTIME_DIR
// or /tmp); ownership is per process.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
// A handle to an existing named mutex; NULL with ERROR_FILE_NOT_FOUND when none exists.
HANDLE OpenMutexA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own the mutex.
BOOL ReleaseMutex(HANDLE hMutex);

// Events: manual-reset events stay signalled until reset; auto-reset events release one
// waiter and reset. Named events are shared within the process.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);

// Threads. The stack size is ignored (the system default is always used). The handle is
// signalled when the thread function has returned; closing the handle does not stop or
// detach anything the thread still needs.
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID lpThreadParameter);
HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId);
// The C runtime's form: returns the handle as a number, 0 on failure.
std::uintptr_t _beginthreadex(void* pSecurity, unsigned uStackSize, unsigned (*pStartAddress)(void*), void* pArgList,
                              unsigned uInitFlag, unsigned* puThreadId);
// Starts a thread created with CREATE_SUSPENDED; returns the previous suspend count
// (0xFFFFFFFF for a bad handle).
DWORD ResumeThread(HANDLE hThread);
// The thread's return value, or STILL_ACTIVE while it runs.
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
// A number unique to the calling thread for the life of the process, never 0.
DWORD GetCurrentThreadId();

// Critical sections: recursive locks for threads of one process.
struct CRITICAL_SECTION {
    void* pImpl;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

// The file that stands for a named mutex in other processes (for diagnostics and tests).
std::string KartMutexLockPath(const char* pcName);
