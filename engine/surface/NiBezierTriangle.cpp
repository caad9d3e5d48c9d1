// Triangular Bezier patches: basis, uniform tessellation, record, copy.
#include "engine/surface/NiBezierTriangle.h"

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiStream.h"
#include "engine/surface/NiBezierBasis.h"

NI_IMPLEMENT_CLASS(NiBezierTriangle, NiBezierPatch)
NI_IMPLEMENT_ABSTRACT_LOADER(NiBezierTriangle)
NI_IMPLEMENT_CLASS(NiBezierTriangle2, NiBezierTriangle)
NI_IMPLEMENT_CONCRETE_LOADER(NiBezierTriangle2)
NI_IMPLEMENT_CLASS(NiBezierTriangle3, NiBezierTriangle)
NI_IMPLEMENT_CONCRETE_LOADER(NiBezierTriangle3)
NI_IMPLEMENT_CLASS(NiBezierTriangle4, NiBezierTriangle)
NI_IMPLEMENT_CONCRETE_LOADER(NiBezierTriangle4)

uint32_t NiBezierTriangle::ExpectedCtrlPoints() const {
    return NiBezierTriangleCount(GetDegree());
}

void NiBezierTriangle::EvaluateBasis(float fU, float fV) {
    const bool bDerivatives = WantsNormals();
    NiBezierTriangleBasis(GetDegree(), fU, fV, m_kBasis.data(),
                          bDerivatives ? m_kBasisDu.data() : nullptr,
                          bDerivatives ? m_kBasisDv.data() : nullptr);
}

void NiBezierTriangle::TessellateUniform(uint8_t ucLevel) {
    const uint32_t n = 1u << ucLevel;
    AllocateTessBuffers((n + 1) * (n + 2) / 2, n * n);
    const float fStep = 1.0f / static_cast<float>(n);
    for (uint32_t r = 0; r <= n; ++r) {
        for (uint32_t c = 0; c + r <= n; ++c) EvaluatePoint(c * fStep, r * fStep);
    }
    auto Index = [n](uint32_t c, uint32_t r) {
        return static_cast<uint16_t>(r * (2 * n + 3 - r) / 2 + c);
    };
    for (uint32_t r = 0; r < n; ++r) {
        for (uint32_t c = 0; c + r < n; ++c) {
            const uint16_t p = Index(c, r), q = Index(c, r + 1);
            AddTriangle(p, p + 1, q);
            if (c + 1 < n - r) AddTriangle(p + 1, q + 1, q);
        }
    }
}

void NiBezierTriangle::ReadFromStream(NiStream& kStream) {
    NiBezierPatch::ReadFromStream(kStream);
    kStream.ReadUInt32Array(m_auiNeighbour, EDGE_COUNT);
    kStream.ReadInt16(m_asNeighbourEdge[0]);
    kStream.ReadInt16(m_asNeighbourEdge[1]);
    kStream.ReadInt16(m_asNeighbourEdge[2]);
    if (!kStream.HasFailed() && !IsIndexed()) Tessellate(m_ucLevel);
}

void NiBezierTriangle::WriteToStream(NiStream& kStream) const {
    NiBezierPatch::WriteToStream(kStream);
    kStream.WriteUInt32Array(m_auiNeighbour, EDGE_COUNT);
    for (int16_t sEdge : m_asNeighbourEdge) kStream.WriteInt16(sEdge);
}

bool NiBezierTriangle::IsEqualTo(const NiObject* pkOther) const {
    if (!NiBezierPatch::IsEqualTo(pkOther)) return false;
    const auto* pkT = NiCastTo<NiBezierTriangle>(pkOther);
    if (!pkT) return false;
    for (uint32_t e = 0; e < EDGE_COUNT; ++e) {
        if (m_auiNeighbour[e] != pkT->m_auiNeighbour[e] ||
            m_asNeighbourEdge[e] != pkT->m_asNeighbourEdge[e])
            return false;
    }
    return true;
}

void NiBezierTriangle::CopyTriangleMembers(NiBezierTriangle* pkCopy) {
    CopyMembers(pkCopy);
    for (uint32_t e = 0; e < EDGE_COUNT; ++e) {
        pkCopy->m_auiNeighbour[e] = m_auiNeighbour[e];
        pkCopy->m_asNeighbourEdge[e] = m_asNeighbourEdge[e];
    }
    if (!pkCopy->IsIndexed()) pkCopy->Tessellate(pkCopy->m_ucLevel);
}

#define NI_IMPLEMENT_BEZIER_TRIANGLE_COPY(classname)                                     \
    NiObject* classname::CreateCopy() {                                                  \
        if (NiObject* pkDone = LookupCopy()) return pkDone;                               \
        auto* pkCopy = new classname;                                                     \
        CopyTriangleMembers(pkCopy);                                                      \
        return pkCopy;                                                                    \
    }

NI_IMPLEMENT_BEZIER_TRIANGLE_COPY(NiBezierTriangle2)
NI_IMPLEMENT_BEZIER_TRIANGLE_COPY(NiBezierTriangle3)
NI_IMPLEMENT_BEZIER_TRIANGLE_COPY(NiBezierTriangle4)
