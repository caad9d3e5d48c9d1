// Triangular Bezier patches: basis, uniform and adaptive tessellation.
#include "engine/surface/NiBezierTriangle.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiNode.h"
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

// ------------------------------------------------------------------------ adaptive

namespace {

// m! / (i! j! k!) w^i u^j v^k.
float TriangleBernstein(uint32_t m, uint32_t j, uint32_t k, float u, float v) {
    static const float s_afFactorial[] = {1, 1, 2, 6, 24};
    const uint32_t i = m - j - k;
    return s_afFactorial[m] / (s_afFactorial[i] * s_afFactorial[j] * s_afFactorial[k]) *
           std::pow(1.0f - u - v, float(i)) * std::pow(u, float(j)) * std::pow(v, float(k));
}

}  // namespace

bool NiBezierTriangle::OnGrid(Point p, int iKind, int32_t iSpacing) {
    const int32_t iLine = iKind == 0 ? p.v : (iKind == 1 ? p.u : GRID - p.u - p.v);
    return iSpacing > 0 && iLine % iSpacing == 0;
}

uint16_t NiBezierTriangle::VertexAt(Point p) {
    WorkEntry& rkEntry = WorkBuffer()[Entry(p)];
    if (rkEntry.usStamp == CurrentStamp() && rkEntry.usVertex != NOT_SPLIT) return rkEntry.usVertex;
    rkEntry.usVertex = EvaluatePoint(float(p.u) / GRID, float(p.v) / GRID);
    rkEntry.usStamp = CurrentStamp();
    m_kGrid.emplace_back(uint16_t(p.u), uint16_t(p.v));
    return rkEntry.usVertex;
}

NiVec3 NiBezierTriangle::GridPosition(Point p) {
    if (AdaptiveOwner() == this) {
        if (p.u == 0 && p.v == 0) return m_kTessPoints[0];
        const WorkEntry& kEntry = WorkBuffer()[Entry(p)];
        if (kEntry.usStamp == CurrentStamp() && kEntry.usVertex != 0 && kEntry.usVertex != NOT_SPLIT) {
            return m_kTessPoints[kEntry.usVertex];
        }
    }
    return SurfacePoint(float(p.u) / GRID, float(p.v) / GRID);
}

void NiBezierTriangle::TessellateAdaptive(uint8_t ucLevel) {
    const uint32_t n = 1u << ucLevel;
    AllocateTessBuffers((n + 1) * (n + 2) / 2, n * n);
    m_kGrid.clear();
    AdvanceStamp();
    AdaptiveOwner() = this;
    const Point akCorner[3] = {{0, 0}, {GRID, 0}, {0, GRID}};
    for (Point kCorner : akCorner) VertexAt(kCorner);
    std::memset(m_aaucEdgeBits, 0, sizeof(m_aaucEdgeBits));
    const bool abAll[3] = {true, true, true};
    SubdivideCell(0, ucLevel, 0, 0, false, abAll);
    for (int32_t k = 0; k <= GRID; ++k) {
        const Point akPoint[3] = {{k, 0}, {0, k}, {GRID - k, k}};
        for (uint32_t e = 0; e < EDGE_COUNT; ++e) {
            if (WorkBuffer()[Entry(akPoint[e])].usStamp == CurrentStamp()) {
                m_aaucEdgeBits[e][k / 8] |= uint8_t(1u << (k % 8));
            }
        }
    }
    m_ucPassParity ^= 1;
    AdaptiveOwner() = nullptr;
}

void NiBezierTriangle::SubdivideCell(uint8_t ucDepth, uint8_t ucLevel, int32_t i, int32_t j,
                                     bool bInverted, const bool* pbParent) {
    const int32_t m = GRID >> ucDepth, h = m / 2, sgn = bInverted ? -1 : 1;
    const Point A{i, j}, B{i + sgn * m, j}, C{i, j + sgn * m};
    const Point akMid[3] = {{i + sgn * h, j}, {i, j + sgn * h}, {i + sgn * h, j + sgn * h}};
    const Point akFrom[3] = {A, A, B}, akTo[3] = {B, C, C};
    bool abSplit[3] = {false, false, false};
    for (int k = 0; k < 3 && ucDepth < 7; ++k) {
        const WorkEntry& kEntry = WorkBuffer()[Entry(akMid[k])];
        bool bSplit;
        if (ucDepth < ucLevel) bSplit = true;
        else if (!pbParent[k]) bSplit = false;
        else if (kEntry.usStamp == CurrentStamp()) bSplit = kEntry.usVertex != NOT_SPLIT;
        else bSplit = IsEdgeLargeOnScreen(akFrom[k], akTo[k]) && NeedsSubdivision(akFrom[k], akTo[k]) &&
                      CanSplitEdge(akFrom[k], akTo[k], ucLevel, k);
        if (bSplit) VertexAt(akMid[k]);
        else WorkBuffer()[Entry(akMid[k])] = {NOT_SPLIT, CurrentStamp()};
        abSplit[k] = bSplit;
    }
    auto V = [](Point p) { return WorkBuffer()[Entry(p)].usVertex; };
    const Point &M0 = akMid[0], &M1 = akMid[1], &M2 = akMid[2];
    const uint8_t ucNext = uint8_t(ucDepth + 1);
    const int iCase = (abSplit[0] ? 4 : 0) | (abSplit[1] ? 2 : 0) | (abSplit[2] ? 1 : 0);
    switch (iCase) {
        case 7:
            SubdivideCell(ucNext, ucLevel, i, j, bInverted, abSplit);
            SubdivideCell(ucNext, ucLevel, i + sgn * h, j, bInverted, abSplit);
            SubdivideCell(ucNext, ucLevel, i, j + sgn * h, bInverted, abSplit);
            SubdivideCell(ucNext, ucLevel, i + sgn * h, j + sgn * h, !bInverted, abSplit);
            break;
        case 6:
            SubdivideCell(ucNext, ucLevel, i, j, bInverted, abSplit);
            AddTriangle(V(M0), V(B), V(M1));
            AddTriangle(V(B), V(C), V(M1));
            break;
        case 5:
            SubdivideCell(ucNext, ucLevel, i + sgn * h, j, bInverted, abSplit);
            AddTriangle(V(A), V(M0), V(C));
            AddTriangle(V(M2), V(C), V(M0));
            break;
        case 3:
            SubdivideCell(ucNext, ucLevel, i, j + sgn * h, bInverted, abSplit);
            AddTriangle(V(A), V(B), V(M2));
            AddTriangle(V(A), V(M2), V(M1));
            break;
        case 4:
            AddTriangle(V(A), V(M0), V(C));
            AddTriangle(V(M0), V(B), V(C));
            break;
        case 2:
            AddTriangle(V(A), V(B), V(M1));
            AddTriangle(V(M1), V(B), V(C));
            break;
        case 1:
            AddTriangle(V(A), V(B), V(M2));
            AddTriangle(V(A), V(M2), V(C));
            break;
        default:
            AddTriangle(V(A), V(B), V(C));
            break;
    }
}

bool NiBezierTriangle::IsEdgeLargeOnScreen(Point p, Point q) {
    if (!GetCamera()) return false;
    return IsLargeOnScreen(GridPosition(p), GridPosition(q));
}

bool NiBezierTriangle::NeedsSubdivision(Point p, Point q) {
    const int iKind = Kind(p, q);
    const uint32_t n = GetDegree();
    auto P = [&](uint32_t j, uint32_t k) {
        const uint32_t uiPlace = k * (2 * n + 3 - k) / 2 + j;
        return m_pCtrlPoint[IsIndexed() ? m_kCtrlIndex[uiPlace] : uiPlace];
    };
    // Second derivative along u, v or the diagonal (-1, +1) at the segment's midpoint:
    // n(n - 1) times the degree n - 2 blend of the second differences of the net.
    const float u = float(p.u + q.u) / (2.0f * GRID), v = float(p.v + q.v) / (2.0f * GRID);
    NiVec3 kSecond;
    for (uint32_t k = 0; k + 2 <= n; ++k) {
        for (uint32_t j = 0; j + k + 2 <= n; ++j) {
            NiVec3 kDiff;
            if (iKind == 0) kDiff = P(j + 2, k) - P(j + 1, k) * 2.0f + P(j, k);
            else if (iKind == 1) kDiff = P(j, k + 2) - P(j, k + 1) * 2.0f + P(j, k);
            else kDiff = P(j, k + 2) - P(j + 1, k + 1) * 2.0f + P(j + 2, k);
            kSecond += kDiff * TriangleBernstein(n - 2, j, k, u, v);
        }
    }
    kSecond *= float(n * (n - 1));
    const float s = float(iKind == 0 ? std::abs(q.u - p.u) : std::abs(q.v - p.v)) / GRID;
    // The corner distances come from the corner control points (the surface passes
    // through them), so a neighbour asked before its own pass measures as that pass will.
    const NiVec3 kC0 = P(0, 0), kC1 = P(n, 0), kC2 = P(0, n);
    const float afLenSq[3] = {(kC1 - kC0).SqrLength(), (kC2 - kC0).SqrLength(), (kC1 - kC2).SqrLength()};
    return m_fFlatnessTol * afLenSq[iKind] < kSecond.SqrLength() * s * s;
}

bool NiBezierTriangle::LookUp(Point p, Point q, uint8_t ucLevel, bool bReversedCaller, int iOddSide) {
    if (!Inside(p) || !Inside(q)) return true;
    const Point kMid{(p.u + q.u) / 2, (p.v + q.v) / 2};
    if (AdaptiveOwner() == this) {
        const WorkEntry& kEntry = WorkBuffer()[Entry(kMid)];
        if (kEntry.usStamp != CurrentStamp()) return true;
        if (kEntry.usVertex == NOT_SPLIT) return false;
    }
    if (!IsEdgeLargeOnScreen(p, q) || !NeedsSubdivision(p, q)) return false;
    const int iKind = Kind(p, q);
    const int32_t iLength = iKind == 0 ? std::abs(q.u - p.u) : std::abs(q.v - p.v);
    if (!OnGrid(p, iKind, 2 * iLength)) return CanSplitEdgeOdd(p, q, ucLevel, iOddSide);
    // CanSplitEdge takes the edge as listed when the asking segment was reversed, else
    // with its ends exchanged.
    return bReversedCaller ? CanSplitEdge(p, q, ucLevel, iKind) : CanSplitEdge(q, p, ucLevel, iKind);
}

bool NiBezierTriangle::CanSplitEdge(Point p, Point q, uint8_t ucLevel, int iKind) {
    const bool bReversed = (iKind == 0 && q.u < p.u) || q.v < p.v;
    if (bReversed) std::swap(p, q);
    const int32_t a = p.u, b = p.v;
    const int32_t L = iKind == 0 ? q.u - p.u : q.v - p.v;
    if (L <= 0 || L == (GRID >> ucLevel) || !OnGrid(p, iKind, 2 * L)) return true;
    const bool bBorder = (iKind == 0 && b == 0) || (iKind == 1 && a == 0) || (iKind == 2 && a + b == GRID);
    if (bBorder && !bReversed) {
        // Edge numbers outside 1..4, no mesh, or no patch at the index: no neighbour.
        const int16_t sNumber = m_asNeighbourEdge[iKind];
        const int iAbs = sNumber < 0 ? -sNumber : sNumber;
        NiNode* pkParent = GetParent();
        if (iAbs < 1 || iAbs > 4 || !pkParent) return true;
        NiRef<NiBezierPatch> spNeighbour =
            m_auiNeighbour[iKind] < pkParent->GetChildCount()
                ? NiCastTo<NiBezierPatch>(pkParent->GetChildAt(m_auiNeighbour[iKind]))
                : nullptr;
        if (!spNeighbour || spNeighbour.Get() == this) return true;
        const uint16_t p0 = uint16_t(iKind == 0 ? p.u : p.v), p1 = uint16_t(iKind == 0 ? q.u : q.v);
        return spNeighbour->QueryNeighbourEdge(p0, p1, MAX_LEVEL, ucLevel, m_ucPassParity, sNumber);
    }
    const bool bFirst = ((iKind == 0 ? a : b) / L) % 2 == 0;
    Point e0{}, e1{};
    switch (iKind * 4 + (bReversed ? 0 : 2) + (bFirst ? 0 : 1)) {
        case 0: e0 = {a, b}; e1 = {a, b + 2 * L}; break;
        case 1: e0 = {a + L, b}; e1 = {a - L, b + 2 * L}; break;
        case 2: e0 = {a + 2 * L, b - 2 * L}; e1 = {a, b}; break;
        case 3: e0 = {a + L, b - 2 * L}; e1 = {a + L, b}; break;
        case 4: e0 = {a, b}; e1 = {a + 2 * L, b}; break;
        case 5: e0 = {a + 2 * L, b - L}; e1 = {a, b + L}; break;
        case 6: e0 = {a, b}; e1 = {a - 2 * L, b + 2 * L}; break;
        case 7: e0 = {a - 2 * L, b + L}; e1 = {a, b + L}; break;
        case 8: e0 = {a - 2 * L, b}; e1 = {a, b}; break;
        case 9: e0 = {a - L, b - L}; e1 = {a - L, b + L}; break;
        case 10: e0 = {a, b}; e1 = {a, b + 2 * L}; break;
        default: e0 = {a - L, b + L}; e1 = {a + L, b + L}; break;
    }
    return LookUp(e0, e1, ucLevel, bReversed, bReversed ? 0 : 1);
}

bool NiBezierTriangle::CanSplitEdgeOdd(Point p, Point q, uint8_t ucLevel, int iSide) {
    const int iKind = Kind(p, q);
    // Given with growing u (kind 0) or growing v.
    if ((iKind == 0 && q.u < p.u) || (iKind != 0 && q.v < p.v)) std::swap(p, q);
    const int32_t a = p.u, b = p.v;
    const int32_t L = iKind == 0 ? q.u - p.u : q.v - p.v;
    if (L <= 0 || L == (GRID >> ucLevel)) return true;
    const bool bEven = ((iKind == 0 ? a : b) / L) % 2 == 0;
    if ((bEven && iSide == 1) || (!bEven && iSide == 0)) return true;
    Point e0{}, e1{};
    if (iKind == 0) {
        e0 = iSide == 0 ? Point{a, b - L} : Point{a - L, b + L};
        e1 = iSide == 0 ? Point{a + 2 * L, b - L} : Point{a + L, b + L};
    } else if (iKind == 1) {
        e0 = iSide == 0 ? Point{a - L, b} : Point{a + L, b - L};
        e1 = iSide == 0 ? Point{a - L, b + 2 * L} : Point{a + L, b + L};
    } else {
        e0 = iSide == 0 ? Point{a + L, b} : Point{a, b - L};
        e1 = iSide == 0 ? Point{a - L, b + 2 * L} : Point{a - 2 * L, b + L};
    }
    if (!Inside(e0) || !Inside(e1)) return true;
    const Point kMid{(e0.u + e1.u) / 2, (e0.v + e1.v) / 2};
    if (AdaptiveOwner() == this) {
        const WorkEntry& kEntry = WorkBuffer()[Entry(kMid)];
        if (kEntry.usStamp != CurrentStamp()) return true;
        if (kEntry.usVertex == NOT_SPLIT) return false;
    }
    if (!IsEdgeLargeOnScreen(e0, e1) || !NeedsSubdivision(e0, e1)) return false;
    if (!OnGrid(e0, iKind, 4 * L)) return CanSplitEdgeOdd(e0, e1, ucLevel, iSide);
    return CanSplitEdge(e0, e1, ucLevel, iKind);
}

bool NiBezierTriangle::QueryNeighbourEdge(uint16_t usP0, uint16_t usP1, uint8_t ucAskerMaxLevel,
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
    if (e < 0 || e >= int32_t(EDGE_COUNT)) return true;
    if (ucAskerMaxLevel > MAX_LEVEL) {
        p0 >>= (ucAskerMaxLevel - MAX_LEVEL);
        p1 >>= (ucAskerMaxLevel - MAX_LEVEL);
    } else {
        p0 <<= (MAX_LEVEL - ucAskerMaxLevel);
        p1 <<= (MAX_LEVEL - ucAskerMaxLevel);
    }
    if (p0 < 0 || p1 <= p0 || p1 > GRID) return true;
    if (ucAskerParity != m_ucPassParity) {
        const int32_t k = (p0 + p1) / 2;
        return (m_aaucEdgeBits[e][k / 8] >> (k % 8)) & 1u;
    }
    const int32_t t = p0, h = p1 - p0;
    const bool bFirst = (p0 / h) % 2 == 0;
    Point e0{}, e1{};
    switch (e * 2 + (bFirst ? 0 : 1)) {
        case 0: e0 = {t, 0}; e1 = {t, 2 * h}; break;
        case 1: e0 = {t + h, 0}; e1 = {t - h, 2 * h}; break;
        case 2: e0 = {0, t}; e1 = {2 * h, t}; break;
        case 3: e0 = {2 * h, t - h}; e1 = {0, t + h}; break;
        case 4: e0 = {GRID - t - 2 * h, t}; e1 = {GRID - t, t}; break;
        default: e0 = {GRID - t - h, t - h}; e1 = {GRID - t - h, t + h}; break;
    }
    // The edge as listed for CanSplitEdge, side 0 for an odd edge.
    return LookUp(e0, e1, ucLevel, true, 0);
}
