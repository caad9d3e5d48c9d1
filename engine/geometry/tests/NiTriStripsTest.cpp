// Triangle lists, single strips and strip sets: triangle queries (strip walks over
// degenerate joins, the lookup cache across many data objects and reused identifiers),
// active counts, normals, collision lists and picking through strips.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/core/NiNode.h"
#include "engine/geometry/NiStripLookupCache.h"
#include "engine/geometry/NiTriStrip.h"
#include "engine/geometry/NiTriStrips.h"
#include "engine/geometry/NiTriangles.h"
#include "engine/geometry/tests/GeometryTestHelpers.h"

namespace {

using Tri = std::array<uint16_t, 3>;

NiVec3* GridVertices(uint16_t usCount) {
    NiVec3* pkV = NiAllocArray<NiVec3>(usCount);
    for (uint16_t i = 0; i < usCount; ++i) pkV[i] = NiVec3(float(i / 2), float(i % 2), 0);
    return pkV;
}

// Strip-set data over usVertices grid vertices with the given lengths and indices.
NiTriStripsData* MakeStrips(uint16_t usVertices, const std::vector<uint16_t>& kLengths,
                            const std::vector<uint16_t>& kIndices) {
    uint16_t* pusLengths = NiAllocArray<uint16_t>(kLengths.size());
    std::copy(kLengths.begin(), kLengths.end(), pusLengths);
    uint16_t* pusIndices = NiAllocArray<uint16_t>(kIndices.size());
    std::copy(kIndices.begin(), kIndices.end(), pusIndices);
    return new NiTriStripsData(usVertices, GridVertices(usVertices), nullptr, nullptr, nullptr,
                               static_cast<uint16_t>(kLengths.size()), pusLengths, pusIndices);
}

// The strip walk done from scratch for every triangle, to compare the cache against.
std::vector<Tri> ReferenceWalk(const std::vector<uint16_t>& kLengths,
                               const std::vector<uint16_t>& kIndices) {
    std::vector<Tri> kTris;
    std::size_t uiStart = 0;
    for (uint16_t usLength : kLengths) {
        for (uint16_t o = 0; o + 2 < usLength; ++o) {
            const uint16_t* p = kIndices.data() + uiStart;
            kTris.push_back(o % 2 ? Tri{p[o + 1], p[o], p[o + 2]} : Tri{p[o], p[o + 1], p[o + 2]});
        }
        uiStart += usLength;
    }
    return kTris;
}

Tri IndicesOf(const NiTriBasedGeom& kShape, uint16_t usTriangle) {
    Tri kTri{0xEEEE, 0xEEEE, 0xEEEE};
    kShape.TriangleIndices(usTriangle, kTri[0], kTri[1], kTri[2]);
    return kTri;
}

class NiTriStripsTest : public GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        NiStripLookupCache::Reset();
    }
};

}  // namespace

TEST_F(NiTriStripsTest, StripSetTrianglesInAnyOrder) {
    // Lengths 5 and 3 over a b c d e f g h (here 10..17).
    NiRef<NiTriStrips> spShape =
        new NiTriStrips(MakeStrips(18, {5, 3}, {10, 11, 12, 13, 14, 15, 16, 17}));
    const std::vector<Tri> kExpected = {{10, 11, 12}, {12, 11, 13}, {12, 13, 14}, {15, 16, 17}};
    for (uint16_t i = 0; i < 4; ++i) EXPECT_EQ(IndicesOf(*spShape, i), kExpected[i]) << i;
    for (uint16_t i : {3, 2, 0, 3, 1, 1}) EXPECT_EQ(IndicesOf(*spShape, i), kExpected[i]) << i;
    // Beyond the strips nothing is written.
    EXPECT_EQ(IndicesOf(*spShape, 4), (Tri{0xEEEE, 0xEEEE, 0xEEEE}));
    NiVec3 *p0, *p1, *p2;
    spShape->ModelTriangle(1, p0, p1, p2);
    NiVec3* pkV = spShape->ModelData()->m_pVertex;
    EXPECT_EQ(p0, pkV + 12);
    EXPECT_EQ(p1, pkV + 11);
    EXPECT_EQ(p2, pkV + 13);
    spShape->WorldTriangle(1, p0, p1, p2);
    EXPECT_EQ(p0, nullptr);  // no world array
    spShape->CreateCollisionTree(1);
    EXPECT_EQ(spShape->GetCollisionTree(), nullptr);
}

TEST_F(NiTriStripsTest, StripWithDegenerateJoinsIsWalkedPickedAndLit) {
    // Two unit quads, x 0..1 and x 2..3, stitched into one strip by repeating indices 3
    // and 4: 0 1 2 3 3 4 4 5 6 7 over a 2 × 4 grid (x = i / 2, y = i % 2). Triangles 2 to 5
    // are the degenerate join; nothing covers x 1..2.
    const std::vector<uint16_t> kIndices = {0, 1, 2, 3, 3, 4, 4, 5, 6, 7};
    NiRef<NiTriStrips> spShape = new NiTriStrips(MakeStrips(8, {10}, kIndices));
    const std::vector<Tri> kExpected = ReferenceWalk({10}, kIndices);
    ASSERT_EQ(kExpected.size(), 8u);
    ASSERT_EQ(spShape->TriData()->m_usTriangles, 8);
    for (uint16_t i = 0; i < 8; ++i) EXPECT_EQ(IndicesOf(*spShape, i), kExpected[i]) << i;
    EXPECT_EQ(kExpected[2], (Tri{2, 3, 3}));  // a join: a repeated index

    // The joins add no face normal; every vertex of the quads faces one way.
    spShape->RebuildNormals();
    const NiVec3* pkN = spShape->ModelData()->m_pNormal;
    for (int i = 0; i < 8; ++i) ExpectVec3Near(pkN[i], pkN[0]);
    EXPECT_NEAR(pkN[0].Length(), 1.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(pkN[0].z), 1.0f, 1e-3f);

    // Picks through a transformed node find the triangles by number, never a join.
    NiRef<NiNode> spRoot = new NiNode;
    spRoot->m_localTranslate = {0, 0, -5};
    spRoot->InsertChild(spShape);
    spRoot->UpdateSubtree(0.0f);
    struct Ray {
        float x, y;
        int iTriangle;  // -1: a miss
    } kRays[] = {{0.2f, 0.6f, 0}, {0.8f, 0.4f, 1}, {1.2f, 0.6f, -1}, {1.8f, 0.4f, -1},
                 {2.2f, 0.6f, 6}, {2.8f, 0.4f, 7}, {3.5f, 0.5f, -1}};
    for (const Ray& r : kRays) {
        SCOPED_TRACE(r.x);
        NiPickQuery kQuery;
        bool bHit = spRoot->PickWithRay({r.x, r.y, 5}, {0, 0, -1}, kQuery);
        ASSERT_EQ(bHit, r.iTriangle >= 0);
        if (!bHit) continue;
        ASSERT_EQ(kQuery.results.GetUsed(), 1u);
        const NiPickRecord* pkRecord = kQuery.results.GetAt(0);
        EXPECT_EQ(pkRecord->triangle, r.iTriangle);
        EXPECT_NEAR(pkRecord->point.z, -5.0f, 1e-5f);
        EXPECT_NEAR(pkRecord->distance, 10.0f, 1e-4f);
    }
}

TEST_F(NiTriStripsTest, LookupCacheServesManyDataObjectsInterleaved) {
    // Forty strip sets of different layouts, walked in turn one triangle at a time.
    struct Set {
        std::vector<uint16_t> kLengths, kIndices;
        std::vector<Tri> kExpected;
        NiRef<NiTriStrips> spShape;
    };
    std::vector<Set> kSets(40);
    for (std::size_t s = 0; s < kSets.size(); ++s) {
        Set& k = kSets[s];
        for (std::size_t j = 0; j < 1 + s % 4; ++j) k.kLengths.push_back(uint16_t(2 + (s + j) % 5));
        for (uint16_t usLength : k.kLengths) {
            for (uint16_t i = 0; i < usLength; ++i)
                k.kIndices.push_back(uint16_t((s * 7 + k.kIndices.size() * 3) % 50));
        }
        k.kExpected = ReferenceWalk(k.kLengths, k.kIndices);
        k.spShape = new NiTriStrips(MakeStrips(50, k.kLengths, k.kIndices));
        ASSERT_EQ(k.spShape->TriData()->m_usTriangles, k.kExpected.size());
    }
    for (uint16_t i = 0; i < 20; ++i) {
        for (Set& k : kSets) {
            if (i < k.kExpected.size()) {
                EXPECT_EQ(IndicesOf(*k.spShape, i), k.kExpected[i]);
            }
        }
    }
    // Ascending walks on one object after another continue where they stopped.
    for (Set& k : kSets) {
        for (uint16_t i = 0; i < k.kExpected.size(); ++i) {
            EXPECT_EQ(IndicesOf(*k.spShape, i), k.kExpected[i]);
            EXPECT_EQ(NiStripLookupCache::RememberedTriangle(), i);
        }
    }
}

TEST_F(NiTriStripsTest, LookupCacheNeverContinuesTheWalkOfAFreedObject) {
    // A's walk stops in its second strip; A goes, and B takes A's identifier.
    NiTriStripsData* pkA = MakeStrips(20, {3, 4}, {0, 1, 2, 3, 4, 5, 6});
    const uint16_t usId = pkA->GetDataId();
    {
        NiRef<NiTriStrips> spA = new NiTriStrips(pkA);
        EXPECT_EQ(IndicesOf(*spA, 1), (Tri{3, 4, 5}));
        EXPECT_EQ(NiStripLookupCache::RememberedStrip(), 1);
    }
    EXPECT_EQ(NiStripLookupCache::RememberedDataId(), NiStripLookupCache::NO_DATA_ID);

    const uint16_t usSavedCounter = NiGeometryDataIdCounter;
    NiGeometryDataIdCounter = usId;
    NiRef<NiTriStrips> spB = new NiTriStrips(MakeStrips(20, {4, 3}, {10, 11, 12, 13, 14, 15, 16}));
    NiGeometryDataIdCounter = usSavedCounter;
    ASSERT_EQ(spB->ModelData()->GetDataId(), usId);
    // Triangle 2 follows triangle 1 of the same identifier, but B walks from its start.
    EXPECT_EQ(IndicesOf(*spB, 2), (Tri{14, 15, 16}));

    // Two live objects sharing an identifier do not continue each other's walks either.
    NiGeometryDataIdCounter = usId;
    NiRef<NiTriStrips> spC =
        new NiTriStrips(MakeStrips(20, {3, 3, 3}, {0, 1, 2, 3, 4, 5, 6, 7, 8}));
    NiGeometryDataIdCounter = usSavedCounter;
    EXPECT_EQ(IndicesOf(*spB, 0), (Tri{10, 11, 12}));
    EXPECT_EQ(IndicesOf(*spC, 1), (Tri{3, 4, 5}));
}

TEST_F(NiTriStripsTest, TriangleQueriesOfListsAndSingleStrips) {
    NiRef<NiTriStrip> spStrip = new NiTriStrip(
        new NiTriStripData(5, GridVertices(5), nullptr, nullptr, nullptr));
    EXPECT_EQ(IndicesOf(*spStrip, 2), (Tri{2, 3, 4}));
    EXPECT_EQ(IndicesOf(*spStrip, 3), (Tri{3, 5, 4}));
    NiVec3 *p0, *p1, *p2;
    NiVec3* pkV = spStrip->ModelData()->m_pVertex;
    spStrip->ModelTriangle(2, p0, p1, p2);  // never swapped
    EXPECT_EQ(p0, pkV + 2);
    EXPECT_EQ(p1, pkV + 3);
    EXPECT_EQ(p2, pkV + 4);
    spStrip->ModelTriangle(3, p0, p1, p2);  // beyond the vertices
    EXPECT_EQ(p0, nullptr);
    EXPECT_EQ(spStrip->CollisionList(), (std::vector<uint16_t>{0, 1, 2, 1, 3, 2, 2, 3, 4}));
    spStrip->AllocWorldVertexArray();
    spStrip->WorldTriangle(1, p0, p1, p2);
    EXPECT_EQ(p0, spStrip->GetWorldVertices() + 1);

    NiRef<NiTriangles> spList = new NiTriangles(GridVertices(6), nullptr, nullptr, nullptr, 2);
    EXPECT_EQ(IndicesOf(*spList, 1), (Tri{3, 4, 5}));
    spList->ModelTriangle(1, p0, p1, p2);
    EXPECT_EQ(p2, spList->ModelData()->m_pVertex + 5);
    spList->WorldTriangle(0, p0, p1, p2);
    EXPECT_EQ(p0, nullptr);
    EXPECT_EQ(spList->CollisionList(), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(NiTriStripsTest, ActiveCountsFollowTheLayout) {
    NiRef<NiTrianglesData> spList =
        new NiTrianglesData(GridVertices(30), nullptr, nullptr, nullptr, 10);
    struct ListCase {
        bool bByVertices;
        uint16_t usCount, usInUse, usActiveVertices;
    } kListCases[] = {{false, 100, 10, 30}, {true, 7, 2, 6}, {false, 0, 0, 0}, {true, 30, 10, 30}};
    for (const ListCase& c : kListCases) {
        if (c.bByVertices) {
            spList->ChangeActiveVertexCount(c.usCount);
        } else {
            spList->ChangeActiveTriangleCount(c.usCount);
        }
        EXPECT_EQ(spList->ActiveTriangleCount(), c.usInUse) << c.usCount;
        EXPECT_EQ(spList->ActiveVertexCount(), c.usActiveVertices) << c.usCount;
    }

    // The count in use is not part of equality.
    NiRef<NiTrianglesData> spSame =
        new NiTrianglesData(GridVertices(30), nullptr, nullptr, nullptr, 10);
    spSame->ChangeActiveTriangleCount(4);
    ASSERT_NE(spSame->ActiveTriangleCount(), spList->ActiveTriangleCount());
    EXPECT_TRUE(spSame->IsEqualTo(spList));

    NiRef<NiTriStripData> spStrip =
        new NiTriStripData(5, GridVertices(5), nullptr, nullptr, nullptr);
    struct StripCase {
        uint16_t usVertices, usInUse, usActiveVertices;
    } kStripCases[] = {{2, 0, 0}, {4, 2, 4}, {5, 3, 5}, {9, 3, 5}, {3, 1, 3}};
    for (const StripCase& c : kStripCases) {
        spStrip->ChangeActiveVertexCount(c.usVertices);
        EXPECT_EQ(spStrip->ActiveTriangleCount(), c.usInUse) << c.usVertices;
        EXPECT_EQ(spStrip->ActiveVertexCount(), c.usActiveVertices) << c.usVertices;
    }
    // Strip sets draw everything.
    NiRef<NiTriStripsData> spSet = MakeStrips(4, {4}, {0, 1, 2, 3});
    spSet->ChangeActiveVertexCount(1);
    spSet->ChangeActiveTriangleCount(1);
    EXPECT_EQ(spSet->ActiveTriangleCount(), 2);
    EXPECT_EQ(spSet->ActiveVertexCount(), 4);
}

TEST_F(NiTriStripsTest, RebuiltNormalsOfEachLayout) {
    // The quad (0,0,0), (1,0,0), (0,1,0), (1,1,0) as a strip and as a strip set: (0,0,1).
    auto Quad = [] {
        return MakeArray<NiVec3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    };
    NiRef<NiTriStripData> spStrip = new NiTriStripData(4, Quad(), nullptr, nullptr, nullptr);
    NiRef<NiTriStripsData> spSet =
        new NiTriStripsData(4, Quad(), nullptr, nullptr, nullptr, 1, MakeArray<uint16_t>({4}),
                            MakeArray<uint16_t>({0, 1, 2, 3}));
    for (NiGeometryData* pkData : {static_cast<NiGeometryData*>(spStrip.Get()),
                                   static_cast<NiGeometryData*>(spSet.Get())}) {
        pkData->RebuildNormals();
        for (int i = 0; i < 4; ++i) ExpectVec3Near(pkData->m_pNormal[i], {0, 0, 1}, 1e-3f);
    }
    // With one triangle in use only its vertices get normals; the last stays zero.
    spStrip->ChangeActiveTriangleCount(1);
    spStrip->RebuildNormals();
    ExpectVec3Near(spStrip->m_pNormal[2], {0, 0, 1}, 1e-3f);
    EXPECT_EQ(spStrip->m_pNormal[3], NiVec3::Zero);

    // Flat normals per triangle; a degenerate triangle gets zero normals.
    NiRef<NiTrianglesData> spList = new NiTrianglesData(
        MakeArray<NiVec3>({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 2, 2}, {2, 2, 2}, {2, 2, 2}}),
        nullptr, nullptr, nullptr, 2);
    spList->ChangeActiveTriangleCount(0);  // every triangle is rebuilt, in use or not
    spList->RebuildNormals();
    for (int i = 0; i < 3; ++i) ExpectVec3Near(spList->m_pNormal[i], {0, 0, -1}, 1e-3f);
    for (int i = 3; i < 6; ++i) EXPECT_EQ(spList->m_pNormal[i], NiVec3::Zero);
}

TEST_F(NiTriStripsTest, StripSetsTheCountsCannotDescribeAreNotKept) {
    NiRef<NiTriStripsData> spShort = MakeStrips(4, {1, 3}, {0, 1, 2, 3});
    EXPECT_EQ(spShort->m_usStrips, 0);
    EXPECT_EQ(spShort->m_pStripLists, nullptr);
    EXPECT_EQ(spShort->m_usTriangles, 0);
    NiRef<NiTriStripsData> spPair = MakeStrips(4, {2, 3}, {0, 1, 1, 2, 3});
    EXPECT_EQ(spPair->m_usTriangles, 1);
    NiRef<NiTriStrips> spShape = new NiTriStrips(spPair.Get());
    EXPECT_EQ(IndicesOf(*spShape, 0), (Tri{1, 2, 3}));
}

TEST_F(NiTriStripsTest, CollisionTreesOfListsAndStripsPickTheSameTriangles) {
    // A strip over the 2 × 3 grid (three triangles) and the same triangles as a list.
    NiRef<NiTriStrip> spStrip =
        new NiTriStrip(new NiTriStripData(5, GridVertices(5), nullptr, nullptr, nullptr));
    NiVec3* pkList = NiAllocArray<NiVec3>(9);
    for (int t = 0; t < 3; ++t) {
        for (int k = 0; k < 3; ++k) pkList[3 * t + k] = spStrip->ModelData()->m_pVertex[t + k];
    }
    NiRef<NiTriangles> spList = new NiTriangles(pkList, nullptr, nullptr, nullptr, 3);
    for (NiTriBasedGeom* pkShape : {static_cast<NiTriBasedGeom*>(spStrip.Get()),
                                    static_cast<NiTriBasedGeom*>(spList.Get())}) {
        SCOPED_TRACE(pkShape->GetClassName());
        pkShape->UpdateSubtree(0.0f);
        pkShape->CreateCollisionTree(1);
        ASSERT_TRUE(pkShape->GetCollisionTree());
        // A copy gets a tree of its own.
        NiRef<NiObject> spCopy = pkShape->CreateCopy();
        NiTriBasedGeom* pkCopy = NiCastTo<NiTriBasedGeom>(spCopy.Get());
        ASSERT_TRUE(pkCopy->GetCollisionTree());
        EXPECT_NE(pkCopy->GetCollisionTree(), pkShape->GetCollisionTree());

        for (float fX : {0.2f, 0.7f, 1.3f}) {
            NiPickQuery kDirect, kByTree;
            kByTree.useCollisionTrees = 1;
            ASSERT_TRUE(pkShape->PickWithRay({fX, 0.5f, 5}, {0, 0, -1}, kDirect)) << fX;
            ASSERT_TRUE(pkShape->PickWithRay({fX, 0.5f, 5}, {0, 0, -1}, kByTree)) << fX;
            ASSERT_EQ(kByTree.results.GetUsed(), 1u);
            EXPECT_EQ(kByTree.results.GetAt(0)->triangle, kDirect.results.GetAt(0)->triangle);
        }
    }
}
