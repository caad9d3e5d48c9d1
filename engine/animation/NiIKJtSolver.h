// NiIKJtSolver: a Jacobian-transpose step per joint, taken with a midpoint correction.
#pragma once

#include "engine/animation/NiIKSolver.h"

class NiIKJtSolver : public NiIKSolver {
    NI_DECLARE_CLASS(NiIKJtSolver)
    NI_DECLARE_CREATE_FUNCTION
public:
    static constexpr float DEFAULT_GAIN = 0.005f;

    NiIKJtSolver();
    // The last solver alive frees the shared work buffer.
    ~NiIKJtSolver() override;

    void Solve(float fTime) override { RunSolveLoop(fTime); }

    // Record: the solver part, then the gain.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;

    float m_fGain = DEFAULT_GAIN;

protected:
    void StepJoint(NiIKController* pkJoint) override;
};
