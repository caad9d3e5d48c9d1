// NiIKMaster: solve, errors, chain collection; record.
#include "engine/animation/NiIKMaster.h"

#include <algorithm>

#include "engine/animation/NiIKController.h"
#include "engine/animation/NiLoadedLink.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiIKMaster, NiObject)

namespace {

// Link ids of a master's record.
class NiIKMasterLinkRecord : public NiLinkRecord {
public:
    std::vector<uint32_t> m_kGoals;
    uint32_t m_uiSolver = 0;
    uint32_t m_uiRoot = 0;
    std::vector<uint32_t> m_kChain;
};

bool ReadIds(NiStream& kStream, std::vector<uint32_t>& rkIds, const char* pcWhat) {
    uint32_t uiCount = 0;
    if (!kStream.ReadUInt32(uiCount) || !kStream.CheckCount(uiCount, 4, pcWhat)) return false;
    rkIds.resize(uiCount);
    return kStream.ReadUInt32Array(rkIds.data(), uiCount);
}

}  // namespace

void NiIKMaster::CreateFromStream(NiStream& kStream, NiObject*& rpkObject) {
    auto* pkObject = new NiIKMaster;
    kStream.StartObject(pkObject, new NiIKMasterLinkRecord);
    rpkObject = pkObject;
    pkObject->ReadFromStream(kStream);
}

bool NiIKMaster::RegisterLoader() {
    static bool s_bRegistered = false;
    if (s_bRegistered) return false;
    s_bRegistered = true;
    NiClassLoaderMap::Insert("NiIKMaster", &CreateFromStream);
    return true;
}

NiIKMaster::~NiIKMaster() {
    if (m_spSolver && m_spSolver->GetMaster() == this) m_spSolver->SetMaster(nullptr);
}

void NiIKMaster::SetSolver(NiIKSolver* pkSolver) {
    if (m_spSolver && m_spSolver->GetMaster() == this) m_spSolver->SetMaster(nullptr);
    m_spSolver = pkSolver;
    if (pkSolver) pkSolver->SetMaster(this);
}

void NiIKMaster::Solve(float fTime) {
    if (m_pkRootController && m_spSolver) m_spSolver->Solve(fTime);
}

void NiIKMaster::MaxErrors(float& rfPosition, float& rfOrientation) const {
    rfPosition = 0.0f;
    rfOrientation = 0.0f;
    for (const NiRef<NiIKGoal>& rspGoal : m_kGoals) {
        if (!rspGoal) continue;
        rfPosition = std::max(rfPosition, rspGoal->PositionError().SqrLength());
        rfOrientation = std::max(rfOrientation, rspGoal->OrientationError().SqrLength());
    }
}

uint32_t NiIKMaster::CollectChain(NiIKController* pkController, uint32_t uiOrderSoFar) {
    if (auto* pkNode = NiCastTo<NiNode>(pkController->GetTarget())) {
        for (uint32_t i = 0; i < pkNode->GetChildCount(); ++i) {
            NiAVObject* pkChild = pkNode->GetChildAt(i);
            if (!pkChild) continue;
            for (NiTimeController* p = pkChild->FirstController(); p; p = p->GetNext()) {
                auto* pkJoint = NiCastTo<NiIKController>(p);
                if (pkJoint && pkJoint->GetMaster() == this) {
                    uiOrderSoFar = CollectChain(pkJoint, uiOrderSoFar);
                }
            }
        }
    }
    m_kChain.push_back(pkController);
    if (m_kChain.size() < 2 || uiOrderSoFar == ORDER_MIXED) return uiOrderSoFar;
    const NiIKController* pkPrevious = m_kChain[m_kChain.size() - 2];
    const uint32_t uiThis =
        pkPrevious->m_uiChainIndex < pkController->m_uiChainIndex ? ORDER_INCREASING : ORDER_DECREASING;
    if (uiOrderSoFar == 3 || uiOrderSoFar == uiThis) return uiThis;
    return ORDER_MIXED;
}

void NiIKMaster::ReadFromStream(NiStream& kStream) {
    NiObject::ReadFromStream(kStream);
    auto* pkRecord = dynamic_cast<NiIKMasterLinkRecord*>(kStream.GetCurrentLinkRecord());
    NiIKMasterLinkRecord kScratch;
    if (!pkRecord) pkRecord = &kScratch;
    kStream.ReadFloat(m_fPositionTolerance);
    kStream.ReadFloat(m_fOrientationTolerance);
    if (!ReadIds(kStream, pkRecord->m_kGoals, "goal count")) return;
    kStream.ReadLinkId(pkRecord->m_uiSolver);
    kStream.ReadLinkId(pkRecord->m_uiRoot);
    if (!ReadIds(kStream, pkRecord->m_kChain, "chain count")) return;
    kStream.ReadUInt32(m_uiChainOrder);
}

void NiIKMaster::ResolveLinks(NiStream& kStream) {
    NiObject::ResolveLinks(kStream);
    auto* pkRecord = dynamic_cast<NiIKMasterLinkRecord*>(kStream.GetCurrentLinkRecord());
    if (!pkRecord) return;
    m_kGoals.clear();
    for (uint32_t uiId : pkRecord->m_kGoals) m_kGoals.emplace_back(kStream.LookupLinkAs<NiIKGoal>(uiId));
    SetSolver(kStream.LookupLinkAs<NiIKSolver>(pkRecord->m_uiSolver));
    m_pkRootController = kStream.LookupLinkAs<NiIKController>(pkRecord->m_uiRoot);
    m_kChain.clear();
    for (uint32_t uiId : pkRecord->m_kChain) {
        if (NiIKController* pkJoint = kStream.LookupLinkAs<NiIKController>(uiId)) {
            m_kChain.push_back(pkJoint);
        }
    }
}

void NiIKMaster::AfterLinks(NiStream& kStream) {
    NiObject::AfterLinks(kStream);
    if (!m_pkRootController && m_kChain.empty()) return;
    kStream.OnceLinked([this](const NiHeldObjects& kHeld) {
        m_pkRootController = NiKeepIfHeld(m_pkRootController, kHeld);
        std::erase_if(m_kChain,
                      [&kHeld](const NiIKController* pkJoint) { return !kHeld.Contains(pkJoint); });
    });
}

bool NiIKMaster::CollectForWrite(NiStream& kStream) {
    if (!NiObject::CollectForWrite(kStream)) return false;
    if (m_spSolver) m_spSolver->CollectForWrite(kStream);
    for (const NiRef<NiIKGoal>& rspGoal : m_kGoals) {
        if (rspGoal) rspGoal->CollectForWrite(kStream);
    }
    return true;
}

void NiIKMaster::WriteToStream(NiStream& kStream) const {
    NiObject::WriteToStream(kStream);
    kStream.WriteFloat(m_fPositionTolerance);
    kStream.WriteFloat(m_fOrientationTolerance);
    kStream.WriteUInt32(static_cast<uint32_t>(m_kGoals.size()));
    for (const NiRef<NiIKGoal>& rspGoal : m_kGoals) kStream.WriteLinkId(rspGoal);
    kStream.WriteLinkId(m_spSolver);
    kStream.WriteLinkId(m_pkRootController);
    kStream.WriteUInt32(static_cast<uint32_t>(m_kChain.size()));
    for (const NiIKController* pkJoint : m_kChain) kStream.WriteLinkId(pkJoint);
    kStream.WriteUInt32(m_uiChainOrder);
}

bool NiIKMaster::IsEqualTo(const NiObject* pkOther) const {
    if (!NiObject::IsEqualTo(pkOther)) return false;
    const auto* pkMaster = NiCastTo<NiIKMaster>(pkOther);
    if (!pkMaster || m_fPositionTolerance != pkMaster->m_fPositionTolerance ||
        m_fOrientationTolerance != pkMaster->m_fOrientationTolerance ||
        m_kGoals.size() != pkMaster->m_kGoals.size() || m_kChain.size() != pkMaster->m_kChain.size() ||
        m_uiChainOrder != pkMaster->m_uiChainOrder)
        return false;
    const NiIKSolver* pkA = m_spSolver;
    const NiIKSolver* pkB = pkMaster->m_spSolver;
    if ((pkA == nullptr) != (pkB == nullptr) || (pkA && !pkA->IsEqualTo(pkB))) return false;
    const NiIKController* pkRootA = m_pkRootController;
    const NiIKController* pkRootB = pkMaster->m_pkRootController;
    if ((pkRootA == nullptr) != (pkRootB == nullptr)) return false;
    return !pkRootA || pkRootA->NiTimeController::IsEqualTo(pkRootB);
}
