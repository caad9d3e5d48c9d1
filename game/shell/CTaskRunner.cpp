// CTaskRunner: the budget loop that runs a chain of task states.
#include "game/shell/CTaskRunner.h"

#include "game/shell/CTaskState.h"

CTaskRunner::CTaskRunner(CTaskState* pState) : m_pState(pState) {
    if (m_pState)
        m_pState->Enter(this);
}

CTaskRunner::~CTaskRunner() {
    Stop();
}

void CTaskRunner::Stop() {
    if (m_pState) {
        CTaskState* pState = m_pState;
        m_pState = nullptr;
        pState->Leave();
    }
}

float CTaskRunner::ConsumeTime(float fSeconds) {
    if (m_fBudget > fSeconds) {
        m_fBudget -= fSeconds;
        return fSeconds;
    }
    float fGranted = m_fBudget;
    m_fBudget = 0.0f;
    return fGranted;
}

bool CTaskRunner::Run(float fElapsed) {
    if (!m_pState)
        return false;
    m_fBudget = fElapsed + m_fLeftover;
    m_fLeftover = 0.0f;
    while (m_fBudget > 0.0f) {
        float fBefore = m_fBudget;
        CTaskState* pNext = m_pState->Update();
        if (!pNext) {
            CTaskState* pOld = m_pState;
            m_pState = nullptr;
            pOld->Leave();
            break;
        }
        if (pNext != m_pState) {
            // The new state runs in the same tick with what is left of the budget.
            m_pState->Leave();
            m_pState = pNext;
            m_pState->Enter(this);
            continue;
        }
        if (m_fBudget == fBefore)
            break;  // the state took nothing: once per tick
    }
    m_fLeftover = m_fBudget;
    m_fBudget = 0.0f;
    return m_pState != nullptr;
}
