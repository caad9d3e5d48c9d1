// NiSkinController: deformation sum, bone bounds, renumbering, record, copy, equality.
#include "engine/geometry/NiSkinController.h"

#include <cstdio>
#include <vector>

#include "engine/core/NiBone.h"
#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiSystem.h"
#include "engine/geometry/NiGeometry.h"

NI_IMPLEMENT_CLASS(NiSkinController, NiTimeController)
NI_IMPLEMENT_ABSTRACT_LOADER(NiSkinController)

NiSkinController::~NiSkinController() { FreeSkin(); }

void NiSkinController::HoldBone(uint32_t uiBone, NiBone* pkBone) {
    if (pkBone) pkBone->AddRef();
    NiBone* pkOld = m_ppBones[uiBone];
    m_ppBones[uiBone] = pkBone;
    if (pkOld) pkOld->DecRefCount();
}

void NiSkinController::FreeSkin() {
    for (uint32_t b = 0; b < m_uiBones; ++b) {
        if (m_ppBones) HoldBone(b, nullptr);
        if (m_ppBoneWeights) NiFreeArray(m_ppBoneWeights[b]);
        if (m_ppBoneVertices) NiFreeArray(m_ppBoneVertices[b]);
    }
    NiFreeArray(m_ppBones);
    NiFreeArray(m_pBoneBounds);
    NiFreeArray(m_puiBoneVertexCounts);
    NiFreeArray(m_ppBoneWeights);
    NiFreeArray(m_ppBoneVertices);
    m_uiBones = 0;
}

void NiSkinController::AllocateBones(uint32_t uiBones) {
    FreeSkin();
    m_uiBones = uiBones;
    m_ppBones = NiAllocArray<NiBone*>(uiBones);
    m_puiBoneVertexCounts = NiAllocArray<uint32_t>(uiBones);
    m_ppBoneWeights = NiAllocArray<NiSkinRecord*>(uiBones);
    m_ppBoneVertices = NiAllocArray<uint16_t*>(uiBones);
}

void NiSkinController::SetSkin(uint32_t uiBones, NiBone* const* ppBones, const uint32_t* puiCounts,
                               const NiSkinRecord* const* ppRecords,
                               const uint16_t* const* ppVertices) {
    AllocateBones(uiBones);
    for (uint32_t b = 0; b < uiBones; ++b) {
        HoldBone(b, ppBones[b]);
        uint32_t n = puiCounts[b];
        m_puiBoneVertexCounts[b] = n;
        m_ppBoneWeights[b] = NiAllocArray<NiSkinRecord>(n);
        m_ppBoneVertices[b] = NiAllocArray<uint16_t>(n);
        for (uint32_t j = 0; j < n; ++j) {
            m_ppBoneWeights[b][j] = ppRecords[b][j];
            m_ppBoneVertices[b][j] = ppVertices[b][j];
        }
    }
    ComputeBoneBounds();
}

// ------------------------------------------------------------------------------ deformation

void NiSkinController::DeformVertices(NiVec3* pkOutput) {
    if (!pkOutput) return;
    const uint32_t n = TargetVertexCount();
    for (uint32_t i = 0; i < n; ++i) pkOutput[i] = NiVec3::Zero;
    for (uint32_t b = 0; b < m_uiBones; ++b) {
        const NiBone* pkBone = m_ppBones[b];
        if (!pkBone) continue;
        const NiBone::SkinTransform& kXform = pkBone->GetSkinTransform();
        const NiMat3 kM = kXform.rotate.Scaled(kXform.scale);
        const NiSkinRecord* pkRecords = m_ppBoneWeights[b];
        const uint16_t* pusVertices = m_ppBoneVertices[b];
        for (uint32_t j = 0; j < m_puiBoneVertexCounts[b]; ++j) {
            uint16_t i = pusVertices[j];
            if (i >= n) continue;
            const NiSkinRecord& r = pkRecords[j];
            NiVec3 kP = kM * NiVec3(r.x, r.y, r.z) + kXform.translate;
            pkOutput[i] += kP * r.weight;
        }
    }
}

void NiSkinController::ComputeBoneBounds() {
    if (m_uiBones == 0 || !m_puiBoneVertexCounts || !m_ppBoneWeights || !m_ppBoneVertices) return;
    if (!GetTarget() || m_pBoneBounds) return;
    const uint32_t n = TargetVertexCount();
    std::vector<NiVec3> kSum(n);
    for (uint32_t b = 0; b < m_uiBones; ++b) {
        for (uint32_t j = 0; j < m_puiBoneVertexCounts[b]; ++j) {
            uint16_t i = m_ppBoneVertices[b][j];
            if (i >= n) continue;
            const NiSkinRecord& r = m_ppBoneWeights[b][j];
            kSum[i] += NiVec3(r.x, r.y, r.z) * r.weight;
        }
    }
    m_pBoneBounds = NiAllocArray<NiBoundSphere>(m_uiBones);
    std::vector<NiVec3> kPoints;
    for (uint32_t b = 0; b < m_uiBones; ++b) {
        kPoints.clear();
        for (uint32_t j = 0; j < m_puiBoneVertexCounts[b]; ++j) {
            uint16_t i = m_ppBoneVertices[b][j];
            if (i < n) kPoints.push_back(kSum[i]);
        }
        m_pBoneBounds[b].ComputeFromPoints(static_cast<int>(kPoints.size()), kPoints.data());
    }
}

bool NiSkinController::ComputeSkinBound(NiBoundSphere& kBound) const {
    if (!m_pBoneBounds) return false;
    bool bFirst = true;
    NiBoundSphere kOut;
    for (uint32_t b = 0; b < m_uiBones; ++b) {
        const NiBone* pkBone = m_ppBones[b];
        if (!pkBone) continue;
        const NiBone::SkinTransform& kXform = pkBone->GetSkinTransform();
        NiBoundSphere kMoved;
        kMoved.SetTransformed(m_pBoneBounds[b], kXform.rotate, kXform.translate, kXform.scale);
        if (bFirst)
            kOut = kMoved;
        else
            kOut.Merge(kMoved);
        bFirst = false;
    }
    if (bFirst) return false;
    kBound = kOut;
    return true;
}

void NiSkinController::RemapVertices(uint16_t usOldCount, uint32_t, uint16_t,
                                     const uint16_t* pusTable) {
    if (!GetTarget() || !pusTable) return;
    for (uint32_t b = 0; b < m_uiBones; ++b) {
        uint32_t uiKept = 0;
        for (uint32_t j = 0; j < m_puiBoneVertexCounts[b]; ++j) {
            uint16_t usOld = m_ppBoneVertices[b][j];
            uint16_t usNew = usOld < usOldCount ? pusTable[usOld] : DROPPED_VERTEX;
            if (usNew == DROPPED_VERTEX) continue;
            m_ppBoneWeights[b][uiKept] = m_ppBoneWeights[b][j];
            m_ppBoneVertices[b][uiKept] = usNew;
            ++uiKept;
        }
        m_puiBoneVertexCounts[b] = uiKept;
    }
    NiFreeArray(m_pBoneBounds);
    ComputeBoneBounds();
}

// ------------------------------------------------------------------------------ copy

void NiSkinController::ForEachUnownedLink(
    const std::function<void(const NiObject*)>& kVisit) const {
    for (uint32_t i = 0; m_ppBones && i < m_uiBones; ++i) {
        if (m_ppBones[i]) kVisit(m_ppBones[i]);
    }
}

NiObject* NiSkinController::CreateCopy() {
    NiSkinController* pkCopy = CreateEmpty();
    if (pkCopy) CopyMembers(pkCopy);
    return pkCopy;
}

void NiSkinController::CopyMembers(NiSkinController* pkCopy) const {
    NiTimeController::CopyMembers(pkCopy);
    pkCopy->AllocateBones(m_uiBones);
    for (uint32_t b = 0; b < m_uiBones; ++b) {
        uint32_t n = m_puiBoneVertexCounts[b];
        pkCopy->m_puiBoneVertexCounts[b] = n;
        pkCopy->m_ppBoneWeights[b] = NiAllocArray<NiSkinRecord>(n);
        pkCopy->m_ppBoneVertices[b] = NiAllocArray<uint16_t>(n);
        for (uint32_t j = 0; j < n; ++j) {
            pkCopy->m_ppBoneWeights[b][j] = m_ppBoneWeights[b][j];
            pkCopy->m_ppBoneVertices[b][j] = m_ppBoneVertices[b][j];
        }
    }
    if (m_pBoneBounds) {
        pkCopy->m_pBoneBounds = NiAllocArray<NiBoundSphere>(m_uiBones);
        for (uint32_t b = 0; b < m_uiBones; ++b) pkCopy->m_pBoneBounds[b] = m_pBoneBounds[b];
    }
}

void NiSkinController::FinishCopy(NiObject* pkCopy) {
    NiTimeController::FinishCopy(pkCopy);
    NiSkinController* pkSkin = NiCastTo<NiSkinController>(pkCopy);
    if (!pkSkin || pkSkin->m_uiBones != m_uiBones) return;
    for (uint32_t b = 0; b < m_uiBones; ++b) {
        pkSkin->HoldBone(b, m_ppBones[b] ? NiCastTo<NiBone>(m_ppBones[b]->LookupCopy()) : nullptr);
    }
    pkSkin->ComputeBoneBounds();
}

// ------------------------------------------------------------------------------ stream

void NiSkinController::ReadFromStream(NiStream& kStream) {
    NiTimeController::ReadFromStream(kStream);
    uint32_t uiBones = 0;
    if (!kStream.ReadUInt32(uiBones)) return;
    if (uiBones == 0) {
        kStream.Fail(NI_STREAM_BAD_VALUE, "NiSkinController: a skin without bones");
        return;
    }
    // Each bone needs at least its count and its link id.
    if (!kStream.CheckCount(uiBones, 8, "NiSkinController bones")) return;
    AllocateBones(uiBones);
    if (!kStream.ReadUInt32Array(m_puiBoneVertexCounts, uiBones)) return;
    uint64_t uiTotal = 0;
    for (uint32_t b = 0; b < uiBones; ++b) uiTotal += m_puiBoneVertexCounts[b];
    if (!kStream.CheckCount(uiTotal, RECORD_BYTES, "NiSkinController records")) return;
    NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord();
    for (uint32_t b = 0; b < uiBones; ++b) {
        uint32_t uiId = 0;
        kStream.ReadLinkId(uiId);
        if (pkRecord) pkRecord->SetLinkId(LINK_FIELD_COUNT + b, uiId);
    }
    for (uint32_t b = 0; b < uiBones; ++b) {
        uint32_t n = m_puiBoneVertexCounts[b];
        m_ppBoneWeights[b] = NiAllocArray<NiSkinRecord>(n);
        m_ppBoneVertices[b] = NiAllocArray<uint16_t>(n);
        for (uint32_t j = 0; j < n; ++j) {
            NiSkinRecord& r = m_ppBoneWeights[b][j];
            kStream.ReadFloat(r.weight);
            kStream.ReadUInt16(m_ppBoneVertices[b][j]);
            kStream.ReadFloat(r.x);
            kStream.ReadFloat(r.y);
            if (!kStream.ReadFloat(r.z)) return;
        }
    }
}

void NiSkinController::ResolveLinks(NiStream& kStream) {
    NiTimeController::ResolveLinks(kStream);
    NiLinkRecord* pkRecord = kStream.GetCurrentLinkRecord();
    if (!pkRecord) return;
    // The bones are taken once every holding link of the file is in place (AfterLinks).
    for (uint32_t b = 0; b < m_uiBones; ++b) {
        if (!kStream.LookupLinkField<NiBone>(LINK_FIELD_COUNT + b)) {
            if (!kStream.HasFailed()) {
                kStream.Fail(NI_STREAM_BAD_VALUE, "NiSkinController: a bone link names no bone");
            }
            return;
        }
    }
}

void NiSkinController::AfterLinks(NiStream& kStream) {
    NiTimeController::AfterLinks(kStream);
    if (kStream.HasFailed()) return;
    std::vector<NiObject*> kBones(m_uiBones, nullptr);
    for (uint32_t b = 0; b < m_uiBones; ++b) {
        kBones[b] = kStream.LookupLinkField<NiBone>(LINK_FIELD_COUNT + b);
    }
    // A bone that holds, through its subtree, the shape this skin moves would close a
    // reference loop that is never freed. The skin is dropped from its target (the shape
    // stays, unskinned) rather than failing a file that is otherwise sound.
    if (kStream.HoldsThroughLinks(kBones.data(), kBones.size(), this)) {
        char acText[160];
        std::snprintf(acText, sizeof(acText),
                      "%s dropped: one of its bones holds the shape it moves\n", GetClassName());
        NiOutputDebugString(acText);
        AttachToTarget(nullptr);
        FreeSkin();
        return;
    }
    for (uint32_t b = 0; b < m_uiBones; ++b) HoldBone(b, static_cast<NiBone*>(kBones[b]));
    if (!GetTarget()) return;
    // A target of another class has arrays of another size than the records expect.
    if (!AcceptsTarget(GetTarget())) {
        char acText[128];
        std::snprintf(acText, sizeof(acText), "%s cannot skin a %s", GetClassName(),
                      GetTarget()->GetClassName());
        kStream.Fail(NI_STREAM_WRONG_LINK_CLASS, acText);
        return;
    }
    // The target's data is known once every object has resolved its links.
    const uint32_t n = TargetVertexCount();
    for (uint32_t b = 0; b < m_uiBones; ++b) {
        for (uint32_t j = 0; j < m_puiBoneVertexCounts[b]; ++j) {
            if (m_ppBoneVertices[b][j] >= n) {
                char acText[128];
                std::snprintf(acText, sizeof(acText),
                              "%s: bone %u moves vertex %u of a target with %u vertices",
                              GetClassName(), b, m_ppBoneVertices[b][j], n);
                kStream.Fail(NI_STREAM_BAD_VALUE, acText);
                return;
            }
        }
    }
    // Bounds built before the target's data was known are made again.
    NiFreeArray(m_pBoneBounds);
    ComputeBoneBounds();
}

bool NiSkinController::CollectForWrite(NiStream& kStream) {
    if (!NiTimeController::CollectForWrite(kStream)) return false;
    for (uint32_t b = 0; b < m_uiBones; ++b) {
        if (m_ppBones[b] && !m_ppBones[b]->CollectForWrite(kStream)) return false;
    }
    return true;
}

void NiSkinController::WriteToStream(NiStream& kStream) const {
    NiTimeController::WriteToStream(kStream);
    kStream.WriteUInt32(m_uiBones);
    kStream.WriteUInt32Array(m_puiBoneVertexCounts, m_uiBones);
    for (uint32_t b = 0; b < m_uiBones; ++b) kStream.WriteLinkId(m_ppBones[b]);
    for (uint32_t b = 0; b < m_uiBones; ++b) {
        for (uint32_t j = 0; j < m_puiBoneVertexCounts[b]; ++j) {
            const NiSkinRecord& r = m_ppBoneWeights[b][j];
            kStream.WriteFloat(r.weight);
            kStream.WriteUInt16(m_ppBoneVertices[b][j]);
            kStream.WriteFloat(r.x);
            kStream.WriteFloat(r.y);
            kStream.WriteFloat(r.z);
        }
    }
}

bool NiSkinController::IsEqualTo(const NiObject* pkOther) const {
    if (!NiTimeController::IsEqualTo(pkOther)) return false;
    const NiSkinController* pkSkin = NiCastTo<NiSkinController>(pkOther);
    if (!pkSkin || pkSkin->m_uiBones != m_uiBones) return false;
    for (uint32_t b = 0; b < m_uiBones; ++b) {
        const NiBone* pkA = m_ppBones[b];
        const NiBone* pkB = pkSkin->m_ppBones[b];
        if ((pkA == nullptr) != (pkB == nullptr)) return false;
        if (pkA && pkA != pkB && !pkA->IsEqualTo(pkB)) return false;
        uint32_t n = m_puiBoneVertexCounts[b];
        if (n != pkSkin->m_puiBoneVertexCounts[b]) return false;
        for (uint32_t j = 0; j < n; ++j) {
            const NiSkinRecord& r = m_ppBoneWeights[b][j];
            const NiSkinRecord& s = pkSkin->m_ppBoneWeights[b][j];
            if (r.weight != s.weight || r.x != s.x || r.y != s.y || r.z != s.z ||
                m_ppBoneVertices[b][j] != pkSkin->m_ppBoneVertices[b][j]) {
                return false;
            }
        }
    }
    return true;
}
