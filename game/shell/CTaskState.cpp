// CTaskState: base of the states a task runner runs.
#include "game/shell/CTaskState.h"

CTaskState::~CTaskState() = default;

void CTaskState::Enter(CTaskRunner* pRunner) {
    m_pRunner = pRunner;
}

void CTaskState::Leave() {
    m_pRunner = nullptr;
}

CTaskState* CTaskState::Update() {
    return this;
}
