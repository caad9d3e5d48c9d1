// Rectangular Bezier patches: basis, uniform and adaptive tessellation.
#include "engine/surface/NiBezierRectangle.h"

#include <cmath>
#include <cstring>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiNode.h"
#include "engine/render/NiCamera.h"
#include "engine/render/NiRender.h"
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

// ------------------------------------------------------------------------ adaptive

bool NiBezierRectangle::IsCurrent(uint32_t uiEntry) const {
    return WorkBuffer()[uiEntry].usStamp == CurrentStamp();
}

uint16_t NiBezierRectangle::VertexAt(uint32_t uiEntry) {
    WorkEntry& rkEntry = WorkBuffer()[uiEntry];
    if (rkEntry.usStamp == CurrentStamp() && rkEntry.usVertex != NOT_SPLIT) return rkEntry.usVertex;
    const uint16_t u = static_cast<uint16_t>(uiEntry % GRID_ROW);
    const uint16_t v = static_cast<uint16_t>(uiEntry / GRID_ROW);
    const float fStep = 1.0f / GRID;
    rkEntry.usVertex = EvaluatePoint(u * fStep, v * fStep);
    rkEntry.usStamp = CurrentStamp();
    m_kGrid.emplace_back(u, v);
    return rkEntry.usVertex;
}

void NiBezierRectangle::TessellateAdaptive(uint8_t ucLevel) {
    const uint32_t n = 1u << ucLevel;
    AllocateTessBuffers((n + 1) * (n + 1), 2 * n * n);
    m_kGrid.clear();
    AdvanceStamp();
    AdaptiveOwner() = this;
    const uint32_t auiCorners[4] = {0, GRID, GRID_ROW * GRID, GRID_ROW * GRID + GRID};
    for (uint32_t uiCorner : auiCorners) VertexAt(uiCorner);
    std::memset(m_aaucEdgeBits, 0, sizeof(m_aaucEdgeBits));
    const bool abAll[4] = {true, true, true, true};
    SubdivideCell(0, ucLevel, 0, abAll);
    for (uint32_t j = 0; j <= GRID; ++j) {
        const uint32_t auiEntry[4] = {j, GRID_ROW * j, GRID_ROW * j + GRID, j + GRID_ROW * GRID};
        for (uint32_t e = 0; e < EDGE_COUNT; ++e) {
            if (IsCurrent(auiEntry[e])) m_aaucEdgeBits[e][j / 8] |= uint8_t(1u << (j % 8));
        }
    }
    m_ucPassParity ^= 1;
    AdaptiveOwner() = nullptr;
}

void NiBezierRectangle::SubdivideCell(uint8_t ucDepth, uint8_t ucLevel, uint32_t uiCorner,
                                      const bool* pbParent) {
    const int32_t col = int32_t(uiCorner % GRID_ROW), row = int32_t(uiCorner / GRID_ROW);
    const int32_t h = GRID >> ucDepth, q = h / 2;
    const uint32_t LL = uiCorner, LR = uiCorner + h, UL = uiCorner + GRID_ROW * h, UR = UL + h;
    const Edge akEdges[4] = {{col, row, col + h, row}, {col, row, col, row + h},
                             {col + h, row, col + h, row + h}, {col, row + h, col + h, row + h}};
    bool abSplit[4] = {false, false, false, false};
    const uint32_t uiCentre = uiCorner + GRID_ROW * q + q;
    if (ucDepth < 6) {
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t uiMid = akEdges[k].Mid();
            bool bSplit;
            if (ucDepth < ucLevel) bSplit = true;
            else if (!pbParent[k]) bSplit = false;
            else if (IsCurrent(uiMid)) bSplit = WorkBuffer()[uiMid].usVertex != NOT_SPLIT;
            else bSplit = IsEdgeLargeOnScreen(akEdges[k]) && NeedsSubdivision(akEdges[k]) &&
                          CanSplitEdge(akEdges[k], ucLevel, k);
            if (bSplit) {
                VertexAt(uiCentre);
                VertexAt(uiMid);
            } else {
                WorkBuffer()[uiMid] = {NOT_SPLIT, CurrentStamp()};
            }
            abSplit[k] = bSplit;
        }
    }
    // Quadrants whose two cell edges are split are refined.
    const bool abQuad[4] = {abSplit[0] && abSplit[1], abSplit[0] && abSplit[2],
                            abSplit[1] && abSplit[3], abSplit[2] && abSplit[3]};
    const uint32_t auiQuadCorner[4] = {uiCorner, uiCorner + q, uiCorner + GRID_ROW * q, uiCentre};
    for (uint32_t i = 0; i < 4; ++i) {
        if (abQuad[i]) SubdivideCell(uint8_t(ucDepth + 1), ucLevel, auiQuadCorner[i], abSplit);
    }
    auto V = [&](uint32_t uiEntry) { return WorkBuffer()[uiEntry].usVertex; };
    if (!abSplit[0] && !abSplit[1] && !abSplit[2] && !abSplit[3]) {
        if (((col + row) / h) % 2 == 1) {
            AddTriangle(V(LL), V(LR), V(UL));
            AddTriangle(V(LR), V(UR), V(UL));
        } else {
            AddTriangle(V(LL), V(UR), V(UL));
            AddTriangle(V(LL), V(LR), V(UR));
        }
        return;
    }
    // A fan around the centre over the boundary not covered by refined quadrants: the
    // ring runs counter-clockwise; a corner of a refined quadrant ends no fan triangle.
    struct RingPoint {
        uint32_t uiEntry;
        int iQuadrant;  // corners: their quadrant; midpoints: -1
        bool bPresent;
    };
    const RingPoint akRing[8] = {
        {LL, 0, true}, {akEdges[0].Mid(), -1, abSplit[0]}, {LR, 1, true},
        {akEdges[2].Mid(), -1, abSplit[2]}, {UR, 3, true}, {akEdges[3].Mid(), -1, abSplit[3]},
        {UL, 2, true}, {akEdges[1].Mid(), -1, abSplit[1]}};
    std::vector<const RingPoint*> kPresent;
    for (const RingPoint& kPoint : akRing) {
        if (kPoint.bPresent) kPresent.push_back(&kPoint);
    }
    const uint16_t usCentre = V(uiCentre);
    for (size_t i = 0; i < kPresent.size(); ++i) {
        const RingPoint* pkP = kPresent[i];
        const RingPoint* pkQ = kPresent[(i + 1) % kPresent.size()];
        const bool bCovered = (pkP->iQuadrant >= 0 && abQuad[pkP->iQuadrant]) ||
                              (pkQ->iQuadrant >= 0 && abQuad[pkQ->iQuadrant]);
        if (!bCovered) AddTriangle(usCentre, V(pkP->uiEntry), V(pkQ->uiEntry));
    }
}

NiVec3 NiBezierRectangle::GridPosition(int32_t u, int32_t v) {
    const uint32_t uiEntry = uint32_t(u) + GRID_ROW * uint32_t(v);
    if (AdaptiveOwner() == this) {
        if (uiEntry == 0) return m_kTessPoints[0];
        const WorkEntry& kEntry = WorkBuffer()[uiEntry];
        if (kEntry.usStamp == CurrentStamp() && kEntry.usVertex != NOT_SPLIT) {
            return m_kTessPoints[kEntry.usVertex];
        }
    }
    return SurfacePoint(float(u) / GRID, float(v) / GRID);
}

bool NiBezierRectangle::IsEdgeLargeOnScreen(const Edge& kEdge) {
    if (!GetCamera()) return false;
    return IsLargeOnScreen(GridPosition(kEdge.u0, kEdge.v0), GridPosition(kEdge.u1, kEdge.v1));
}

bool NiBezierRectangle::NeedsSubdivision(const Edge& kEdge) {
    const uint32_t d = GetDegree();
    auto P = [&](uint32_t k) { return m_pCtrlPoint[IsIndexed() ? m_kCtrlIndex[k] : k]; };
    // The iso-curve through the edge: each column (edges along u) or row (along v) of the
    // net evaluated as a curve at the edge's fixed coordinate.
    const float t = (kEdge.AlongU() ? float(kEdge.v0) : float(kEdge.u0)) / GRID;
    const float s = 1.0f - t;
    float afB[4];
    if (d == 2) {
        afB[0] = s * s; afB[1] = 2 * s * t; afB[2] = t * t;
    } else {
        afB[0] = s * s * s; afB[1] = 3 * s * s * t; afB[2] = 3 * s * t * t; afB[3] = t * t * t;
    }
    NiVec3 akQ[4];
    for (uint32_t c = 0; c <= d; ++c) {
        for (uint32_t r = 0; r <= d; ++r) {
            const uint32_t k = kEdge.AlongU() ? c + r * (d + 1) : c * (d + 1) + r;
            akQ[c] += P(k) * afB[r];
        }
    }
    const float w = float(kEdge.Length()) / GRID;
    NiVec3 kSecond, kChord;
    if (d == 2) {
        kSecond = (akQ[0] - akQ[1] * 2.0f + akQ[2]) * 2.0f;
        kChord = akQ[2] - akQ[0];
    } else {
        const float x = (kEdge.AlongU() ? float(kEdge.u0 + kEdge.u1) : float(kEdge.v0 + kEdge.v1)) / (2.0f * GRID);
        kSecond = ((akQ[0] - akQ[1] * 2.0f + akQ[2]) * (1.0f - x) + (akQ[1] - akQ[2] * 2.0f + akQ[3]) * x) * 6.0f;
        kChord = akQ[3] - akQ[0];
    }
    return w * w * kSecond.SqrLength() > m_fFlatnessTol * kChord.SqrLength();
}

template <class TFollow>
bool NiBezierRectangle::LookUp(const Edge& kEdge, TFollow kFollow) {
    if (AdaptiveOwner() == this) {
        const WorkEntry& kEntry = WorkBuffer()[kEdge.Mid()];
        if (kEntry.usStamp != CurrentStamp()) return true;
        if (kEntry.usVertex == NOT_SPLIT) return false;
    }
    return IsEdgeLargeOnScreen(kEdge) && NeedsSubdivision(kEdge) && kFollow(kEdge);
}

bool NiBezierRectangle::CanSplitEdge(const Edge& kEdge, uint8_t ucLevel, uint32_t uiEdge) {
    const int32_t len = kEdge.Length();
    if (len <= 0 || len == (GRID >> ucLevel)) return true;
    const int32_t iFixed = kEdge.AlongU() ? kEdge.v0 : kEdge.u0;
    if ((iFixed / len) % 2 == 1) return true;  // on the parent's centre line
    const uint32_t s = uint32_t(((kEdge.AlongU() ? kEdge.u0 : kEdge.v0) / len) % 2);
    const bool bBorder = (uiEdge == 0 && kEdge.v0 == 0) || (uiEdge == 3 && kEdge.v0 == GRID) ||
                         (uiEdge == 1 && kEdge.u0 == 0) || (uiEdge == 2 && kEdge.u0 == GRID);
    if (bBorder) {
        // Edge numbers from a file outside 1..4, a missing mesh or a child that is no
        // patch mean no neighbour.
        const int16_t sNumber = m_asNeighbourEdge[uiEdge];
        const int iAbs = sNumber < 0 ? -sNumber : sNumber;
        NiNode* pkParent = GetParent();
        if (iAbs < 1 || iAbs > 4 || !pkParent) return true;
        NiRef<NiBezierPatch> spNeighbour =
            m_auiNeighbour[uiEdge] < pkParent->GetChildCount()
                ? NiCastTo<NiBezierPatch>(pkParent->GetChildAt(m_auiNeighbour[uiEdge]))
                : nullptr;
        if (!spNeighbour || spNeighbour.Get() == this) return true;
        const uint16_t p0 = uint16_t(kEdge.AlongU() ? kEdge.u0 : kEdge.v0);
        const uint16_t p1 = uint16_t(kEdge.AlongU() ? kEdge.u1 : kEdge.v1);
        return spNeighbour->QueryNeighbourEdge(p0, p1, 6, ucLevel, m_ucPassParity, sNumber);
    }
    const int32_t big = 2 * len;
    Edge kSide{};
    uint32_t uiNumber = 0;
    if (uiEdge == 0 || uiEdge == 3) {
        const int32_t x = s == 0 ? kEdge.u0 : kEdge.u1;
        kSide = uiEdge == 0 ? Edge{x, kEdge.v0 - big, x, kEdge.v0} : Edge{x, kEdge.v0, x, kEdge.v0 + big};
        uiNumber = s == 0 ? 1 : 2;
    } else {
        const int32_t y = s == 0 ? kEdge.v0 : kEdge.v1;
        kSide = uiEdge == 1 ? Edge{kEdge.u0 - big, y, kEdge.u0, y} : Edge{kEdge.u0, y, kEdge.u0 + big, y};
        uiNumber = s == 0 ? 0 : 3;
    }
    const int32_t iSideFixed = kSide.AlongU() ? kSide.v0 : kSide.u0;
    const bool bCentre = (iSideFixed / big) % 2 == 1;
    return LookUp(kSide, [&](const Edge& kS) {
        return bCentre ? CanSplitCentreEdge(kS, ucLevel, s) : CanSplitEdge(kS, ucLevel, uiNumber);
    });
}

bool NiBezierRectangle::CanSplitCentreEdge(const Edge& kEdge, uint8_t ucLevel, uint32_t uiSide) {
    const int32_t len = kEdge.Length();
    if (len <= 0 || len == (GRID >> ucLevel)) return true;
    const int32_t iFixed = kEdge.AlongU() ? kEdge.v0 : kEdge.u0;
    if ((iFixed / len) % 2 == 0) return true;
    // The parent's whole centre line, moved to the parent's edge on the side.
    const int32_t iShift = uiSide == 1 ? len : -len;
    Edge kT{};
    if (kEdge.AlongU()) {
        const int32_t iStart = (kEdge.u0 / (2 * len)) * 2 * len;
        kT = Edge{iStart, kEdge.v0 + iShift, iStart + 2 * len, kEdge.v0 + iShift};
    } else {
        const int32_t iStart = (kEdge.v0 / (2 * len)) * 2 * len;
        kT = Edge{kEdge.u0 + iShift, iStart, kEdge.u0 + iShift, iStart + 2 * len};
    }
    int iBorder = -1;
    if (kT.AlongU() && kT.v0 == GRID) iBorder = 3;
    else if (kT.AlongU() && kT.v0 == 0) iBorder = 0;
    else if (!kT.AlongU() && kT.u0 == GRID) iBorder = 2;
    else if (!kT.AlongU() && kT.u0 == 0) iBorder = 1;
    return LookUp(kT, [&](const Edge& kS) {
        return iBorder >= 0 ? CanSplitEdge(kS, ucLevel, uint32_t(iBorder))
                            : CanSplitCentreEdge(kS, ucLevel, uiSide);
    });
}

bool NiBezierRectangle::QueryNeighbourEdge(uint16_t usP0, uint16_t usP1, uint8_t ucAskerMaxLevel,
                                           uint8_t ucLevel, uint8_t ucAskerParity,
                                           int16_t sEdgeNumber) {
    if (ucAskerMaxLevel > 15) return true;
    int32_t p0 = usP0, p1 = usP1;
    if (sEdgeNumber < 0) {
        sEdgeNumber = int16_t(-sEdgeNumber);
        const int32_t iFull = 1 << ucAskerMaxLevel;
        const int32_t q0 = iFull - p1, q1 = iFull - p0;
        p0 = q0;
        p1 = q1;
    }
    const int32_t e = sEdgeNumber - 1;
    if (e < 0 || e >= int32_t(EDGE_COUNT) || p1 <= p0) return true;
    const uint32_t s = uint32_t((p0 / (p1 - p0)) % 2);
    if (ucAskerMaxLevel > 6) {
        p0 >>= (ucAskerMaxLevel - 6);
        p1 >>= (ucAskerMaxLevel - 6);
    } else {
        p0 <<= (6 - ucAskerMaxLevel);
        p1 <<= (6 - ucAskerMaxLevel);
    }
    if (p1 <= p0 || p1 > GRID) return true;
    if (ucAskerParity != m_ucPassParity) {
        const int32_t j = (p0 + p1) / 2;
        return (m_aaucEdgeBits[e][j / 8] >> (j % 8)) & 1u;
    }
    const int32_t l = p1 - p0;
    Edge kSide{};
    uint32_t uiNumber = 0;
    if (e == 0 || e == 3) {
        const int32_t x = s == 0 ? p0 : p1;
        kSide = e == 0 ? Edge{x, 0, x, 2 * l} : Edge{x, GRID - 2 * l, x, GRID};
        uiNumber = s == 0 ? 1 : 2;
    } else {
        const int32_t y = s == 0 ? p0 : p1;
        kSide = e == 1 ? Edge{0, y, 2 * l, y} : Edge{GRID - 2 * l, y, GRID, y};
        uiNumber = s == 0 ? 0 : 3;
    }
    if (2 * l > GRID) return true;
    const int32_t iFixed = kSide.AlongU() ? kSide.v0 : kSide.u0;
    const bool bCentre = iFixed != 0 && iFixed != GRID;
    return LookUp(kSide, [&](const Edge& kS) {
        return bCentre ? CanSplitCentreEdge(kS, ucLevel, s) : CanSplitEdge(kS, ucLevel, uiNumber);
    });
}
