// Rectangular Bezier patches: the abstract NiBezierRectangle (parameter domain the unit
// square, neighbour links, uniform and adaptive tessellation with stitching) and its
// biquadratic and bicubic kinds NiBezierRectangle2 and NiBezierRectangle3.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/surface/NiBezierLinkedPatch.h"

class NiBezierRectangle : public NiBezierLinkedPatch<4> {
    NI_DECLARE_CLASS(NiBezierRectangle)
public:
    static constexpr uint8_t MAX_LEVEL = 6;

    uint8_t GetMaxTessellationLevel() const override { return MAX_LEVEL; }
    uint32_t ExpectedCtrlPoints() const override;
    void EvaluateBasis(float fU, float fV) override;

    // Grid of the adaptive tessellation: 65 x 65 points, (i, j) at (i/64, j/64).
    static constexpr uint16_t GRID = 64;
    static constexpr uint32_t GRID_ROW = GRID + 1;

    // A neighbour's question about the point midway between p0 and p1 (its grid) of the
    // shared edge: from this patch's edge bits once it has made its pass, else decided
    // as its own pass would.
    bool QueryNeighbourEdge(uint16_t usP0, uint16_t usP1, uint8_t ucAskerMaxLevel,
                            uint8_t ucLevel, uint8_t ucAskerParity, int16_t sEdgeNumber) override;
    uint8_t GetPassParity() const { return m_ucPassParity; }

protected:
    // An (n + 1) x (n + 1) grid, rows of constant v; every cell cut along the diagonal
    // from (u1, v0) to (u0, v1), counter-clockwise in (u, v).
    void TessellateUniform(uint8_t ucLevel) override;
    // A quadtree over the grid: an edge midpoint becomes a vertex when the edge is large
    // on screen, the surface is curved along it and the cells across it can have the
    // same vertex; untouched cells are cut in a checkerboard, split ones fanned around
    // their centre. Without a camera this is the uniform refinement to the level.
    void TessellateAdaptive(uint8_t ucLevel) override;

private:
    // An edge of grid points (u0, v0)-(u1, v1) with u0 <= u1, v0 <= v1.
    struct Edge {
        int32_t u0, v0, u1, v1;
        bool AlongU() const { return v0 == v1; }
        int32_t Length() const { return AlongU() ? u1 - u0 : v1 - v0; }
        uint32_t Mid() const { return uint32_t((u0 + u1) / 2 + GRID_ROW * ((v0 + v1) / 2)); }
    };
    void SubdivideCell(uint8_t ucDepth, uint8_t ucLevel, uint32_t uiCorner, const bool* pbParent);
    uint16_t VertexAt(uint32_t uiEntry);
    bool IsCurrent(uint32_t uiEntry) const;
    bool IsEdgeLargeOnScreen(const Edge& kEdge);
    bool NeedsSubdivision(const Edge& kEdge);
    bool CanSplitEdge(const Edge& kEdge, uint8_t ucLevel, uint32_t uiEdge);
    bool CanSplitCentreEdge(const Edge& kEdge, uint8_t ucLevel, uint32_t uiSide);
    template <class TFollow>
    bool LookUp(const Edge& kEdge, TFollow kFollow);
    NiVec3 GridPosition(int32_t u, int32_t v);

    uint8_t m_ucPassParity = 0;
    uint8_t m_aaucEdgeBits[EDGE_COUNT][9] = {};
};

NI_DECLARE_BEZIER_KIND(NiBezierRectangle2, NiBezierRectangle, 2)
NI_DECLARE_BEZIER_KIND(NiBezierRectangle3, NiBezierRectangle, 3)
