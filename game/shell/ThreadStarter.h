// ThreadStarter: starts one thread for a runnable object and remembers the thread's id.
#pragma once

#include "platform/win32/windows.h"

// A job that runs on a thread of its own. Run is the first virtual operation: the thread's
// entry calls it and its result becomes the thread's exit code.
class IRunnable {
public:
    virtual unsigned int Run() = 0;
    virtual ~IRunnable() = default;
};

class ThreadStarter {
public:
    ThreadStarter() = default;
    // Destroying the starter neither waits for, stops nor closes the thread it started.
    virtual ~ThreadStarter() = default;

    ThreadStarter(const ThreadStarter&) = delete;
    ThreadStarter& operator=(const ThreadStarter&) = delete;

    // Starts a thread with the default stack size that calls runnable->Run() and exits with
    // its result. Stores the new thread's id and answers its handle, which the caller owns
    // (close it with CloseHandle); answers null when no thread could be started. Never waits.
    virtual HANDLE Start(IRunnable* pRunnable);

    // Id of the last thread started (0 before the first one).
    unsigned int GetThreadId() const { return m_uiThreadId; }

private:
    unsigned int m_uiThreadId = 0;
};
