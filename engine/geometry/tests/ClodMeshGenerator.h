// A small progressive-mesh generator for the level-of-detail tests: collapses edges of a
// grid one by one (fine to coarse), then writes the base mesh and the vertex splits that
// undo the collapses as level-of-detail record bytes, with the triangles expected at every
// level. With a seam, the triangles left and right of the middle column carry different
// texture coordinates, so seam vertices have two wedges. The generator works on vertex
// and triangle identities; it shares no code with the engine's preparation.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/NiVec2.h"
#include "engine/core/NiVec3.h"
#include "engine/core/tests/RecordBuilder.h"
#include "engine/geometry/tests/GeometryTestHelpers.h"

struct ClodGenerated {
    static constexpr uint16_t NONE = 0xFFFF;
    using Corners = std::array<uint16_t, 3>;

    std::vector<NiVec3> kWedgePositions;  // by wedge number
    std::vector<NiVec2> kWedgeTexture;    // by wedge number
    std::vector<uint16_t> kBaseIds;       // vertex id of each base wedge
    uint16_t usFirstId = 0;
    std::vector<Corners> kBaseCorners;  // wedge numbers
    std::vector<Corners> kBaseNeighbours;
    std::vector<std::array<uint16_t, 6>> kSplits;  // key, n0..n3, wedge word
    uint16_t usFullTriangles = 0;
    // Level L (L splits applied): the wedge numbers of triangle i, for every triangle.
    std::vector<std::vector<Corners>> kLevels;

    uint16_t BaseWedges() const { return static_cast<uint16_t>(kBaseIds.size()); }
    uint16_t TrianglesAt(size_t uiLevel) const {
        return static_cast<uint16_t>(kLevels[uiLevel].size());
    }
    // Splits that add more than two wedges (seam splits).
    size_t SeamSplits() const {
        return static_cast<size_t>(std::count_if(kSplits.begin(), kSplits.end(),
                                                 [](const auto& s) { return (s[5] >> 10) != 0; }));
    }

    // The data record: full arrays, then the base mesh and the splits.
    void WriteData(RecordBuilder& b, float fDensity = 0.025f) const {
        DataPart d;
        d.usVertices = static_cast<uint16_t>(kWedgePositions.size());
        d.kVertices = kWedgePositions;
        d.usTextureSets = 1;
        d.kTexture = kWedgeTexture;
        d.usTriangles = usFullTriangles;
        d.Write(b);
        b.U16(usFirstId).U16(static_cast<uint16_t>(kBaseCorners.size())).U16(BaseWedges());
        b.U16(static_cast<uint16_t>(kSplits.size())).F32(fDensity).U16(0);
        for (uint16_t usId : kBaseIds) b.U16(usId);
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
inline ClodGenerated GenerateClodMesh(int iWidth, int iHeight, int iCollapses, uint32_t uiSeed,
                                      bool bSeam = false) {
    using Tri = std::array<int, 3>;
    std::vector<NiVec3> kPos;
    std::vector<Tri> kTris;
    std::vector<int> kRegion;  // per triangle: 0, or 1 right of the seam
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
            int r = bSeam && i >= iWidth / 2 ? 1 : 0;
            kTris.push_back({V(i, j), V(i + 1, j), V(i + 1, j + 1)});
            kTris.push_back({V(i, j), V(i + 1, j + 1), V(i, j + 1)});
            kRegion.push_back(r);
            kRegion.push_back(r);
        }
    }
    kAlive.assign(kTris.size(), true);
    const int iTriCount = static_cast<int>(kTris.size());

    auto Has = [&](int t, int v) {
        return kTris[t][0] == v || kTris[t][1] == v || kTris[t][2] == v;
    };
    auto CornerOf = [&](int t, int v) {
        for (int c = 0; c < 3; ++c) {
            if (kTris[t][c] == v) return c;
        }
        return -1;
    };
    auto Directed = [&](int t, int u, int w) {
        int c = CornerOf(t, u);
        return c >= 0 && kTris[t][(c + 1) % 3] == w;
    };
    auto FindOther = [&](int u, int w, int iExcept) {
        for (int t = 0; t < iTriCount; ++t) {
            if (kAlive[t] && t != iExcept && Has(t, u) && Has(t, w)) return t;
        }
        return -1;
    };
    auto Neighbours = [&](int v) {
        std::set<int> s;
        for (int t = 0; t < iTriCount; ++t) {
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
            for (int t = 0; t < iTriCount; ++t) iCount += kAlive[t] && Has(t, v) && Has(t, w);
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
    // The fan of one side around v in the coarse mesh, in the order a split walks it: from
    // the start away from the edge it shares with the other side, and on from the end in the
    // other direction when an open edge comes first.
    auto WalkSide = [&](int v, int iStart, int iEnd, bool bBeforeStep) {
        std::vector<int> kOrder;
        auto Run = [&](int iFirst, bool bBefore, int iStop) {
            for (int t = iFirst; t >= 0;) {
                kOrder.push_back(t);
                if (t == iStop) return true;
                int k = CornerOf(t, v);
                int w = kTris[t][bBefore ? (k + 1) % 3 : (k + 2) % 3];
                t = FindOther(v, w, t);
                if (static_cast<int>(kOrder.size()) > iTriCount) return true;
            }
            return false;
        };
        bool bReached = iStart >= 0 && Run(iStart, bBeforeStep, iEnd);
        if (!bReached && iEnd >= 0) Run(iEnd, !bBeforeStep, -1);
        return kOrder;
    };
    // The regions of a side in the order its new wedges are numbered; empty when a region
    // other than the first comes back in a later run (the split would give it a new wedge).
    auto SideRegions = [&](const std::vector<int>& kOrder) {
        std::vector<int> kRegions;
        int iRuns[2] = {0, 0};
        int iLast = -1;
        for (int t : kOrder) {
            int r = kRegion[t];
            if (r != iLast) ++iRuns[r];
            iLast = r;
            if (std::find(kRegions.begin(), kRegions.end(), r) == kRegions.end())
                kRegions.push_back(r);
        }
        if (kRegions.size() == 2 && iRuns[kRegions[1]] > 1) kRegions.clear();
        return kRegions;
    };

    struct Collapse {
        int v, a, b, t1, t2;
        int n[4];
        uint16_t usWord;
        std::vector<int> kRegionsA, kRegionsB;
    };
    std::vector<Collapse> kCollapses;
    std::vector<std::vector<Tri>> kSnapshots{kTris};
    std::vector<std::vector<bool>> kAliveSnapshots{kAlive};
    std::mt19937 kRandom(uiSeed);
    int iAliveCount = iTriCount;
    for (int k = 0; k < iCollapses && iAliveCount > 4; ++k) {
        // Every directed edge of a live triangle, shuffled; the first legal one collapses.
        std::vector<std::pair<int, int>> kEdges;
        for (int t = 0; t < iTriCount; ++t) {
            if (!kAlive[t]) continue;
            for (int c = 0; c < 3; ++c) kEdges.push_back({kTris[t][c], kTris[t][(c + 1) % 3]});
        }
        std::shuffle(kEdges.begin(), kEdges.end(), kRandom);
        bool bDone = false;
        for (auto [u, w] : kEdges) {
            // T1 holds the directed edge B -> A, T2 (when the edge is inside) A -> B.
            const int iB = u, iA = w;
            int t1 = -1, t2 = -1;
            for (int t = 0; t < iTriCount; ++t) {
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
            const int n[4] = {FindOther(iA, x, t1), FindOther(x, iB, t1),
                              t2 >= 0 ? FindOther(y, iA, t2) : -1,
                              t2 >= 0 ? FindOther(iB, y, t2) : -1};
            // Both sides of the split keep triangles, and the third vertices stay in use.
            if ((n[0] < 0 && n[2] < 0) || (n[1] < 0 && n[3] < 0) || (n[0] < 0 && n[1] < 0)) {
                continue;
            }
            if (t2 >= 0 && n[2] < 0 && n[3] < 0) continue;

            // Every corner of the new triangles must reuse a wedge of a neighbour: the
            // wedge of (vertex, region of the triangle).
            auto R = [&](int t) { return t >= 0 ? kRegion[t] : -1; };
            const int r1 = kRegion[t1], r2 = t2 >= 0 ? kRegion[t2] : -1;
            uint16_t usWord = 0;
            bool bOk = true;
            if (R(n[0]) == r1)
                usWord |= 0x001;
            else if (R(n[1]) == r1)
                usWord |= 0x002;
            else
                bOk = false;
            if (R(n[1]) == r1)
                usWord |= 0x020;
            else if (R(n[3]) == r1 && r2 == r1)
                usWord |= 0x040 | 0x080;
            else
                bOk = false;
            if (R(n[0]) == r1)
                usWord |= 0x004;
            else if (R(n[2]) == r1 && r2 == r1)
                usWord |= 0x008 | 0x010;
            else
                bOk = false;
            if (t2 >= 0) {
                if (R(n[2]) == r2)
                    usWord |= 0x100;
                else if (R(n[3]) == r2)
                    usWord |= 0x200;
                else
                    bOk = false;
                if (r2 == r1)
                    usWord |= 0x008;
                else if (R(n[2]) == r2)
                    usWord |= 0x010;
                else
                    bOk = false;
                if (r2 == r1)
                    usWord |= 0x040;
                else if (R(n[3]) == r2)
                    usWord |= 0x080;
                else
                    bOk = false;
            }
            if (!bOk) continue;

            // Apply, then check the fans of the new vertex as the split will walk them.
            const int v = static_cast<int>(kPos.size());
            std::vector<Tri> kSavedTris = kTris;
            std::vector<bool> kSavedAlive = kAlive;
            kAlive[t1] = false;
            if (t2 >= 0) kAlive[t2] = false;
            for (int t = 0; t < iTriCount; ++t) {
                if (!kAlive[t]) continue;
                for (int& c : kTris[t]) {
                    if (c == iA || c == iB) c = v;
                }
            }
            std::vector<int> kRegionsA = SideRegions(WalkSide(v, n[0], n[2], true));
            std::vector<int> kRegionsB = SideRegions(WalkSide(v, n[1], n[3], false));
            // The new triangles' wedges of A and B must be among the fan wedges.
            auto Holds = [](const std::vector<int>& k, int r) {
                return std::find(k.begin(), k.end(), r) != k.end();
            };
            if (kRegionsA.empty() || kRegionsB.empty() || !Holds(kRegionsA, r1) ||
                !Holds(kRegionsB, r1) ||
                (t2 >= 0 && (!Holds(kRegionsA, r2) || !Holds(kRegionsB, r2)))) {
                kTris = kSavedTris;
                kAlive = kSavedAlive;
                continue;
            }
            const int iExtra = static_cast<int>(kRegionsA.size() + kRegionsB.size()) - 2;
            usWord = static_cast<uint16_t>(usWord | (iExtra << 10));
            kPos.push_back((kPos[iA] + kPos[iB]) * 0.5f);
            kCollapses.push_back(
                {v, iA, iB, t1, t2, {n[0], n[1], n[2], n[3]}, usWord, kRegionsA, kRegionsB});
            iAliveCount -= t2 >= 0 ? 2 : 1;
            kSnapshots.push_back(kTris);
            kAliveSnapshots.push_back(kAlive);
            bDone = true;
            break;
        }
        if (!bDone) break;
    }

    // Numbering. Vertex ids: base vertices 0..nb-1, then split s = collapse m-1-s gives
    // A = nb+2s and B = nb+2s+1. Wedges: one per (vertex, region) in use, base ones first,
    // then each split's A wedges and B wedges in the order its fans meet their regions.
    // Triangles: base ones first, then each split's T1 and T2.
    const int m = static_cast<int>(kCollapses.size());
    const uint16_t NONE = ClodGenerated::NONE;
    std::map<std::pair<int, int>, int> kWedgeOf;
    std::vector<int> kIdOf(kPos.size(), -1);
    std::vector<int> kTriIndex(kTris.size(), -1);
    std::vector<int> kBaseTris;
    std::set<int> kBaseVertices;
    std::set<std::pair<int, int>> kBaseWedges;
    for (int t = 0; t < iTriCount; ++t) {
        if (!kAlive[t]) continue;
        kBaseTris.push_back(t);
        for (int c : kTris[t]) {
            kBaseVertices.insert(c);
            kBaseWedges.insert({c, kRegion[t]});
        }
    }
    ClodGenerated g;
    int iNextId = 0;
    for (int v : kBaseVertices) kIdOf[v] = iNextId++;
    auto AddWedge = [&](int v, int r) {
        kWedgeOf[{v, r}] = static_cast<int>(g.kWedgePositions.size());
        g.kWedgePositions.push_back(kPos[v]);
        g.kWedgeTexture.push_back(NiVec2(kPos[v].x + 10.0f * static_cast<float>(r), kPos[v].y));
    };
    for (auto [v, r] : kBaseWedges) {
        AddWedge(v, r);
        g.kBaseIds.push_back(static_cast<uint16_t>(kIdOf[v]));
    }
    g.usFirstId = static_cast<uint16_t>(iNextId);
    int iNextTri = 0;
    for (int t : kBaseTris) kTriIndex[t] = iNextTri++;
    for (int s = 0; s < m; ++s) {
        const Collapse& c = kCollapses[m - 1 - s];
        kIdOf[c.a] = iNextId++;
        kIdOf[c.b] = iNextId++;
        for (int r : c.kRegionsA) AddWedge(c.a, r);
        for (int r : c.kRegionsB) AddWedge(c.b, r);
        kTriIndex[c.t1] = iNextTri++;
        if (c.t2 >= 0) kTriIndex[c.t2] = iNextTri++;
    }
    g.usFullTriangles = static_cast<uint16_t>(iNextTri);
    auto Index = [&](int t) { return t < 0 ? NONE : static_cast<uint16_t>(kTriIndex[t]); };
    auto Wedge = [&](int v, int t) { return static_cast<uint16_t>(kWedgeOf.at({v, kRegion[t]})); };
    for (int s = 0; s < m; ++s) {
        const Collapse& c = kCollapses[m - 1 - s];
        g.kSplits.push_back({static_cast<uint16_t>(kIdOf[c.v]), Index(c.n[0]), Index(c.n[1]),
                             Index(c.n[2]), Index(c.n[3]), c.usWord});
    }
    for (int t : kBaseTris) {
        ClodGenerated::Corners kCorners, kNeighbours;
        for (int k = 0; k < 3; ++k) {
            kCorners[k] = Wedge(kTris[t][k], t);
            kNeighbours[k] = Index(FindOther(kTris[t][(k + 1) % 3], kTris[t][(k + 2) % 3], t));
        }
        g.kBaseCorners.push_back(kCorners);
        g.kBaseNeighbours.push_back(kNeighbours);
    }
    for (int L = 0; L <= m; ++L) {
        const std::vector<Tri>& kState = kSnapshots[m - L];
        const std::vector<bool>& kLive = kAliveSnapshots[m - L];
        std::vector<ClodGenerated::Corners> kLevel;
        for (int t = 0; t < iTriCount; ++t) {
            if (!kLive[t]) continue;
            size_t i = static_cast<size_t>(kTriIndex[t]);
            if (kLevel.size() <= i) kLevel.resize(i + 1);
            for (int k = 0; k < 3; ++k) kLevel[i][k] = Wedge(kState[t][k], t);
        }
        g.kLevels.push_back(kLevel);
    }
    return g;
}
