// Triangular Bezier patches: the abstract NiBezierTriangle (parameter domain u, v >= 0,
// u + v <= 1, neighbour links, uniform and adaptive tessellation) and its quadratic,
// cubic and quartic kinds NiBezierTriangle2, NiBezierTriangle3 and NiBezierTriangle4.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/surface/NiBezierLinkedPatch.h"

class NiBezierTriangle : public NiBezierLinkedPatch<3> {
    NI_DECLARE_CLASS(NiBezierTriangle)
public:
    static constexpr uint8_t MAX_LEVEL = 7;

    uint8_t GetMaxTessellationLevel() const override { return MAX_LEVEL; }
    uint32_t ExpectedCtrlPoints() const override;
    void EvaluateBasis(float fU, float fV) override;

    // Grid of the adaptive tessellation: (i, j), i + j <= 128, at (i/128, j/128).
    static constexpr int32_t GRID = 128;

    bool QueryNeighbourEdge(uint16_t usP0, uint16_t usP1, uint8_t ucAskerMaxLevel,
                            uint8_t ucLevel, uint8_t ucAskerParity, int16_t sEdgeNumber) override;

protected:
    // Rows of constant v from corner (0, 0): (n + 1)(n + 2)/2 vertices, n^2 triangles,
    // counter-clockwise in (u, v).
    void TessellateUniform(uint8_t ucLevel) override;
    // Recursive subdivision of the triangle cells: an edge is split when it is large on
    // screen, the surface bends along it and the coarser cells around it (and the
    // neighbouring patch across the patch's border) can split it too.
    void TessellateAdaptive(uint8_t ucLevel) override;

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
};

NI_DECLARE_BEZIER_KIND(NiBezierTriangle2, NiBezierTriangle, 2)
NI_DECLARE_BEZIER_KIND(NiBezierTriangle3, NiBezierTriangle, 3)
NI_DECLARE_BEZIER_KIND(NiBezierTriangle4, NiBezierTriangle, 4)
