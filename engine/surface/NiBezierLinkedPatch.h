// NiBezierLinkedPatch<N>: what the rectangular and triangular patches share beyond
// NiBezierPatch: per edge a link to the neighbouring patch, the record and comparison of
// those links, the copy of a family member, and the grid points of the last adaptive pass.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/surface/NiBezierPatch.h"

template <uint32_t N>
class NiBezierLinkedPatch : public NiBezierPatch {
public:
    static constexpr uint32_t EDGE_COUNT = N;

    virtual uint32_t GetDegree() const = 0;

    // Record: the patch's, then per edge the neighbour's child index (u32) and the shared
    // edge's number (s16). A standalone patch is tessellated at once.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;

    // Grid points of the vertices of the last adaptive pass, in vertex order.
    const std::vector<std::pair<uint16_t, uint16_t>>& AdaptiveGrid() const { return m_kGrid; }

    // Per edge: the neighbour's child index in the mesh, and the number of the shared edge
    // on it (1-based, negative when it runs the other way, 0 for none).
    uint32_t m_auiNeighbour[N] = {};
    int16_t m_asNeighbourEdge[N] = {};

protected:
    // A new TPatch with this patch's members; a standalone copy is tessellated at once.
    template <class TPatch>
    NiObject* CopyAs() {
        if (NiObject* pkDone = LookupCopy()) return pkDone;
        auto* pkCopy = new TPatch;
        CopyLinkedMembers(pkCopy);
        return pkCopy;
    }
    void CopyLinkedMembers(NiBezierLinkedPatch* pkCopy);

    std::vector<std::pair<uint16_t, uint16_t>> m_kGrid;
};

extern template class NiBezierLinkedPatch<3>;
extern template class NiBezierLinkedPatch<4>;

// A concrete family member of the given degree.
#define NI_DECLARE_BEZIER_KIND(classname, family, degree)                                   \
    class classname : public family {                                                      \
        NI_DECLARE_CLASS(classname)                                                        \
        NI_DECLARE_CREATE_FUNCTION                                                         \
    public:                                                                                \
        uint32_t GetDegree() const override { return degree; }                             \
        NiObject* CreateCopy() override { return CopyAs<classname>(); }                    \
    };
