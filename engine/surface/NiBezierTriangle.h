// Triangular Bezier patches: the abstract NiBezierTriangle (parameter domain u, v >= 0,
// u + v <= 1, neighbour links, uniform tessellation) and its quadratic, cubic and quartic
// kinds NiBezierTriangle2, NiBezierTriangle3 and NiBezierTriangle4.
#pragma once

#include <cstdint>

#include "engine/surface/NiBezierPatch.h"

class NiBezierTriangle : public NiBezierPatch {
    NI_DECLARE_CLASS(NiBezierTriangle)
public:
    static constexpr uint8_t MAX_LEVEL = 7;
    static constexpr uint32_t EDGE_COUNT = 3;

    uint8_t GetMaxTessellationLevel() const override { return MAX_LEVEL; }
    uint32_t ExpectedCtrlPoints() const override;
    virtual uint32_t GetDegree() const = 0;
    void EvaluateBasis(float fU, float fV) override;

    // Record: the patch's, then per edge the neighbour's child index (u32) and the shared
    // edge's number (s16). A standalone patch is tessellated at once.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;

    uint32_t m_auiNeighbour[EDGE_COUNT] = {0, 0, 0};
    int16_t m_asNeighbourEdge[EDGE_COUNT] = {0, 0, 0};

protected:
    // Rows of constant v from corner (0, 0): (n + 1)(n + 2)/2 vertices, n^2 triangles,
    // counter-clockwise in (u, v).
    void TessellateUniform(uint8_t ucLevel) override;
    void CopyTriangleMembers(NiBezierTriangle* pkCopy);
};

#define NI_DECLARE_BEZIER_TRIANGLE(classname, degree)                                     \
    class classname : public NiBezierTriangle {                                           \
        NI_DECLARE_CLASS(classname)                                                       \
        NI_DECLARE_CREATE_FUNCTION                                                        \
    public:                                                                               \
        uint32_t GetDegree() const override { return degree; }                            \
        NiObject* CreateCopy() override;                                                  \
    };

NI_DECLARE_BEZIER_TRIANGLE(NiBezierTriangle2, 2)
NI_DECLARE_BEZIER_TRIANGLE(NiBezierTriangle3, 3)
NI_DECLARE_BEZIER_TRIANGLE(NiBezierTriangle4, 4)

#undef NI_DECLARE_BEZIER_TRIANGLE
