// A small progressive-mesh generator for the level-of-detail tests: collapses edges of a
// grid one by one (fine to coarse), then writes the base mesh and the vertex splits that
// undo the collapses as level-of-detail record bytes, with the triangles expected at every
// level. It knows nothing of the engine's preparation code: it only describes which
// triangles exist at each level.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "engine/core/NiVec3.h"
#include "engine/core/tests/RecordBuilder.h"
#include "engine/geometry/tests/GeometryTestHelpers.h"

struct ClodGenerated {
    static constexpr uint16_t NONE = 0xFFFF;
    using Corners = std::array<uint16_t, 3>;

    std::vector<NiVec3> kWedgePositions;  // by wedge number (one wedge per vertex id)
    uint16_t usFirstId = 0;
    std::vector<Corners> kBaseCorners;  // wedge numbers
    std::vector<Corners> kBaseNeighbours;
    std::vector<std::array<uint16_t, 6>> kSplits;  // key, n0..n3, wedge word
    uint16_t usFullTriangles = 0;
    // Level L (L splits applied): the wedge numbers of triangle i, for every triangle.
    std::vector<std::vector<Corners>> kLevels;

    uint16_t BaseWedges() const { return usFirstId; }
    uint16_t TrianglesAt(size_t uiLevel) const {
        return static_cast<uint16_t>(kLevels[uiLevel].size());
    }

    // The data record: full arrays, then the base mesh and the splits.
    void WriteData(RecordBuilder& b, float fDensity = 0.025f) const {
        DataPart d;
        d.usVertices = static_cast<uint16_t>(kWedgePositions.size());
        d.kVertices = kWedgePositions;
        d.usTriangles = usFullTriangles;
        d.Write(b);
        b.U16(usFirstId).U16(static_cast<uint16_t>(kBaseCorners.size())).U16(BaseWedges());
        b.U16(static_cast<uint16_t>(kSplits.size())).F32(fDensity).U16(0);
        for (uint16_t i = 0; i < BaseWedges(); ++i) b.U16(i);
        for (size_t t = 0; t < kBaseCorners.size(); ++t) {
            for (uint16_t c : kBaseCorners[t]) b.U16(c);
            for (uint16_t n : kBaseNeighbours[t]) b.U16(n);
        }
        for (const auto& s : kSplits) {
            for (uint16_t v : s) b.U16(v);
        }
    }

    // Triangles compared up to rotation of their corners.
    static Corners Canonical(Corners c) {
        while (c[0] > c[1] || c[0] > c[2]) c = {c[1], c[2], c[0]};
        return c;
    }
};

// A (iWidth+1) × (iHeight+1) grid of vertices with two triangles per cell, collapsed
// iCollapses times (fewer when no legal collapse is left) in an order chosen by the seed.
inline ClodGenerated GenerateClodMesh(int iWidth, int iHeight, int iCollapses, uint32_t uiSeed) {
    using Tri = std::array<int, 3>;
    std::vector<NiVec3> kPos;
    std::vector<Tri> kTris;
    std::vector<bool> kAlive;
    auto V = [&](int i, int j) { return j * (iWidth + 1) + i; };
    for (int j = 0; j <= iHeight; ++j) {
        for (int i = 0; i <= iWidth; ++i) {
            kPos.push_back(NiVec3(static_cast<float>(i), static_cast<float>(j),
                                  0.25f * std::sin(static_cast<float>(i * 3 + j))));
        }
    }
    for (int j = 0; j < iHeight; ++j) {
        for (int i = 0; i < iWidth; ++i) {
            kTris.push_back({V(i, j), V(i + 1, j), V(i + 1, j + 1)});
            kTris.push_back({V(i, j), V(i + 1, j + 1), V(i, j + 1)});
        }
    }
    kAlive.assign(kTris.size(), true);

    auto Has = [&](int t, int v) {
        return kTris[t][0] == v || kTris[t][1] == v || kTris[t][2] == v;
    };
    auto HasEdge = [&](int t, int u, int w) { return Has(t, u) && Has(t, w); };
    auto Directed = [&](int t, int u, int w) {
        for (int c = 0; c < 3; ++c) {
            if (kTris[t][c] == u && kTris[t][(c + 1) % 3] == w) return true;
        }
        return false;
    };
    auto FindOther = [&](int u, int w, int iExcept) {
        for (int t = 0; t < static_cast<int>(kTris.size()); ++t) {
            if (kAlive[t] && t != iExcept && HasEdge(t, u, w)) return t;
        }
        return -1;
    };
    auto Neighbours = [&](int v) {
        std::set<int> s;
        for (int t = 0; t < static_cast<int>(kTris.size()); ++t) {
            if (!kAlive[t] || !Has(t, v)) continue;
            for (int c : kTris[t]) {
                if (c != v) s.insert(c);
            }
        }
        return s;
    };
    auto IsBoundaryVertex = [&](int v) {
        for (int w : Neighbours(v)) {
            int iCount = 0;
            for (int t = 0; t < static_cast<int>(kTris.size()); ++t)
                iCount += kAlive[t] && HasEdge(t, v, w);
            if (iCount == 1) return true;
        }
        return false;
    };
    auto Third = [&](int t, int u, int w) {
        for (int c : kTris[t]) {
            if (c != u && c != w) return c;
        }
        return -1;
    };

    struct Collapse {
        int v, a, b, t1, t2;
        int n[4];
    };
    std::vector<Collapse> kCollapses;
    std::vector<std::vector<Tri>> kSnapshots{kTris};
    std::vector<std::vector<bool>> kAliveSnapshots{kAlive};
    std::mt19937 kRandom(uiSeed);
    int iAliveCount = static_cast<int>(kTris.size());
    for (int k = 0; k < iCollapses && iAliveCount > 4; ++k) {
        // Every directed edge of a live triangle, shuffled; the first legal one collapses.
        std::vector<std::pair<int, int>> kEdges;
        for (int t = 0; t < static_cast<int>(kTris.size()); ++t) {
            if (!kAlive[t]) continue;
            for (int c = 0; c < 3; ++c) kEdges.push_back({kTris[t][c], kTris[t][(c + 1) % 3]});
        }
        std::shuffle(kEdges.begin(), kEdges.end(), kRandom);
        bool bDone = false;
        for (auto [u, w] : kEdges) {
            // T1 holds the directed edge B -> A, T2 (when the edge is inside) A -> B.
            const int iB = u, iA = w;
            int t1 = -1, t2 = -1;
            for (int t = 0; t < static_cast<int>(kTris.size()); ++t) {
                if (!kAlive[t]) continue;
                if (Directed(t, iB, iA)) t1 = t;
                if (Directed(t, iA, iB)) t2 = t;
            }
            if (t1 < 0) continue;
            const int x = Third(t1, iA, iB);
            const int y = t2 >= 0 ? Third(t2, iA, iB) : -1;
            std::set<int> kNa = Neighbours(iA), kNb = Neighbours(iB), kCommon;
            for (int c : kNa) {
                if (kNb.count(c)) kCommon.insert(c);
            }
            std::set<int> kWanted{x};
            if (y >= 0) kWanted.insert(y);
            if (kCommon != kWanted) continue;
            if (t2 >= 0 && IsBoundaryVertex(iA) && IsBoundaryVertex(iB)) continue;
            const int n0 = FindOther(iA, x, t1), n1 = FindOther(x, iB, t1);
            const int n2 = t2 >= 0 ? FindOther(y, iA, t2) : -1;
            const int n3 = t2 >= 0 ? FindOther(iB, y, t2) : -1;
            // Both sides of the split keep triangles, and the third vertices stay in use.
            if ((n0 < 0 && n2 < 0) || (n1 < 0 && n3 < 0) || (n0 < 0 && n1 < 0)) continue;
            if (t2 >= 0 && n2 < 0 && n3 < 0) continue;
            const int v = static_cast<int>(kPos.size());
            kPos.push_back((kPos[iA] + kPos[iB]) * 0.5f);
            kCollapses.push_back({v, iA, iB, t1, t2, {n0, n1, n2, n3}});
            kAlive[t1] = false;
            if (t2 >= 0) kAlive[t2] = false;
            iAliveCount -= t2 >= 0 ? 2 : 1;
            for (int t = 0; t < static_cast<int>(kTris.size()); ++t) {
                if (!kAlive[t]) continue;
                for (int& c : kTris[t]) {
                    if (c == iA || c == iB) c = v;
                }
            }
            kSnapshots.push_back(kTris);
            kAliveSnapshots.push_back(kAlive);
            bDone = true;
            break;
        }
        if (!bDone) break;
    }

    // Numbering: base vertices (ids and wedges 0..nb-1), then split s = collapse m-1-s
    // makes wedges (and ids) A = nb+2s, B = nb+2s+1. Triangles: base ones first, then each
    // split's T1 and T2.
    const int m = static_cast<int>(kCollapses.size());
    const uint16_t NONE = ClodGenerated::NONE;
    std::vector<int> kWedgeOf(kPos.size(), -1);
    std::vector<int> kTriIndex(kTris.size(), -1);
    std::vector<int> kBaseTris;
    std::set<int> kBaseVertices;
    for (int t = 0; t < static_cast<int>(kTris.size()); ++t) {
        if (!kAlive[t]) continue;
        kBaseTris.push_back(t);
        for (int c : kTris[t]) kBaseVertices.insert(c);
    }
    ClodGenerated g;
    for (int v : kBaseVertices) {
        kWedgeOf[v] = static_cast<int>(g.kWedgePositions.size());
        g.kWedgePositions.push_back(kPos[v]);
    }
    const int nb = static_cast<int>(kBaseVertices.size());
    g.usFirstId = static_cast<uint16_t>(nb);
    int iNextTri = 0;
    for (int t : kBaseTris) kTriIndex[t] = iNextTri++;
    for (int s = 0; s < m; ++s) {
        const Collapse& c = kCollapses[m - 1 - s];
        kWedgeOf[c.a] = nb + 2 * s;
        kWedgeOf[c.b] = nb + 2 * s + 1;
        g.kWedgePositions.push_back(kPos[c.a]);
        g.kWedgePositions.push_back(kPos[c.b]);
        kTriIndex[c.t1] = iNextTri++;
        if (c.t2 >= 0) kTriIndex[c.t2] = iNextTri++;
    }
    g.usFullTriangles = static_cast<uint16_t>(iNextTri);
    auto Index = [&](int t) { return t < 0 ? NONE : static_cast<uint16_t>(kTriIndex[t]); };
    for (int s = 0; s < m; ++s) {
        const Collapse& c = kCollapses[m - 1 - s];
        const bool bN0 = c.n[0] >= 0, bN1 = c.n[1] >= 0, bN2 = c.n[2] >= 0;
        uint16_t w = 0;
        w |= bN0 ? 0x001 : 0x002;            // T1 corner 0 from n0 or n1
        w |= bN1 ? 0x020 : (0x040 | 0x080);  // T1 corner 1 from n1 or n3
        w |= bN0 ? 0x004 : (0x008 | 0x010);  // T1 corner 2 from n0 or n2
        if (c.t2 >= 0) {
            w |= bN2 ? 0x100 : 0x200;  // T2 corner 0 from n2 or n3
            w |= 0x008 | 0x040;        // T2 corners 1 and 2 as T1's corners 2 and 1
        }
        g.kSplits.push_back({static_cast<uint16_t>(kWedgeOf[c.v]), Index(c.n[0]), Index(c.n[1]),
                             Index(c.n[2]), Index(c.n[3]), w});
    }
    for (int t : kBaseTris) {
        ClodGenerated::Corners kCorners, kNeighbours;
        for (int k = 0; k < 3; ++k) {
            kCorners[k] = static_cast<uint16_t>(kWedgeOf[kTris[t][k]]);
            kNeighbours[k] = Index(FindOther(kTris[t][(k + 1) % 3], kTris[t][(k + 2) % 3], t));
        }
        g.kBaseCorners.push_back(kCorners);
        g.kBaseNeighbours.push_back(kNeighbours);
    }
    for (int L = 0; L <= m; ++L) {
        const std::vector<Tri>& kState = kSnapshots[m - L];
        const std::vector<bool>& kLive = kAliveSnapshots[m - L];
        std::vector<ClodGenerated::Corners> kLevel;
        for (int t = 0; t < static_cast<int>(kState.size()); ++t) {
            if (!kLive[t]) continue;
            size_t i = static_cast<size_t>(kTriIndex[t]);
            if (kLevel.size() <= i) kLevel.resize(i + 1);
            for (int k = 0; k < 3; ++k)
                kLevel[i][k] = static_cast<uint16_t>(kWedgeOf[kState[t][k]]);
        }
        g.kLevels.push_back(kLevel);
    }
    return g;
}
