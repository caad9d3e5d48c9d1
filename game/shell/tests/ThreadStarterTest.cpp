// ThreadStarter: the runnable runs on a new thread, its result is the exit code, the
// caller owns the handle, and the starter may go away while the thread still runs.
#include "game/shell/ThreadStarter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class CountingJob : public IRunnable {
public:
    unsigned int Run() override
    {
        m_threadId = std::this_thread::get_id();
        ++m_iRuns;
        return 42;
    }
    std::atomic<int> m_iRuns{0};
    std::thread::id m_threadId;
};

// Waits on an event of its own before returning, so the test controls when it ends.
class GatedJob : public IRunnable {
public:
    GatedJob() : m_hGate(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~GatedJob() override { CloseHandle(m_hGate); }
    unsigned int Run() override
    {
        m_bStarted = true;
        WaitForSingleObject(m_hGate, 5000);
        return 7;
    }
    HANDLE m_hGate;
    std::atomic<bool> m_bStarted{false};
};

TEST(ThreadStarterTest, RunsTheJobOnItsOwnThreadAndExitsWithItsResult)
{
    CountingJob job;
    ThreadStarter starter;
    EXPECT_EQ(starter.GetThreadId(), 0u);

    HANDLE hThread = starter.Start(&job);
    ASSERT_NE(hThread, nullptr);
    ASSERT_EQ(WaitForSingleObject(hThread, 5000), WAIT_OBJECT_0);

    EXPECT_EQ(job.m_iRuns.load(), 1);
    EXPECT_NE(job.m_threadId, std::this_thread::get_id());
    DWORD dwExit = 0;
    ASSERT_TRUE(GetExitCodeThread(hThread, &dwExit));
    EXPECT_EQ(dwExit, 42u);
    EXPECT_NE(starter.GetThreadId(), 0u);
    EXPECT_TRUE(CloseHandle(hThread));
}

TEST(ThreadStarterTest, StartDoesNotWaitAndTheStarterMayGoFirst)
{
    GatedJob job;
    HANDLE hThread = nullptr;
    unsigned int uiFirstId = 0;
    {
        ThreadStarter starter;
        hThread = starter.Start(&job);
        ASSERT_NE(hThread, nullptr);
        uiFirstId = starter.GetThreadId();
    } // the starter is gone; the thread is still held at its gate

    EXPECT_EQ(WaitForSingleObject(hThread, 0), WAIT_TIMEOUT);
    SetEvent(job.m_hGate);
    ASSERT_EQ(WaitForSingleObject(hThread, 5000), WAIT_OBJECT_0);
    DWORD dwExit = 0;
    GetExitCodeThread(hThread, &dwExit);
    EXPECT_EQ(dwExit, 7u);
    EXPECT_TRUE(job.m_bStarted.load());
    EXPECT_NE(uiFirstId, 0u);
    CloseHandle(hThread);
}

TEST(ThreadStarterTest, RemembersTheIdOfTheLastThread)
{
    CountingJob first;
    CountingJob second;
    ThreadStarter starter;
    HANDLE hFirst = starter.Start(&first);
    const unsigned int uiFirst = starter.GetThreadId();
    HANDLE hSecond = starter.Start(&second);
    const unsigned int uiSecond = starter.GetThreadId();
    ASSERT_EQ(WaitForSingleObject(hFirst, 5000), WAIT_OBJECT_0);
    ASSERT_EQ(WaitForSingleObject(hSecond, 5000), WAIT_OBJECT_0);
    EXPECT_NE(uiFirst, uiSecond);
    CloseHandle(hFirst);
    CloseHandle(hSecond);
}

} // namespace
