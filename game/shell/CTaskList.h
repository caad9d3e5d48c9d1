// CTaskList: the task runners ticked every frame, in the order they were pushed. A runner
// whose state has ended is removed during the tick.
#pragma once

#include <list>
#include <memory>

class CTaskRunner;
class CTaskState;

class CTaskList {
public:
    CTaskList();
    virtual ~CTaskList();

    CTaskList(const CTaskList&) = delete;
    CTaskList& operator=(const CTaskList&) = delete;

    // Stops and deletes every runner in order (each current state leaves).
    virtual void Clear();
    // Runs every runner with the elapsed seconds; ended runners are deleted at once.
    virtual void Tick(float fElapsed);

    // Creates a runner for the state (which enters at once) and appends it.
    CTaskRunner* Push(CTaskState* pState);

    int GetCount() const { return m_iCount; }

private:
    std::list<std::unique_ptr<CTaskRunner>> m_kRunners;
    int m_iCount = 0;
};
