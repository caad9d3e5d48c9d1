// CTaskState: something a task runner can run. Each frame the runner calls Update, which
// answers the state to run next: itself to stay, another state to switch, null to end.
#pragma once

class CTaskRunner;

class CTaskState {
public:
    virtual ~CTaskState();

    // The runner starts running this state.
    virtual void Enter(CTaskRunner* pRunner);
    // The runner stops running this state.
    virtual void Leave();
    // One step; answers the next state. The base stays.
    virtual CTaskState* Update();

    // The runner that currently runs this state; null when not running.
    CTaskRunner* GetRunner() const { return m_pRunner; }

protected:
    CTaskRunner* m_pRunner = nullptr;
};
