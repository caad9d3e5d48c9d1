// NiIKCCDSolver: the per-joint step of cyclic coordinate descent; record.
#include "engine/animation/NiIKCCDSolver.h"

#include <cmath>
#include <vector>

#include "engine/animation/NiIKController.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiMath.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiIKCCDSolver, NiIKSolver)
NI_IMPLEMENT_CONCRETE_LOADER(NiIKCCDSolver)

namespace {
constexpr float MIN_DENOMINATOR = 0.00001f;
}

void NiIKCCDSolver::StepJoint(NiIKController* pkJoint) {
    const uint32_t uiCount = pkJoint->GetDofCount();
    if (uiCount == 0) return;
    const std::vector<NiIKGoal*> kGoals = pkJoint->GoalList();
    std::vector<float> kDeltas(uiCount, 0.0f);

    // 1. The best value of each degree of freedom on its own.
    for (uint32_t n = 0; n < uiCount; ++n) {
        const uint32_t uiDof = pkJoint->DofAt(n);
        float fNum = 0.0f, fDen = 0.0f;
        if (uiDof < 3) {
            if (NiIKController* pkParent = pkJoint->GetParentIK()) pkParent->EnsureWorld();
            const NiVec3 kX = pkJoint->ParentAxis(uiDof);
            for (const NiIKGoal* pkGoal : kGoals) {
                const uint32_t uiFree = pkGoal->DisabledPositionAxes();
                if (uiFree >= 3) continue;
                const NiVec3 kE = pkGoal->TargetPosition() - pkGoal->EffectorPosition();
                const float fW = pkGoal->m_fPositionWeight;
                const NiVec3& kA = pkGoal->m_kConstraintAxis;
                if (uiFree == 0) {
                    fNum += fW * kX.Dot(kE);
                    fDen += fW;
                } else if (uiFree == 1) {
                    const float fC = kX.Dot(kA);
                    fNum += fW * (kX.Dot(kE) - fC * kE.Dot(kA));
                    fDen += fW * (1.0f - fC * fC);
                } else {
                    fNum += fW * kA.Dot(kE);
                    fDen += fW * kA.Dot(kX);
                }
            }
            kDeltas[n] = std::fabs(fDen) > MIN_DENOMINATOR ? fNum / fDen : 0.0f;
        } else {
            pkJoint->EnsureWorld();
            const NiVec3 kX = pkJoint->OwnAxis(uiDof - 3);
            const NiVec3& kP = pkJoint->GetCachedPosition();
            for (const NiIKGoal* pkGoal : kGoals) {
                if (pkGoal->GetFlags() & NiIKGoal::POSITION_BITS) {
                    const NiVec3 kR = pkGoal->EffectorPosition() - kP;
                    const NiVec3 kQ = pkGoal->TargetPosition() - kP;
                    const float fW = pkGoal->m_fPositionWeight;
                    fNum += fW * kQ.Dot(kX.Cross(kR));
                    fDen += fW * kQ.Dot(kX.Cross(kX.Cross(kR)));
                }
                for (int c = 0; c < 3; ++c) {
                    if (!((pkGoal->GetFlags() >> (3 + c)) & 1u)) continue;
                    const NiVec3 kE = pkGoal->EffectorRotation().GetColumn(c);
                    const NiVec3 kS = pkGoal->TargetRotation().GetColumn(c);
                    fNum += kS.Dot(kX.Cross(kE));
                    fDen += kS.Dot(kX.Cross(kX.Cross(kE)));
                }
            }
            kDeltas[n] = NiFastAtan2(fNum, -fDen);
        }
    }

    // 2-5. Apply them; the effectors below follow the joint's world move.
    NiVec3 kShift;
    NiMat3 kTurn;
    pkJoint->ApplyDeltas(kDeltas.data(), nullptr, &kShift, &kTurn);
    NiIKMaster* pkMaster = GetMaster();
    if (!pkMaster || pkMaster->GetChainOrder() != NiIKMaster::ORDER_DECREASING) {
        pkJoint->InvalidateWorld();
    }
    const bool bShift = !(kShift == NiVec3());
    const bool bTurn = kTurn != NiMat3::Identity;
    const NiVec3 kP = pkJoint->GetCachedPosition() + kShift;
    for (NiIKGoal* pkGoal : kGoals) {
        NiIKController* pkEffector = pkGoal->GetEffector();
        if (!pkEffector) continue;
        NiMat3 kRotation = pkEffector->GetCachedRotation();
        NiVec3 kPosition = pkEffector->GetCachedPosition();
        if (bShift) kPosition += kShift;
        if (bTurn) {
            kRotation = kTurn * kRotation;
            kPosition = kP + kTurn * (kPosition - kP);
        }
        if (bShift || bTurn) pkEffector->SetCachedWorld(kRotation, kPosition);
    }
}
