// CTaskList: owns and ticks the task runners.
#include "game/shell/CTaskList.h"

#include "game/shell/CTaskRunner.h"

CTaskList::CTaskList() = default;

CTaskList::~CTaskList() {
    Clear();
}

CTaskRunner* CTaskList::Push(CTaskState* pState) {
    m_kRunners.push_back(std::make_unique<CTaskRunner>(pState));
    ++m_iCount;
    return m_kRunners.back().get();
}

void CTaskList::Tick(float fElapsed) {
    // Runners pushed during the walk are appended and run in this tick too.
    for (auto it = m_kRunners.begin(); it != m_kRunners.end();) {
        if ((*it)->Run(fElapsed)) {
            ++it;
        } else {
            it = m_kRunners.erase(it);
            --m_iCount;
        }
    }
}

void CTaskList::Clear() {
    // Take the runners out first, so a state that touches the list while leaving sees
    // it already empty.
    std::list<std::unique_ptr<CTaskRunner>> kRunners;
    kRunners.swap(m_kRunners);
    m_iCount = 0;
    for (auto& pRunner : kRunners) {
        pRunner->Stop();
        pRunner.reset();
    }
}
