// NiMorpherController: weighted target sums onto vertices or control points; record with
// the inline legacy form.
#include "engine/animation/NiMorpherController.h"

#include <algorithm>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiTriBasedGeom.h"

NI_IMPLEMENT_CLASS(NiMorpherController, NiTimeController)
NI_IMPLEMENT_CONCRETE_LOADER(NiMorpherController)

namespace {
constexpr uint32_t DATA_LINK_FIELD = NiTimeController::LINK_FIELD_COUNT;
NiMorpherController::ControlPointHooks g_kHooks;
}  // namespace

void NiMorpherController::SetControlPointHooks(const ControlPointHooks& kHooks) { g_kHooks = kHooks; }

void NiMorpherController::AdvanceTo(float fTime) {
    if (!m_spData || !IsActive() || fTime == GetLastTime()) return;
    m_bPending = true;
    m_fPendingTime = fTime;
}

void NiMorpherController::ApplyResult() {
    if (!m_bPending || !m_spData) return;
    const float t = ComputeLocalTime(m_fPendingTime);
    NiObjectNET* pkTarget = GetTarget();
    NiVec3* pkOut = nullptr;
    uint32_t uiCount = 0;
    NiTriBasedGeom* pkShape = NiCastTo<NiTriBasedGeom>(pkTarget);
    NiGeometryData* pkGeomData = pkShape ? pkShape->ModelData() : nullptr;
    if (pkShape) {
        if (!pkGeomData) return;
        pkOut = pkGeomData->m_pVertex;
        uiCount = pkGeomData->m_usVertices;
    } else if (pkTarget && g_kHooks.pfnPoints) {
        pkOut = g_kHooks.pfnPoints(pkTarget, uiCount);
    }
    if (!pkOut) return;
    // Never more positions than the target holds (nor than the targets carry).
    const uint32_t uiVerts = std::min(uiCount, m_spData->GetNumVertsPerTarget());
    std::fill(pkOut, pkOut + uiVerts, NiVec3());
    for (uint32_t i = 0; i < m_spData->GetNumTargets(); ++i) {
        NiMorphTarget* pkMorph = m_spData->GetTarget(i);
        float fWeight = 1.0f;
        if (i != 0 || !m_spData->IsRelative()) {
            if (pkMorph->m_kKeys.GetNumKeys() == 0) continue;
            fWeight = NiFloatKeyTable::Evaluate(t, pkMorph->m_kKeys.GetKeys(),
                                                pkMorph->m_kKeys.GetKeyType(),
                                                pkMorph->m_kKeys.GetNumKeys(), pkMorph->m_uiLastIndex);
        }
        const NiVec3* pkSource = pkMorph->m_kVertices.data();
        for (uint32_t j = 0; j < uiVerts; ++j) pkOut[j] += pkSource[j] * fWeight;
    }
    if (pkShape) {
        if (((GetFlags() >> UPDATE_NORMALS_BIT) & 1u) && pkGeomData->m_pNormal) {
            pkShape->RebuildNormals();
        }
        pkGeomData->MarkChanged();
    } else if (g_kHooks.pfnChanged) {
        g_kHooks.pfnChanged(pkTarget);
    }
}

void NiMorpherController::ClearAppliedFlags() {
    NiTimeController::ClearAppliedFlags();
    m_bPending = false;
}

bool NiMorpherController::AcceptsTarget(NiObjectNET* pkObject) {
    if (NiCastTo<NiTriBasedGeom>(pkObject)) return true;
    uint32_t uiCount = 0;
    return pkObject && g_kHooks.pfnPoints && g_kHooks.pfnPoints(pkObject, uiCount);
}

NiObject* NiMorpherController::CreateCopy() {
    auto* pkCopy = new NiMorpherController;
    CopyMembers(pkCopy);
    pkCopy->m_spData = m_spData;
    return pkCopy;
}

void NiMorpherController::TakeControllerFields(const NiTimeController& kSource, uint16_t usFlags) {
    SetFlagField(usFlags, 0xFFFF, 0);
    SetFrequency(kSource.GetFrequency());
    SetPhase(kSource.GetPhase());
    SetKeyTimes(kSource.GetLoKeyTime(), kSource.GetHiKeyTime());
}

void NiMorpherController::ReadFromStream(NiStream& kStream) {
    NiTimeController::ReadFromStream(kStream);
    if (!kStream.IsVersionBelow(LINKED_DATA_VERSION)) {
        uint32_t uiData = 0;
        kStream.ReadLinkId(uiData);
        if (NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord()) {
            pkRecord->SetLinkId(DATA_LINK_FIELD, uiData);
        }
        return;
    }
    ReadInlineMorph(kStream);
}

void NiMorpherController::ReadInlineMorph(NiStream& kStream) {
    uint32_t uiTargets = 0, uiVerts = 0;
    kStream.ReadUInt32(uiTargets);
    kStream.ReadUInt32(uiVerts);
    // Counts and types (8 bytes per target), and base plus targets of V vertices.
    if (!kStream.CheckCount(uiTargets, 8, "morph target count")) return;
    if (!kStream.CheckCount((uint64_t(uiTargets) + 1) * uiVerts, 12, "morph vertex count")) return;
    std::vector<uint32_t> kCounts(uiTargets), kTypes(uiTargets);
    kStream.ReadUInt32Array(kCounts.data(), uiTargets);
    kStream.ReadUInt32Array(kTypes.data(), uiTargets);
    NiRef<NiMorphData> spData = new NiMorphData;
    spData->ReplaceTargets(uiTargets + 1, uiVerts);
    spData->SetRelative(true);
    for (uint32_t i = 0; i < uiTargets; ++i) {
        NiFloatKeySequence& rkKeys = spData->GetTarget(i + 1)->m_kKeys;
        if (!rkKeys.ReadKeysOfType(kStream, kCounts[i], kTypes[i], uiTargets, "morph key count"))
            return;
        // Weights were stored in percent.
        for (uint32_t k = 0; k < rkKeys.GetNumKeys(); ++k) {
            NiFloatKey* pkKey = rkKeys.GetKeys()[k];
            pkKey->m_fValue *= LEGACY_WEIGHT_SCALE;
            if (kTypes[i] == NiAnimationKey::KEY_BEZIER) {
                auto* pkBez = static_cast<NiBezFloatKey*>(pkKey);
                pkBez->m_fInTan *= LEGACY_WEIGHT_SCALE;
                pkBez->m_fOutTan *= LEGACY_WEIGHT_SCALE;
            }
        }
        const auto* pkOps = NiFloatKeyTable::GetOperations(kTypes[i]);
        if (pkOps && pkOps->pfnFillDerived && rkKeys.GetNumKeys() > 0) {
            pkOps->pfnFillDerived(rkKeys.GetKeys(), rkKeys.GetNumKeys(), uiTargets);
        }
    }
    for (uint32_t i = 0; i <= uiTargets; ++i) {
        std::vector<NiVec3>& rkVerts = spData->GetTarget(i)->m_kVertices;
        if (!kStream.ReadFloatArray(reinterpret_cast<float*>(rkVerts.data()), uiVerts * 3)) return;
    }
    m_spData = spData;
}

void NiMorpherController::ResolveLinks(NiStream& kStream) {
    NiTimeController::ResolveLinks(kStream);
    // Inline (or converted) data stays when the record names none.
    if (NiMorphData* pkData = kStream.LookupLinkField<NiMorphData>(DATA_LINK_FIELD)) {
        m_spData = pkData;
    }
}

bool NiMorpherController::CollectForWrite(NiStream& kStream) {
    if (!NiTimeController::CollectForWrite(kStream)) return false;
    if (m_spData) m_spData->CollectForWrite(kStream);
    return true;
}

void NiMorpherController::WriteToStream(NiStream& kStream) const {
    NiTimeController::WriteToStream(kStream);
    kStream.WriteLinkId(m_spData);
}

bool NiMorpherController::IsEqualTo(const NiObject* pkOther) const {
    if (!NiTimeController::IsEqualTo(pkOther)) return false;
    const auto* pkM = NiCastTo<NiMorpherController>(pkOther);
    if (!pkM) return false;
    const NiMorphData* pkA = m_spData;
    const NiMorphData* pkB = pkM->m_spData;
    if (!pkA || !pkB) return !pkA && !pkB;
    return pkA->IsEqualTo(pkB);
}
