// Moving triangle pairs: the separating-axis test and first contact with its contact
// features; the leaf edge sweep with its plane events and barycentric weights.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/geometry/NiOBBTree.h"
#include "engine/geometry/NiTriTriIntersector.h"

namespace {
void ExpectNear(const NiVec3& kActual, const NiVec3& kExpected, float fTol = 1e-4f) {
    EXPECT_NEAR(kActual.x, kExpected.x, fTol);
    EXPECT_NEAR(kActual.y, kExpected.y, fTol);
    EXPECT_NEAR(kActual.z, kExpected.z, fTol);
}

NiVec3 Unit(const NiVec3& kV) { return kV / kV.Length(); }

// A lies in z = 0 with legs of 4 along x and y, facing +z.
const NiVec3 FLAT_A[3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
}  // namespace

TEST(NiTriTriIntersectorTest, MovingPairsTestAndFind) {
    using T = NiTriTriIntersector;
    struct Case {
        const char* pcName;
        NiVec3 akU[3], kVA;
        NiVec3 akV[3], kVB;
        bool bMeet;
        float fTime;
        NiVec3 kPoint;
        uint32_t uiAxis;
    };
    const Case akCases[] = {
        // B's lowest vertex, 2 above A's face, falls at 4 per step: A's face against it.
        {"vertex onto face",
         {FLAT_A[0], FLAT_A[1], FLAT_A[2]}, {},
         {{1, 1, 2}, {3, 1, 3}, {1, 3, 3}}, {0, 0, -4},
         true, 0.5f, {1, 1, 0}, T::AXIS_N},
        {"moving apart", {FLAT_A[0], FLAT_A[1], FLAT_A[2]}, {},
         {{1, 1, 2}, {3, 1, 3}, {1, 3, 3}}, {0, 0, 4}, false, 0, {}, 0},
        {"too slow", {FLAT_A[0], FLAT_A[1], FLAT_A[2]}, {},
         {{1, 1, 2}, {3, 1, 3}, {1, 3, 3}}, {0, 0, -1}, false, 0, {}, 0},
        // Crossing at time 0: the centroid of the smaller triangle, B here.
        {"crossing at the start, B smaller", {FLAT_A[0], FLAT_A[1], FLAT_A[2]}, {},
         {{1, 1, -1}, {2, 1, 1}, {1, 2, 1}}, {0, 0, 1},
         true, 0.0f, {4.0f / 3, 4.0f / 3, 1.0f / 3}, T::AXIS_NONE},
        {"crossing at the start, equal areas", {FLAT_A[0], FLAT_A[1], FLAT_A[2]}, {},
         {{0, 1, -2}, {4, 1, -2}, {0, 1, 2}}, {},
         true, 0.0f, {4.0f / 3, 4.0f / 3, 0}, T::AXIS_NONE},
        // A's top edge along x meets B's bottom edge along y where they cross.
        {"edge against edge",
         {{-2, 0, 0}, {2, 0, 0}, {0, 0, -2}}, {},
         {{0, -2, 1}, {0, 2, 1}, {0, 0, 3}}, {0, 0, -2},
         true, 0.5f, {0, 0, 0}, T::AXIS_E0F0},
        // B's bottom edge lands on A's face: its first endpoint inside A.
        {"edge onto face", {FLAT_A[0], FLAT_A[1], FLAT_A[2]}, {},
         {{1, 0.5f, 1}, {1, 2.5f, 1}, {1, 1.5f, 3}}, {0, 0, -2},
         true, 0.5f, {1, 0.5f, 0}, T::AXIS_N},
        // A's bottom edge, falling, lands on B's face: A's endpoint inside B.
        {"face under an edge",
         {{1, 1, 1}, {2, 1, 1}, {1.5f, 1, 3}}, {0, 0, -2},
         {FLAT_A[0], FLAT_A[1], FLAT_A[2]}, {},
         true, 0.5f, {1, 1, 0}, T::AXIS_M},
        // A's bottom edge lands across B with both endpoints outside: B's edge x = 0
        // crosses A's plane on that edge.
        {"edge across a face",
         {{-1, 1, 1}, {5, 1, 1}, {2, 1, 3}}, {0, 0, -2},
         {FLAT_A[0], FLAT_A[1], FLAT_A[2]}, {},
         true, 0.5f, {0, 1, 0}, T::AXIS_M},
        // Parallel planes close in: at the moment they coincide B's first vertex is in A.
        {"parallel planes, vertex inside", {FLAT_A[0], FLAT_A[1], FLAT_A[2]}, {},
         {{1, 1, 2}, {2, 1, 2}, {1, 2, 2}}, {0, 0, -4},
         true, 0.5f, {1, 1, 0}, T::AXIS_N},
        // No vertex of B inside A: B's first edge line crosses A's edge x = 0 at y = 1.
        {"parallel planes, edges crossing", {FLAT_A[0], FLAT_A[1], FLAT_A[2]}, {0, 0, 1},
         {{-1, 1, 2}, {5, 1, 2}, {-1, 2, 2}}, {0, 0, -3},
         true, 0.5f, {0, 1, 0.5f}, T::AXIS_N},
        {"parallel planes, passing beside", {FLAT_A[0], FLAT_A[1], FLAT_A[2]}, {},
         {{5, 5, 2}, {6, 5, 2}, {5, 6, 2}}, {0, 0, -4}, false, 0, {}, 0},
        {"coplanar, apart", {FLAT_A[0], FLAT_A[1], FLAT_A[2]}, {},
         {{5, 5, 0}, {6, 5, 0}, {5, 6, 0}}, {}, false, 0, {}, 0},
        {"coplanar, overlapping", {FLAT_A[0], FLAT_A[1], FLAT_A[2]}, {},
         {{1, 1, 0}, {6, 1, 0}, {1, 6, 0}}, {}, true, 0, {4.0f / 3, 4.0f / 3, 0}, T::AXIS_NONE},
    };
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.pcName);
        NiTriTriIntersector kTest(&c.akU[0], &c.akU[1], &c.akU[2], &c.kVA, &c.akV[0], &c.akV[1],
                                  &c.akV[2], &c.kVB);
        EXPECT_EQ(kTest.Test(1.0f), c.bMeet);
        // The same record answers Find after Test (parallel pairs move it during a run).
        NiTriTriIntersector& kFind = kTest;
        float fTime = -1.0f;
        NiVec3 kPoint, kNormalA, kNormalB;
        ASSERT_EQ(kFind.Find(1.0f, fTime, kPoint, true, kNormalA, kNormalB), c.bMeet);
        if (!c.bMeet) continue;
        EXPECT_NEAR(fTime, c.fTime, 1e-5f);
        ExpectNear(kPoint, c.kPoint);
        EXPECT_EQ(kFind.GetContactAxis(), c.uiAxis);
        ExpectNear(kNormalA, Unit((c.akU[1] - c.akU[0]).Cross(c.akU[2] - c.akU[0])));
        ExpectNear(kNormalB, Unit((c.akV[1] - c.akV[0]).Cross(c.akV[2] - c.akV[0])));
    }
}

// A triangle A without area (a point) meets a falling face: on B's normal both sides are
// faces, and every point counts as inside A, so B's first vertex at the contact time is the
// point, whatever the position of A.
TEST(NiTriTriIntersectorTest, ATriangleWithoutAreaTakesBsFirstVertexAgainstAFace) {
    const NiVec3 akU[3] = {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, kVA;
    const NiVec3 akV[3] = {{0, 0, 2}, {4, 0, 2}, {0, 4, 2}}, kVB(0, 0, -4);
    NiTriTriIntersector kFind(&akU[0], &akU[1], &akU[2], &kVA, &akV[0], &akV[1], &akV[2], &kVB);
    EXPECT_TRUE(kFind.Test(1.0f));
    float fTime = -1.0f;
    NiVec3 kPoint, kNormalA, kNormalB;
    ASSERT_TRUE(kFind.Find(1.0f, fTime, kPoint, true, kNormalA, kNormalB));
    EXPECT_EQ(kFind.GetContactAxis(), NiTriTriIntersector::AXIS_M);
    EXPECT_NEAR(fTime, 0.5f, 1e-6f);
    ExpectNear(kPoint, NiVec3(0, 0, 0));
    ExpectNear(kNormalA, NiVec3(0, 0, 0));
    ExpectNear(kNormalB, NiVec3(0, 0, 1));
}

TEST(NiTriTriIntersectorTest, SortThreeKeepsTheVertexNumbers) {
    const float afIn[3] = {0.0f, 0.0f, -32.0f};
    float afOut[3];
    int aiOrder[3];
    NiTriTriIntersector::SortThree(afIn, afOut, aiOrder);
    EXPECT_EQ(afOut[0], -32.0f);
    EXPECT_EQ(afOut[2], 0.0f);
    EXPECT_EQ(aiOrder[0], 2);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(afIn[aiOrder[k]], afOut[k]);
}

TEST(NiTriangleContactTest, SegmentEventsAgainstAPlane) {
    // Plane z = 0, a step of 1.
    struct Case {
        const char* pcName;
        NiVec3 kP0, kP1, kU;
        bool bAny;
        float fT0;
        NiVec3 kQ0;
        float fT1;
        NiVec3 kQ1;
    };
    const Case akCases[] = {
        {"both paths cross", {0, 0, 1}, {1, 0, 2}, {0, 0, -2}, true, 0.5f, {0, 0, 0}, 1.0f,
         {1, 0, 0}},
        {"crossing at the start, sliding along", {0, 0, -1}, {0, 0, 1}, {1, 0, 0}, true, 0.0f,
         {0, 0, 0}, 1.0f, {1, 0, 0}},
        {"lying in the plane", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true, 0.0f, {0, 0, 0}, 0.0f,
         {1, 0, 0}},
        {"one endpoint reaching it at the end", {0, 0, 1}, {1, 0, 3}, {0, 0, -1}, true, 1.0f,
         {0, 0, 0}, 1.0f, {0, 0, 0}},
        {"never reaching it", {0, 0, 1}, {1, 0, 1}, {0, 0, -0.5f}, false, 0, {}, 0, {}},
    };
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.pcName);
        float fT0 = -1, fT1 = -1;
        NiVec3 kQ0, kQ1;
        ASSERT_EQ(SweepSegmentAgainstPlane(c.kP0, c.kP1, c.kU, 1.0f, {0, 0, 1}, 0.0f, fT0, kQ0,
                                           fT1, kQ1),
                  c.bAny);
        if (!c.bAny) continue;
        EXPECT_NEAR(fT0, c.fT0, 1e-6f);
        EXPECT_NEAR(fT1, c.fT1, 1e-6f);
        ExpectNear(kQ0, c.kQ0);
        ExpectNear(kQ1, c.kQ1);
    }
}

TEST(NiTriangleContactTest, BarycentricWeights) {
    float afW[3];
    ASSERT_TRUE(ComputeBarycentric(FLAT_A[0], FLAT_A[1], FLAT_A[2], {1, 2, 0}, afW));
    EXPECT_NEAR(afW[0], 0.25f, 1e-6f);
    EXPECT_NEAR(afW[1], 0.25f, 1e-6f);
    EXPECT_NEAR(afW[2], 0.5f, 1e-6f);
    // A triangle without area has no weights, and an edge swept through it never hits.
    const NiVec3 akNeedle[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    EXPECT_FALSE(ComputeBarycentric(akNeedle[0], akNeedle[1], akNeedle[2], {1, 0, 0}, afW));
    float fBest = 1e30f;
    NiVec3 kBest;
    EXPECT_EQ(SweepEdgesAgainstTriangle(FLAT_A, {0, 0, 1}, 1.0f, akNeedle, fBest, kBest), 0);
}

TEST(NiTriangleContactTest, LeafPairsTakeTheEarlierSweep) {
    struct Case {
        const char* pcName;
        std::vector<NiVec3> kA;
        NiVec3 kVA;
        std::vector<NiVec3> kB;
        NiVec3 kVB;
        int iFound;
        float fTime;
        NiVec3 kPoint;
    };
    const std::vector<NiVec3> kFlat{FLAT_A[0], FLAT_A[1], FLAT_A[2]};
    const std::vector<NiVec3> kTilted{{1, 1, 2}, {3, 1, 3}, {1, 3, 3}};
    const Case akCases[] = {
        // Only B's edges reach A first (A's far edge would meet B at 0.75): the time is
        // B's, and the point moves with A, which rises by 1 per step.
        {"B's edges first", kFlat, {0, 0, 1}, kTilted, {0, 0, -3}, 1, 0.5f, {1, 1, 0.5f}},
        // The same pair with the roles exchanged: A's edges first, the point moves with B.
        {"A's edges first", kTilted, {0, 0, -3}, kFlat, {0, 0, 1}, 1, 0.5f, {1, 1, 0.5f}},
        {"moving apart", kFlat, {}, kTilted, {0, 0, 4}, 0, 0, {}},
        // Already crossing: an edge of B meets A at time 0.
        {"crossing at the start", kFlat, {}, {{1, 1, -1}, {2, 1, 1}, {1, 2, 1}}, {}, 1, 0.0f,
         {1.5f, 1, 0}},
    };
    const uint16_t ausList[3] = {0, 1, 2};
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.pcName);
        std::vector<NiVec3> kWorldA = c.kA, kWorldB = c.kB;
        NiOBBTree kTreeA(1, ausList, c.kA.data(), kWorldA.data(), 3, 1);
        NiOBBTree kTreeB(1, ausList, c.kB.data(), kWorldB.data(), 3, 1);
        kTreeA.m_fTimeStep = 1.0f;
        kTreeA.m_kWorldVelocity = c.kVA;
        kTreeB.m_kWorldVelocity = c.kVB;
        ASSERT_TRUE(kTreeA.GetRoot()->IsLeaf());
        float fTime = -1.0f;
        NiVec3 kPoint;
        ASSERT_EQ(FindTriangleContact(static_cast<const NiOBBTreeLeaf&>(*kTreeA.GetRoot()),
                                      static_cast<const NiOBBTreeLeaf&>(*kTreeB.GetRoot()), fTime,
                                      kPoint),
                  c.iFound);
        if (!c.iFound) continue;
        EXPECT_NEAR(fTime, c.fTime, 1e-5f);
        ExpectNear(kPoint, c.kPoint);
    }
}
