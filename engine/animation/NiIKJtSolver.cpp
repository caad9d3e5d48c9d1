// NiIKJtSolver: the Jacobian-transpose joint step with its midpoint correction; record.
#include "engine/animation/NiIKJtSolver.h"

#include <vector>

#include "engine/animation/NiIKController.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiMath.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiIKJtSolver, NiIKSolver)
NI_IMPLEMENT_CONCRETE_LOADER(NiIKJtSolver)

namespace {

// The saved pose of one object during a step.
struct SavedPose {
    NiMat3 kRotation;
    NiVec3 kPosition;
};

// One work buffer for every solver of this kind; it only grows, and goes with the last
// solver.
std::vector<SavedPose>* g_pkWork = nullptr;
uint32_t g_uiLiveSolvers = 0;

constexpr float DEGREES_PER_RADIAN = 180.0f / NiPi;

}  // namespace

NiIKJtSolver::NiIKJtSolver() {
    if (g_uiLiveSolvers++ == 0) g_pkWork = new std::vector<SavedPose>;
}

NiIKJtSolver::~NiIKJtSolver() {
    if (--g_uiLiveSolvers == 0) {
        delete g_pkWork;
        g_pkWork = nullptr;
    }
}

void NiIKJtSolver::StepJoint(NiIKController* pkJoint) {
    const std::vector<NiIKGoal*> kGoals = pkJoint->GoalList();
    const uint32_t uiGoals = static_cast<uint32_t>(kGoals.size());

    // 1. Weights normalised to average 1; orientation errors in degrees.
    float fSumP = 0.0f, fSumO = 0.0f;
    for (const NiIKGoal* pkGoal : kGoals) {
        fSumP += pkGoal->m_fPositionWeight;
        fSumO += pkGoal->m_fOrientationWeight;
    }
    const float fScaleP = fSumP != 0.0f ? static_cast<float>(uiGoals) / fSumP : 0.0f;
    const float fScaleO = fSumO != 0.0f ? static_cast<float>(uiGoals) * DEGREES_PER_RADIAN / fSumO : 0.0f;

    const uint32_t uiCount = pkJoint->GetDofCount();
    if (uiCount == 0) return;
    pkJoint->EnsureWorld();
    std::vector<float> kD(uiCount, 0.0f);

    auto Accumulate = [&](const NiIKGoal* pkGoal, float fGain) {
        const NiVec3 kError = pkGoal->PositionError() * (pkGoal->m_fPositionWeight * fScaleP) +
                              pkGoal->OrientationError() * (pkGoal->m_fOrientationWeight * fScaleO);
        const NiVec3* pkLinear = nullptr;
        const NiVec3* pkAngular = nullptr;
        pkJoint->JacobianColumns(pkGoal, pkLinear, pkAngular);
        for (uint32_t j = 0; j < uiCount; ++j) kD[j] += fGain * (pkLinear[j] + pkAngular[j]).Dot(kError);
    };

    // 3. The gradient at the current pose, for half a step.
    bool bJointIsEffector = false;
    for (const NiIKGoal* pkGoal : kGoals) {
        bJointIsEffector |= pkGoal->GetEffector() == pkJoint;
        Accumulate(pkGoal, m_fGain * 0.5f);
    }

    // 4. Save the effectors' and the joint's poses.
    std::vector<SavedPose>& rkWork = *g_pkWork;
    const size_t uiNeeded = uiGoals + (bJointIsEffector ? 1u : 2u);
    if (rkWork.size() < uiNeeded) rkWork.resize(uiNeeded);
    for (uint32_t i = 0; i < uiGoals; ++i) {
        if (const NiIKController* pkEffector = kGoals[i]->GetEffector()) {
            rkWork[i] = {pkEffector->GetCachedRotation(), pkEffector->GetCachedPosition()};
        }
    }
    NiAVObject* pkObject = pkJoint->GetTargetObject();
    if (!pkObject) return;
    rkWork[uiGoals] = {pkObject->m_localRotate, pkObject->m_localTranslate};
    if (!bJointIsEffector) {
        rkWork[uiGoals + 1] = {pkJoint->GetCachedRotation(), pkJoint->GetCachedPosition()};
    }

    // 5. The predicted half step.
    pkJoint->ApplyDeltas(kD.data(), &kGoals);

    // 6. The gradient at the midpoint; the effectors go back to where they were.
    std::fill(kD.begin(), kD.end(), 0.0f);
    for (uint32_t i = 0; i < uiGoals; ++i) {
        Accumulate(kGoals[i], m_fGain);
        if (NiIKController* pkEffector = kGoals[i]->GetEffector()) {
            pkEffector->SetCachedWorld(rkWork[i].kRotation, rkWork[i].kPosition);
        }
    }

    // 7. The joint goes back to its saved pose.
    pkObject->m_localRotate = rkWork[uiGoals].kRotation;
    pkObject->m_localTranslate = rkWork[uiGoals].kPosition;
    if (!bJointIsEffector) {
        pkJoint->SetCachedWorld(rkWork[uiGoals + 1].kRotation, rkWork[uiGoals + 1].kPosition);
    }

    // 8. The full step from the saved pose with the midpoint gradient.
    pkJoint->ApplyDeltas(kD.data(), &kGoals);
}

void NiIKJtSolver::ReadFromStream(NiStream& kStream) {
    NiIKSolver::ReadFromStream(kStream);
    kStream.ReadFloat(m_fGain);
}

void NiIKJtSolver::WriteToStream(NiStream& kStream) const {
    NiIKSolver::WriteToStream(kStream);
    kStream.WriteFloat(m_fGain);
}

bool NiIKJtSolver::IsEqualTo(const NiObject* pkOther) const {
    if (!NiIKSolver::IsEqualTo(pkOther)) return false;
    const auto* pkSolver = NiCastTo<NiIKJtSolver>(pkOther);
    return pkSolver && m_fGain == pkSolver->m_fGain;
}
