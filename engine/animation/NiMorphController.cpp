// NiMorphController: reading the older morph record and converting it to a morpher.
#include "engine/animation/NiMorphController.h"

#include <cmath>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiMorphController, NiTimeController)

namespace {
// Old flag bits and the morpher's.
constexpr uint16_t OLD_APP_INIT_BIT = 0;
constexpr uint16_t OLD_UPDATE_NORMALS_BIT = 5;
// Weight keys the conversion may make (targets × stored keys).
constexpr uint64_t MAX_CONVERTED_KEYS = uint64_t(1) << 22;
}  // namespace

void NiMorphController::CreateFromStream(NiStream& kStream, NiObject*& rpkObject) {
    auto* pkOld = new NiMorphController;
    kStream.StartObject(pkOld);
    rpkObject = pkOld;
    pkOld->ReadFromStream(kStream);
    if (kStream.HasFailed()) return;
    NiMorpherController* pkNew = pkOld->Convert();
    // Every link to the old record now names the morpher; the stream still holds the old
    // object and releases it when the load ends.
    if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) {
        kStream.ReplaceLinkedObject(pkRecord->GetLinkId(0), pkNew);
    }
    rpkObject = pkNew;
}

bool NiMorphController::RegisterLoader() {
    static bool s_bRegistered = false;
    if (s_bRegistered) return false;
    s_bRegistered = true;
    NiClassLoaderMap::Insert("NiMorphController", &CreateFromStream);
    return true;
}

void NiMorphController::ReadFromStream(NiStream& kStream) {
    NiTimeController::ReadFromStream(kStream);
    uint32_t uiKeys = 0, eType = 0;
    kStream.ReadUInt32(m_uiNumTargets);
    kStream.ReadUInt32(m_uiNumVerts);
    kStream.ReadUInt32(uiKeys);
    float afBound[4];
    kStream.ReadFloatArray(afBound, 4);
    kStream.ReadUInt32(eType);
    if (!m_kKeys.ReadKeysOfType(kStream, uiKeys, eType, m_uiNumTargets, "morph key count")) return;
    // Every target stores its vertices, and the conversion gives every target a key per
    // stored key: both must stay within what a file of this size can mean.
    if (!kStream.CheckCount(m_uiNumTargets, 1, "morph target count") ||
        !kStream.CheckCount(uint64_t(m_uiNumTargets) * m_uiNumVerts, 12, "morph vertex count")) {
        return;
    }
    if (uint64_t(m_uiNumTargets) * uiKeys > MAX_CONVERTED_KEYS) {
        kStream.Fail(NI_STREAM_BAD_VALUE, "NiMorphController targets times keys too large");
        return;
    }
    // The vertices are made per target: a vertex count without targets asks for nothing.
    m_kTargets.assign(m_uiNumTargets, std::vector<NiVec3>());
    for (std::vector<NiVec3>& rkTarget : m_kTargets) {
        rkTarget.resize(m_uiNumVerts);
        if (!kStream.ReadFloatArray(reinterpret_cast<float*>(rkTarget.data()), m_uiNumVerts * 3)) return;
    }
    if (m_kKeys.GetNumKeys() > 0) {
        SetKeyTimes(m_kKeys.GetKeys()[0]->m_fTime, m_kKeys.GetKeys()[m_kKeys.GetNumKeys() - 1]->m_fTime);
    }
}

NiMorpherController* NiMorphController::Convert() const {
    const uint32_t eType = m_kKeys.GetKeyType();
    auto* pkData = new NiMorphData;
    pkData->ReplaceTargets(m_uiNumTargets, m_uiNumVerts);
    pkData->SetRelative(eType == NiAnimationKey::KEY_MULTI_TCB);
    const uint32_t uiKeys = m_kKeys.GetNumKeys();
    for (uint32_t i = 0; i < m_uiNumTargets; ++i) {
        NiMorphTarget* pkTarget = pkData->GetTarget(i);
        pkTarget->m_kVertices = m_kTargets[i];
        if (uiKeys == 0) continue;
        NiFloatKey** ppkKeys = new NiFloatKey*[uiKeys];
        for (uint32_t k = 0; k < uiKeys; ++k) {
            const NiFloatKey* pkSource = m_kKeys.GetKeys()[k];
            float fValue = 0.0f;
            if (eType == NiAnimationKey::KEY_MULTI_TCB) {
                const auto* pkMulti = static_cast<const NiMultiTCBFloatKey*>(pkSource);
                fValue = i < pkMulti->m_uiNumValues ? pkMulti->m_pfValues[i] : 0.0f;
            } else {
                fValue = std::trunc(pkSource->m_fValue + 0.5f) == static_cast<float>(i) ? 1.0f : 0.0f;
            }
            // Keys without tension, continuity and bias take 0 for each.
            float fTension = 0.0f, fContinuity = 0.0f, fBias = 0.0f;
            if (eType == NiAnimationKey::KEY_TCB || eType == NiAnimationKey::KEY_MULTI_TCB ||
                eType == NiAnimationKey::KEY_TARGET_TCB) {
                const auto* pkTCB = static_cast<const NiTCBFloatKey*>(pkSource);
                fTension = pkTCB->m_fTension;
                fContinuity = pkTCB->m_fContinuity;
                fBias = pkTCB->m_fBias;
            }
            ppkKeys[k] = new NiTCBFloatKey(pkSource->m_fTime, fValue, fTension, fContinuity, fBias);
        }
        const auto* pkOps = NiFloatKeyTable::GetOperations(NiAnimationKey::KEY_TCB);
        if (pkOps && pkOps->pfnFillDerived) pkOps->pfnFillDerived(ppkKeys, uiKeys, 0);
        pkTarget->m_kKeys.Replace(ppkKeys, uiKeys, NiAnimationKey::KEY_TCB);
    }

    auto* pkNew = new NiMorpherController;
    pkNew->SetData(pkData);
    const uint16_t usOld = GetFlags();
    uint16_t usFlags = static_cast<uint16_t>(usOld & (CYCLETYPE_MASK << CYCLETYPE_POS));
    usFlags |= static_cast<uint16_t>(usOld & (1u << OLD_APP_INIT_BIT));
    if (!((usOld >> OLD_APP_INIT_BIT) & 1u)) usFlags |= static_cast<uint16_t>(1u << ACTIVE_BIT);
    if ((usOld >> OLD_UPDATE_NORMALS_BIT) & 1u) {
        usFlags |= static_cast<uint16_t>(1u << NiMorpherController::UPDATE_NORMALS_BIT);
    }
    pkNew->TakeControllerFields(*this, usFlags);
    return pkNew;
}
