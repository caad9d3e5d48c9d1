// CTaskRunner: runs one current CTaskState, handing it the frame's time budget. A state
// takes time with ConsumeTime; what no state takes carries over to the next tick.
#pragma once

class CTaskState;

class CTaskRunner {
public:
    // Stores the state and enters it at once (its Enter sees this runner).
    explicit CTaskRunner(CTaskState* pState);
    virtual ~CTaskRunner();

    CTaskRunner(const CTaskRunner&) = delete;
    CTaskRunner& operator=(const CTaskRunner&) = delete;

    // One tick of elapsed seconds; answers whether a state is still current.
    bool Run(float fElapsed);
    // Leaves the current state, if any, and forgets it.
    void Stop();
    // Takes up to fSeconds from the current budget; answers what was granted.
    float ConsumeTime(float fSeconds);

    CTaskState* GetState() const { return m_pState; }
    float GetBudget() const { return m_fBudget; }
    float GetLeftover() const { return m_fLeftover; }

private:
    CTaskState* m_pState = nullptr;  // not owned; null when finished
    float m_fLeftover = 0.0f;        // time no state consumed in the last tick
    float m_fBudget = 0.0f;          // time still to hand out in the current tick
};
