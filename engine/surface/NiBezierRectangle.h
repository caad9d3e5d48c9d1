// Rectangular Bezier patches: the abstract NiBezierRectangle (parameter domain the unit
// square, neighbour links, uniform tessellation) and its biquadratic and bicubic kinds
// NiBezierRectangle2 and NiBezierRectangle3.
#pragma once

#include <cstdint>

#include "engine/surface/NiBezierPatch.h"

class NiBezierRectangle : public NiBezierPatch {
    NI_DECLARE_CLASS(NiBezierRectangle)
public:
    static constexpr uint8_t MAX_LEVEL = 6;
    static constexpr uint32_t EDGE_COUNT = 4;

    uint8_t GetMaxTessellationLevel() const override { return MAX_LEVEL; }
    uint32_t ExpectedCtrlPoints() const override;
    virtual uint32_t GetDegree() const = 0;
    void EvaluateBasis(float fU, float fV) override;

    // Record: the patch's, then per edge the neighbour's child index (u32) and the shared
    // edge's number (s16). A standalone patch is tessellated at once.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;

    uint32_t m_auiNeighbour[EDGE_COUNT] = {0, 0, 0, 0};
    int16_t m_asNeighbourEdge[EDGE_COUNT] = {0, 0, 0, 0};

protected:
    // An (n + 1) x (n + 1) grid, rows of constant v; every cell cut along the diagonal
    // from (u1, v0) to (u0, v1), counter-clockwise in (u, v).
    void TessellateUniform(uint8_t ucLevel) override;
    void CopyRectangleMembers(NiBezierRectangle* pkCopy);
};

#define NI_DECLARE_BEZIER_RECTANGLE(classname, degree)                                     \
    class classname : public NiBezierRectangle {                                           \
        NI_DECLARE_CLASS(classname)                                                       \
        NI_DECLARE_CREATE_FUNCTION                                                        \
    public:                                                                               \
        uint32_t GetDegree() const override { return degree; }                            \
        NiObject* CreateCopy() override;                                                  \
    };

NI_DECLARE_BEZIER_RECTANGLE(NiBezierRectangle2, 2)
NI_DECLARE_BEZIER_RECTANGLE(NiBezierRectangle3, 3)
NI_DECLARE_BEZIER_RECTANGLE(NiBezierRectangle4, 4)

#undef NI_DECLARE_BEZIER_RECTANGLE
