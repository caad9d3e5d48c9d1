// NiIKCCDSolver: cyclic coordinate descent: each degree of freedom of each joint in turn
// is set to the value that best reduces the goals' errors.
#pragma once

#include "engine/animation/NiIKSolver.h"

class NiIKCCDSolver : public NiIKSolver {
    NI_DECLARE_CLASS(NiIKCCDSolver)
    NI_DECLARE_CREATE_FUNCTION
public:
    void Solve(float fTime) override { RunSolveLoop(fTime); }

protected:
    void StepJoint(NiIKController* pkJoint) override;
};
