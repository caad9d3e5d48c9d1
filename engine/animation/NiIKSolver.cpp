// NiIKSolver: preparation of a solve and the outer loop both solvers share; record.
#include "engine/animation/NiIKSolver.h"

#include <algorithm>
#include <cfloat>

#include "engine/animation/NiIKController.h"
#include "engine/animation/NiIKMaster.h"
#include "engine/animation/NiLoadedLink.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiIKSolver, NiObject)
NI_IMPLEMENT_ABSTRACT_LOADER(NiIKSolver)

namespace {
constexpr uint32_t MASTER_LINK_FIELD = 1;

}  // namespace

NiIKSolver::~NiIKSolver() = default;

void NiIKSolver::Prepare(float fTime) {
    NiIKMaster* pkMaster = m_pkMaster;
    if (!pkMaster) return;
    NiIKController* pkRoot = pkMaster->GetRootController();
    if (!pkRoot) return;

    // 1. Goal lists: each goal on its effector and every joint above it.
    pkRoot->ClearGoalLists();
    for (uint32_t g = 0; g < pkMaster->GetGoalCount(); ++g) {
        NiIKGoal* pkGoal = pkMaster->GetGoal(g);
        if (!pkGoal) continue;
        for (NiIKController* p = pkGoal->GetEffector(); p; p = p->GetParentIK()) {
            std::vector<NiIKGoal*>& rkList = p->GoalList();
            if (std::find(rkList.begin(), rkList.end(), pkGoal) == rkList.end()) {
                rkList.push_back(pkGoal);
            }
        }
    }

    // 2-3. The chain, children before parents, then largest chain index first.
    std::vector<NiIKController*>& rkChain = pkMaster->Chain();
    rkChain.clear();
    const uint32_t uiOrder = pkMaster->CollectChain(pkRoot, 3);
    pkMaster->SetChainOrder(uiOrder);
    if (uiOrder == NiIKMaster::ORDER_INCREASING) {
        std::reverse(rkChain.begin(), rkChain.end());
    } else if (uiOrder == NiIKMaster::ORDER_MIXED) {
        std::stable_sort(rkChain.begin(), rkChain.end(),
                         [](const NiIKController* a, const NiIKController* b) {
                             return a->m_uiChainIndex > b->m_uiChainIndex;
                         });
    }

    // 4. Back to the rest pose.
    if (!m_bIncremental || fTime == pkRoot->GetLoKeyTime()) {
        for (NiIKController* pkJoint : rkChain) {
            if (NiAVObject* pkObject = pkJoint->GetTargetObject()) {
                pkObject->m_localRotate = pkJoint->m_kRestRotation;
                pkObject->m_localTranslate = pkJoint->m_kRestTranslation;
            }
        }
    }
}

void NiIKSolver::RunSolveLoop(float fTime) {
    Prepare(fTime);
    NiIKMaster* pkMaster = m_pkMaster;
    if (!pkMaster || !pkMaster->GetRootController()) return;
    pkMaster->GetRootController()->RecomputeWorld();
    float fP1 = FLT_MAX, fO1 = FLT_MAX, fP2 = FLT_MAX, fO2 = FLT_MAX;
    for (int32_t i = 0; i < m_iMaxIterations; ++i) {
        float fP = 0.0f, fO = 0.0f;
        pkMaster->MaxErrors(fP, fO);
        if (fP < pkMaster->m_fPositionTolerance && fO < pkMaster->m_fOrientationTolerance) break;
        if (fP >= fP2 && fO >= fO2) break;  // no progress over two passes
        fP2 = fP1;
        fO2 = fO1;
        fP1 = fP;
        fO1 = fO;
        // A copy: a joint step never changes the chain, but the copy keeps the pass safe.
        const std::vector<NiIKController*> kChain = pkMaster->GetChain();
        for (NiIKController* pkJoint : kChain) StepJoint(pkJoint);
        if (pkMaster->GetChainOrder() == NiIKMaster::ORDER_DECREASING) {
            pkMaster->GetRootController()->RecomputeWorld();
        }
    }
}

void NiIKSolver::ReadFromStream(NiStream& kStream) {
    NiObject::ReadFromStream(kStream);
    uint32_t uiIterations = 0;
    uint8_t ucIncremental = 0;
    uint32_t uiMaster = 0;
    kStream.ReadUInt32(uiIterations);
    kStream.ReadUInt8(ucIncremental);
    kStream.ReadLinkId(uiMaster);
    m_iMaxIterations = static_cast<int32_t>(uiIterations);
    m_bIncremental = ucIncremental != 0;
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) {
        pkRecord->SetLinkId(MASTER_LINK_FIELD, uiMaster);
    }
}

void NiIKSolver::ResolveLinks(NiStream& kStream) {
    NiObject::ResolveLinks(kStream);
    // The master that holds the solver sets itself; the stored link only fills the gap.
    NiIKMaster* pkMaster = kStream.LookupLinkField<NiIKMaster>(MASTER_LINK_FIELD);
    if (!m_pkMaster) m_pkMaster = pkMaster;
}

void NiIKSolver::AfterLinks(NiStream& kStream) {
    NiObject::AfterLinks(kStream);
    if (!m_pkMaster) return;
    kStream.OnceLinked([this](const NiHeldObjects& kHeld) {
        m_pkMaster = NiKeepIfHeld(m_pkMaster, kHeld);
    });
}

void NiIKSolver::WriteToStream(NiStream& kStream) const {
    NiObject::WriteToStream(kStream);
    kStream.WriteUInt32(static_cast<uint32_t>(m_iMaxIterations));
    kStream.WriteUInt8(m_bIncremental ? 1 : 0);
    kStream.WriteLinkId(m_pkMaster);
}

bool NiIKSolver::IsEqualTo(const NiObject* pkOther) const {
    if (!NiObject::IsEqualTo(pkOther)) return false;
    const auto* pkSolver = NiCastTo<NiIKSolver>(pkOther);
    return pkSolver && m_iMaxIterations == pkSolver->m_iMaxIterations &&
           m_bIncremental == pkSolver->m_bIncremental;
}
