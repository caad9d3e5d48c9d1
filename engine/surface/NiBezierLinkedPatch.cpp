// Neighbour links of the rectangular and triangular patches: record, comparison, copy.
#include "engine/surface/NiBezierLinkedPatch.h"

#include "engine/core/NiStream.h"

template <uint32_t N>
void NiBezierLinkedPatch<N>::ReadFromStream(NiStream& kStream) {
    NiBezierPatch::ReadFromStream(kStream);
    kStream.ReadUInt32Array(m_auiNeighbour, N);
    for (int16_t& rsEdge : m_asNeighbourEdge) kStream.ReadInt16(rsEdge);
    if (!kStream.HasFailed() && !IsIndexed()) Tessellate(m_ucLevel);
}

template <uint32_t N>
void NiBezierLinkedPatch<N>::WriteToStream(NiStream& kStream) const {
    NiBezierPatch::WriteToStream(kStream);
    kStream.WriteUInt32Array(m_auiNeighbour, N);
    for (int16_t sEdge : m_asNeighbourEdge) kStream.WriteInt16(sEdge);
}

template <uint32_t N>
bool NiBezierLinkedPatch<N>::IsEqualTo(const NiObject* pkOther) const {
    // The base comparison holds only for an object of the same class, so of this family.
    if (!NiBezierPatch::IsEqualTo(pkOther)) return false;
    const auto* pkLinked = static_cast<const NiBezierLinkedPatch*>(pkOther);
    for (uint32_t e = 0; e < N; ++e) {
        if (m_auiNeighbour[e] != pkLinked->m_auiNeighbour[e] ||
            m_asNeighbourEdge[e] != pkLinked->m_asNeighbourEdge[e])
            return false;
    }
    return true;
}

template <uint32_t N>
void NiBezierLinkedPatch<N>::CopyLinkedMembers(NiBezierLinkedPatch* pkCopy) {
    CopyMembers(pkCopy);
    for (uint32_t e = 0; e < N; ++e) {
        pkCopy->m_auiNeighbour[e] = m_auiNeighbour[e];
        pkCopy->m_asNeighbourEdge[e] = m_asNeighbourEdge[e];
    }
    if (!pkCopy->IsIndexed()) pkCopy->Tessellate(pkCopy->m_ucLevel);
}

template class NiBezierLinkedPatch<3>;
template class NiBezierLinkedPatch<4>;
