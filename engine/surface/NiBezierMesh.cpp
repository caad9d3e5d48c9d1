// NiBezierMesh: shared control data, edge elevation, binding and tessellating the patches;
// record and copy.
#include "engine/surface/NiBezierMesh.h"

#include <algorithm>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiStream.h"
#include "engine/geometry/NiPickQuery.h"
#include "engine/surface/NiBezierPatch.h"

NI_IMPLEMENT_CLASS(NiBezierMesh, NiNode)
NI_IMPLEMENT_CONCRETE_LOADER(NiBezierMesh)

NiBezierMesh::NiBezierMesh() {
    m_usFlags = static_cast<uint16_t>(m_usFlags & ~((1u << ADAPTIVE_BIT) | (1u << COMPARED_BIT)));
}

template <class TVisit>
void NiBezierMesh::ForEachPatch(TVisit kVisit) {
    for (uint32_t i = 0; i < GetChildCount(); ++i) {
        NiRef<NiBezierPatch> spPatch = NiCastTo<NiBezierPatch>(GetChildAt(i));
        if (spPatch) kVisit(spPatch.Get());
    }
}

bool NiBezierMesh::SetControlData(std::vector<NiVec3> kPoints, std::vector<NiVec2> kTexture,
                                  std::vector<NiRgba> kColors, std::vector<uint16_t> kEdges) {
    const size_t n = kPoints.size();
    if (n > 0xFFFF || (!kTexture.empty() && kTexture.size() != n) ||
        (!kColors.empty() && kColors.size() != n) || kEdges.size() % 4 != 0 ||
        3 * (kEdges.size() / 4) > n)
        return false;
    for (uint16_t usIndex : kEdges) {
        if (usIndex >= n) return false;
    }
    m_kCtrlPoints = std::move(kPoints);
    m_kCtrlTexture = std::move(kTexture);
    m_kCtrlColors = std::move(kColors);
    m_kEdges = std::move(kEdges);
    return true;
}

bool NiBezierMesh::BindPatches() {
    bool bInside = true;
    ForEachPatch([&](NiBezierPatch* pkPatch) {
        const uint16_t* pusIndex = pkPatch->GetCtrlIndices();
        for (uint32_t i = 0; pusIndex && i < pkPatch->GetCtrlPointCount(); ++i) {
            bInside = bInside && pusIndex[i] < m_kCtrlPoints.size();
        }
    });
    if (!bInside) return false;
    ForEachPatch([&](NiBezierPatch* pkPatch) {
        if (!pkPatch->IsIndexed()) return;
        pkPatch->SetControlArrays(GetCtrlPoints(), GetCtrlTexture(), GetCtrlColors());
        if (!m_kCtrlTexture.empty()) pkPatch->SetTexSets(1);
        pkPatch->Tessellate(m_ucLevel);
    });
    return true;
}

void NiBezierMesh::SetTessellationLevel(uint8_t ucLevel) {
    if (ucLevel == m_ucLevel || ucLevel > m_ucMaxLevel) return;
    ForEachPatch([&](NiBezierPatch* pkPatch) { pkPatch->SetTessellationLevel(ucLevel); });
    m_ucLevel = ucLevel;
}

void NiBezierMesh::RetessellatePatches() {
    ForEachPatch([](NiBezierPatch* pkPatch) { pkPatch->Tessellate(pkPatch->GetLevel()); });
}

void NiBezierMesh::ElevateEdges() {
    const size_t n = m_kCtrlPoints.size();
    const size_t uiEdges = m_kEdges.size() / 4;
    for (size_t e = 0; e < uiEdges; ++e) {
        const uint16_t* pusEdge = &m_kEdges[4 * e];
        for (uint32_t b = 0; b < 3; ++b) {
            const size_t d = n - 3 * uiEdges + 3 * e + b;
            const float fA = static_cast<float>(b + 1) / 4.0f;
            const float fB = static_cast<float>(3 - b) / 4.0f;
            const uint16_t p = pusEdge[b], q = pusEdge[b + 1];
            m_kCtrlPoints[d] = m_kCtrlPoints[p] * fA + m_kCtrlPoints[q] * fB;
            if (!m_kCtrlTexture.empty()) m_kCtrlTexture[d] = m_kCtrlTexture[p] * fA + m_kCtrlTexture[q] * fB;
            if (!m_kCtrlColors.empty()) m_kCtrlColors[d] = m_kCtrlColors[p] * fA + m_kCtrlColors[q] * fB;
        }
    }
}

void NiBezierMesh::SetAdaptive(bool bOn) {
    if (IsAdaptive() == bOn) return;
    ForEachPatch([&](NiBezierPatch* pkPatch) { pkPatch->SetAdaptive(bOn); });
    if (bOn) m_usFlags = static_cast<uint16_t>(m_usFlags | (1u << ADAPTIVE_BIT));
    else m_usFlags = static_cast<uint16_t>(m_usFlags & ~(1u << ADAPTIVE_BIT));
}

void NiBezierMesh::ControlPointsChanged() {
    ElevateEdges();
    RetessellatePatches();
    RecomputeWorldBound();
}

bool NiBezierMesh::PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection,
                               NiPickQuery& kQuery) {
    if (kQuery.skipAppCulled && GetAppCulledFlag()) return false;
    bool bHit = false;
    ForEachPatch([&](NiBezierPatch* pkPatch) {
        bHit = pkPatch->PickWithRay(kOrigin, kDirection, kQuery) || bHit;
    });
    return bHit;
}

// ------------------------------------------------------------------------ copy and record

NiObject* NiBezierMesh::CreateCopy() {
    if (NiObject* pkDone = LookupCopy()) return pkDone;
    auto* pkCopy = new NiBezierMesh;
    CopyInto(pkCopy);
    pkCopy->m_ucMaxLevel = m_ucMaxLevel;
    pkCopy->m_ucLevel = m_ucLevel <= m_ucMaxLevel ? m_ucLevel : 0;
    pkCopy->m_kCtrlPoints = m_kCtrlPoints;
    pkCopy->m_kCtrlTexture = m_kCtrlTexture;
    pkCopy->m_kCtrlColors = m_kCtrlColors;
    pkCopy->m_kEdges = m_kEdges;
    return pkCopy;
}

void NiBezierMesh::FinishCopy(NiObject* pkCopy) {
    NiNode::FinishCopy(pkCopy);
    if (auto* pkMesh = NiCastTo<NiBezierMesh>(pkCopy)) pkMesh->BindPatches();
}

void NiBezierMesh::ReadFromStream(NiStream& kStream) {
    NiNode::ReadFromStream(kStream);
    uint16_t usCount = 0;
    kStream.ReadUInt16(usCount);
    kStream.ReadUInt8(m_ucLevel);
    kStream.ReadUInt8(m_ucMaxLevel);
    std::vector<NiVec3> kPoints;
    std::vector<NiVec2> kTexture;
    std::vector<NiRgba> kColors;
    NiReadBezierControlArrays(kStream, usCount, kPoints, kTexture, kColors);
    uint16_t usEdges = 0;
    kStream.ReadUInt16(usEdges);
    std::vector<uint16_t> kEdges(4u * usEdges);
    kStream.ReadUInt16Array(kEdges.data(), 4u * usEdges);
    if (kStream.HasFailed()) return;
    if (!SetControlData(std::move(kPoints), std::move(kTexture), std::move(kColors), std::move(kEdges))) {
        kStream.Fail(NI_STREAM_BAD_VALUE, "NiBezierMesh edge list outside its control points");
    }
}

void NiBezierMesh::ResolveLinks(NiStream& kStream) {
    NiNode::ResolveLinks(kStream);
    if (kStream.HasFailed()) return;
    if (!BindPatches()) {
        kStream.Fail(NI_STREAM_BAD_VALUE, "Bezier patch index outside its mesh's control points");
    }
}

void NiBezierMesh::WriteToStream(NiStream& kStream) const {
    NiNode::WriteToStream(kStream);
    const uint16_t usCount = static_cast<uint16_t>(m_kCtrlPoints.size());
    kStream.WriteUInt16(usCount);
    kStream.WriteUInt8(m_ucLevel);
    kStream.WriteUInt8(m_ucMaxLevel);
    NiWriteBezierControlArrays(kStream, usCount, m_kCtrlPoints.data(),
                               m_kCtrlTexture.empty() ? nullptr : m_kCtrlTexture.data(),
                               m_kCtrlColors.empty() ? nullptr : m_kCtrlColors.data());
    kStream.WriteUInt16(static_cast<uint16_t>(m_kEdges.size() / 4));
    kStream.WriteUInt16Array(m_kEdges.data(), static_cast<uint32_t>(m_kEdges.size()));
}

bool NiBezierMesh::IsEqualTo(const NiObject* pkOther) const {
    if (!NiNode::IsEqualTo(pkOther)) return false;
    const auto* pkMesh = NiCastTo<NiBezierMesh>(pkOther);
    const uint16_t usBits = (1u << ADAPTIVE_BIT) | (1u << COMPARED_BIT);
    return pkMesh && (m_usFlags & usBits) == (pkMesh->m_usFlags & usBits) &&
           m_ucLevel == pkMesh->m_ucLevel && m_ucMaxLevel == pkMesh->m_ucMaxLevel &&
           m_kCtrlPoints == pkMesh->m_kCtrlPoints && m_kCtrlTexture == pkMesh->m_kCtrlTexture &&
           m_kCtrlColors == pkMesh->m_kCtrlColors;
}
