// Triangular Bezier patches: the abstract NiBezierTriangle (parameter domain u, v >= 0,
// u + v <= 1, neighbour links, uniform and adaptive tessellation) and its quadratic,
// cubic and quartic kinds NiBezierTriangle2, NiBezierTriangle3 and NiBezierTriangle4.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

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

    // Grid of the adaptive tessellation: (i, j), i + j <= 128, at (i/128, j/128).
    static constexpr int32_t GRID = 128;

    bool QueryNeighbourEdge(uint16_t usP0, uint16_t usP1, uint8_t ucAskerMaxLevel,
                            uint8_t ucLevel, uint8_t ucAskerParity, int16_t sEdgeNumber) override;
    // Grid points of the vertices of the last adaptive pass, in vertex order.
    const std::vector<std::pair<uint16_t, uint16_t>>& AdaptiveGrid() const { return m_kGrid; }

    uint32_t m_auiNeighbour[EDGE_COUNT] = {0, 0, 0};
    int16_t m_asNeighbourEdge[EDGE_COUNT] = {0, 0, 0};

protected:
    // Rows of constant v from corner (0, 0): (n + 1)(n + 2)/2 vertices, n^2 triangles,
    // counter-clockwise in (u, v).
    void TessellateUniform(uint8_t ucLevel) override;
    // Recursive subdivision of the triangle cells: an edge is split when it is large on
    // screen, the surface bends along it and the coarser cells around it (and the
    // neighbouring patch across the patch's border) can split it too.
    void TessellateAdaptive(uint8_t ucLevel) override;
    void CopyTriangleMembers(NiBezierTriangle* pkCopy);

private:
    struct Point {
        int32_t u, v;
    };
    static uint32_t Entry(Point p) { return uint32_t(p.u + p.v * (259 - p.v) / 2); }
    static bool Inside(Point p) { return p.u >= 0 && p.v >= 0 && p.u + p.v <= GRID; }
    static int Kind(Point p, Point q) { return p.v == q.v ? 0 : (p.u == q.u ? 1 : 2); }
    static bool OnGrid(Point p, int iKind, int32_t iSpacing);
    uint16_t VertexAt(Point p);
    NiVec3 GridPosition(Point p);
    void SubdivideCell(uint8_t ucDepth, uint8_t ucLevel, int32_t i, int32_t j, bool bInverted,
                       const bool* pbParent);
    bool IsEdgeLargeOnScreen(Point p, Point q);
    bool NeedsSubdivision(Point p, Point q);
    bool CanSplitEdge(Point p, Point q, uint8_t ucLevel, int iKind);
    bool CanSplitEdgeOdd(Point p, Point q, uint8_t ucLevel, int iSide);
    // The look-up of a derived edge, then (when it is to be tested) the follow-up.
    bool LookUp(Point p, Point q, uint8_t ucLevel, bool bReversed, int iOddSide);

    uint8_t m_ucPassParity = 0;
    uint8_t m_aaucEdgeBits[EDGE_COUNT][17] = {};
    std::vector<std::pair<uint16_t, uint16_t>> m_kGrid;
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
