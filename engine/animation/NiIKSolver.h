// NiIKSolver: base of the inverse-kinematics solvers (iterations, incremental solving,
// the preparation every solve starts with).
#pragma once

#include <cstdint>

#include "engine/core/NiObject.h"

class NiIKController;
class NiIKMaster;

class NiIKSolver : public NiObject {
    NI_DECLARE_CLASS(NiIKSolver)
public:
    static constexpr int32_t DEFAULT_MAX_ITERATIONS = 20;

    NiIKSolver() = default;
    ~NiIKSolver() override;

    NiIKMaster* GetMaster() const { return m_pkMaster; }
    void SetMaster(NiIKMaster* pkMaster) { m_pkMaster = pkMaster; }

    // Moves the chain's joints towards the goals.
    virtual void Solve(float fTime) = 0;
    // Rebuilds the goal lists and the chain (largest chain index first) and, for a solver
    // that is not incremental or at the root's low key time, puts every joint back to its
    // rest pose.
    void Prepare(float fTime);

    // Solvers are shared by copies.
    NiObject* CreateCopy() override { return this; }
    // Record: maximum iterations, incremental (u8), master's link id.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    // Drops a master that the file's top-level objects do not hold.
    void AfterLinks(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;

    int32_t m_iMaxIterations = DEFAULT_MAX_ITERATIONS;
    bool m_bIncremental = true;

protected:
    // The outer loop both solvers share: prepare, recompute the chain's world transforms,
    // then passes of StepJoint over the chain until the errors are below the tolerances,
    // stop improving, or the iterations run out.
    void RunSolveLoop(float fTime);
    virtual void StepJoint(NiIKController* pkJoint) = 0;

private:
    NiIKMaster* m_pkMaster = nullptr;
};
