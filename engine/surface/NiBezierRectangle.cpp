// Rectangular Bezier patches: basis, uniform tessellation, record, copy.
#include "engine/surface/NiBezierRectangle.h"

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiStream.h"
#include "engine/surface/NiBezierBasis.h"

NI_IMPLEMENT_CLASS(NiBezierRectangle, NiBezierPatch)
NI_IMPLEMENT_ABSTRACT_LOADER(NiBezierRectangle)
NI_IMPLEMENT_CLASS(NiBezierRectangle2, NiBezierRectangle)
NI_IMPLEMENT_CONCRETE_LOADER(NiBezierRectangle2)
NI_IMPLEMENT_CLASS(NiBezierRectangle3, NiBezierRectangle)
NI_IMPLEMENT_CONCRETE_LOADER(NiBezierRectangle3)

uint32_t NiBezierRectangle::ExpectedCtrlPoints() const {
    return NiBezierRectangleCount(GetDegree());
}

void NiBezierRectangle::EvaluateBasis(float fU, float fV) {
    const bool bDerivatives = WantsNormals();
    NiBezierRectangleBasis(GetDegree(), fU, fV, m_kBasis.data(),
                           bDerivatives ? m_kBasisDu.data() : nullptr,
                           bDerivatives ? m_kBasisDv.data() : nullptr);
}

void NiBezierRectangle::TessellateUniform(uint8_t ucLevel) {
    const uint32_t n = 1u << ucLevel;
    AllocateTessBuffers((n + 1) * (n + 1), 2 * n * n);
    const float fStep = 1.0f / static_cast<float>(n);
    for (uint32_t i = 0; i <= n; ++i) {
        for (uint32_t j = 0; j <= n; ++j) EvaluatePoint(j * fStep, i * fStep);
    }
    for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t j = 0; j < n; ++j) {
            const uint16_t a = static_cast<uint16_t>(i * (n + 1) + j);
            const uint16_t b = static_cast<uint16_t>(a + n + 1);
            AddTriangle(a, a + 1, b);
            AddTriangle(a + 1, b + 1, b);
        }
    }
}

void NiBezierRectangle::ReadFromStream(NiStream& kStream) {
    NiBezierPatch::ReadFromStream(kStream);
    kStream.ReadUInt32Array(m_auiNeighbour, EDGE_COUNT);
    for (int16_t& rsEdge : m_asNeighbourEdge) kStream.ReadInt16(rsEdge);
    if (!kStream.HasFailed() && !IsIndexed()) Tessellate(m_ucLevel);
}

void NiBezierRectangle::WriteToStream(NiStream& kStream) const {
    NiBezierPatch::WriteToStream(kStream);
    kStream.WriteUInt32Array(m_auiNeighbour, EDGE_COUNT);
    for (int16_t sEdge : m_asNeighbourEdge) kStream.WriteInt16(sEdge);
}

bool NiBezierRectangle::IsEqualTo(const NiObject* pkOther) const {
    if (!NiBezierPatch::IsEqualTo(pkOther)) return false;
    const auto* pkR = NiCastTo<NiBezierRectangle>(pkOther);
    if (!pkR) return false;
    for (uint32_t e = 0; e < EDGE_COUNT; ++e) {
        if (m_auiNeighbour[e] != pkR->m_auiNeighbour[e] ||
            m_asNeighbourEdge[e] != pkR->m_asNeighbourEdge[e])
            return false;
    }
    return true;
}

void NiBezierRectangle::CopyRectangleMembers(NiBezierRectangle* pkCopy) {
    CopyMembers(pkCopy);
    for (uint32_t e = 0; e < EDGE_COUNT; ++e) {
        pkCopy->m_auiNeighbour[e] = m_auiNeighbour[e];
        pkCopy->m_asNeighbourEdge[e] = m_asNeighbourEdge[e];
    }
    if (!pkCopy->IsIndexed()) pkCopy->Tessellate(pkCopy->m_ucLevel);
}

#define NI_IMPLEMENT_BEZIER_RECTANGLE_COPY(classname)                                    \
    NiObject* classname::CreateCopy() {                                                  \
        if (NiObject* pkDone = LookupCopy()) return pkDone;                               \
        auto* pkCopy = new classname;                                                     \
        CopyRectangleMembers(pkCopy);                                                     \
        return pkCopy;                                                                    \
    }

NI_IMPLEMENT_BEZIER_RECTANGLE_COPY(NiBezierRectangle2)
NI_IMPLEMENT_BEZIER_RECTANGLE_COPY(NiBezierRectangle3)
