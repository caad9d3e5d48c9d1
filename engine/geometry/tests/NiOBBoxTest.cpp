// NiOBBox: world update, overlap and first contact of translating boxes, contact normals,
// ray slab test.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/geometry/NiOBBTree.h"
#include "engine/geometry/NiOBBox.h"

namespace {
constexpr float C45 = 0.70710678f;
const float ROOT2 = std::sqrt(2.0f);
const float ROOT3 = std::sqrt(3.0f);
// Two axes of a frame whose three axes all make the same angle with x.
const NiVec3 CORNER_A0{1 / ROOT3, 1 / ROOT2, 1 / std::sqrt(6.0f)};
const NiVec3 CORNER_A1{1 / ROOT3, -1 / ROOT2, 1 / std::sqrt(6.0f)};

void ExpectNear(const NiVec3& kActual, const NiVec3& kExpected, float fTol = 1e-4f) {
    EXPECT_NEAR(kActual.x, kExpected.x, fTol);
    EXPECT_NEAR(kActual.y, kExpected.y, fTol);
    EXPECT_NEAR(kActual.z, kExpected.z, fTol);
}

// A box in world space (axes given, extents 1 unless said) belonging to the tree that
// gives its velocity and step.
NiOBBox MakeBox(NiOBBTree* pkTree, const NiVec3& kCenter, const NiVec3& kAxis0 = {1, 0, 0},
                const NiVec3& kAxis1 = {0, 1, 0}, NiVec3 kExtent = {1, 1, 1}) {
    NiOBBox kBox;
    kBox.m_kCenter = kCenter;
    kBox.m_akAxis[0] = kAxis0;
    kBox.m_akAxis[1] = kAxis1;
    kBox.m_akAxis[2] = kAxis0.Cross(kAxis1);
    kBox.m_afExtent[0] = kExtent.x;
    kBox.m_afExtent[1] = kExtent.y;
    kBox.m_afExtent[2] = kExtent.z;
    kBox.m_pkTree = pkTree;
    return kBox;
}

// Two empty trees stand for the two shapes' motion over a step of 1.
struct Motion {
    NiOBBTree kTreeA{0, nullptr, nullptr, nullptr, 0, 1};
    NiOBBTree kTreeB{0, nullptr, nullptr, nullptr, 0, 1};
    Motion(const NiVec3& kVA, const NiVec3& kVB, float fStep = 1.0f) {
        kTreeA.m_kWorldVelocity = kVA;
        kTreeB.m_kWorldVelocity = kVB;
        kTreeA.m_fTimeStep = fStep;
        kTreeB.m_fTimeStep = fStep;
    }
};
}  // namespace

TEST(NiOBBoxTest, UpdateWorldRotatesScalesAndMoves) {
    NiOBBox kBox;
    kBox.m_kModelCenter = {1, 0, 0};
    kBox.m_afModelExtent[0] = 1.0f;
    kBox.m_afModelExtent[1] = 2.0f;
    kBox.m_afModelExtent[2] = 3.0f;
    // A quarter turn taking x to y.
    const NiMat3 kQuarter(0, -1, 0, 1, 0, 0, 0, 0, 1);
    kBox.UpdateWorld(kQuarter, {10, 0, 0}, 2.0f);
    ExpectNear(kBox.m_kCenter, {10, 2, 0});
    ExpectNear(kBox.m_akAxis[0], {0, 1, 0});
    ExpectNear(kBox.m_akAxis[1], {-1, 0, 0});
    ExpectNear(kBox.m_akAxis[2], {0, 0, 1});
    EXPECT_FLOAT_EQ(kBox.m_afExtent[2], 6.0f);
}

TEST(NiOBBoxTest, MovingBoxesOverlapAndFirstContact) {
    struct Case {
        const char* pcName;
        NiVec3 kCenterB, kVA, kVB;
        NiVec3 kA0, kA1;  // axes of A (B is axis-aligned unless the case turns it)
        NiVec3 kB0, kB1;
        int iOverlap, iFound;
        float fTime;
        int iAxis, iSide;
        NiVec3 kPoint;
    };
    const NiVec3 X{1, 0, 0}, Y{0, 1, 0};
    const Case akCases[] = {
        // B 3 along A0 closing by 2: A's face axis 1 at T = 0.5, the middle of B's face.
        {"face of A", {3, 0, 0}, {}, {-2, 0, 0}, X, Y, X, Y, 1, 1, 0.5f, 1, 1, {1, 0, 0}},
        {"face of A from below", {-3, 0, 0}, {}, {2, 0, 0}, X, Y, X, Y, 1, 1, 0.5f, 1, -1,
         {-1, 0, 0}},
        {"A moving instead", {3, 0, 0}, {2, 0, 0}, {}, X, Y, X, Y, 1, 1, 0.5f, 1, 1, {2, 0, 0}},
        {"moving apart", {3, 0, 0}, {}, {2, 0, 0}, X, Y, X, Y, 0, 0, 0.0f, 0, 0, {}},
        {"too slow", {3, 0, 0}, {}, {-0.9f, 0, 0}, X, Y, X, Y, 0, 0, 0.0f, 0, 0, {}},
        {"touching exactly at the end", {3, 0, 0}, {}, {-1, 0, 0}, X, Y, X, Y, 1, 1, 1.0f, 1, 1,
         {1, 0, 0}},
        {"overlapping at the start", {1.5f, 0, 0}, {}, {-2, 0, 0}, X, Y, X, Y, 1, 1, 0.0f, 0, 0,
         {}},
        // A turned so that a corner points along x (at x = √3) meets B's face at T = 0.5.
        {"face of B", {4, 0, 0}, {}, {-2 * (3 - ROOT3), 0, 0}, CORNER_A0, CORNER_A1, X, Y, 1, 1,
         0.5f, 4, 1, {ROOT3, 0, 0}},
    };
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.pcName);
        Motion kMotion(c.kVA, c.kVB);
        const NiOBBox kA = MakeBox(&kMotion.kTreeA, {0, 0, 0}, c.kA0, c.kA1);
        const NiOBBox kB = MakeBox(&kMotion.kTreeB, c.kCenterB, c.kB0, c.kB1);
        EXPECT_EQ(kA.TestOverlap(kB), c.iOverlap);
        float fTime = -1.0f;
        NiVec3 kPoint{-7, -7, -7};
        int iAxis = -1, iSide = -2;
        EXPECT_EQ(kA.FindContactAxis(kB, fTime, kPoint, iAxis, iSide), c.iFound);
        if (!c.iFound) continue;
        EXPECT_NEAR(fTime, c.fTime, 1e-5f);
        EXPECT_EQ(iAxis, c.iAxis);
        if (c.iAxis == 0) {
            ExpectNear(kPoint, {-7, -7, -7});  // no contact feature: the point is not written
            continue;
        }
        EXPECT_EQ(iSide, c.iSide);
        ExpectNear(kPoint, c.kPoint);
    }
}

TEST(NiOBBoxTest, EdgeAgainstEdgeGivesThePointWhereTheEdgesCross) {
    // A turned 45° about y has an edge along y on top at z = √2; B turned 45° about x has
    // an edge along x below it. B falls by 2 per step from z = 4: the edges meet when the
    // gap 4 − 2√2 is closed, at the origin's column.
    Motion kMotion({}, {0, 0, -2});
    const NiOBBox kA = MakeBox(&kMotion.kTreeA, {}, {C45, 0, -C45}, {0, 1, 0});
    const NiOBBox kB = MakeBox(&kMotion.kTreeB, {0, 0, 4}, {1, 0, 0}, {0, C45, C45});
    float fTime = 0.0f;
    NiVec3 kPoint;
    int iAxis = 0, iSide = 0;
    ASSERT_EQ(kA.FindContactAxis(kB, fTime, kPoint, iAxis, iSide), 1);
    EXPECT_GE(iAxis, 7);  // an edge pair
    EXPECT_NEAR(fTime, (4.0f - 2.0f * ROOT2) / 2.0f, 1e-4f);
    ExpectNear(kPoint, {0, 0, ROOT2});
}

TEST(NiOBBoxTest, BoxesThatNeverTouchStillGiveAContactAtTheLatestEntry) {
    // B passes A's corner: it leaves A's y slab (at t = 0.4) before it enters A's x slab
    // (at t = 0.5). Entry times alone are compared, so a contact is still reported.
    Motion kMotion({}, {-2, 5, 0});
    const NiOBBox kA = MakeBox(&kMotion.kTreeA, {});
    const NiOBBox kB = MakeBox(&kMotion.kTreeB, {3, 0, 0});
    EXPECT_EQ(kA.TestOverlap(kB), 1);
    float fTime = 0.0f;
    NiVec3 kPoint;
    ASSERT_EQ(kA.FindContact(kB, fTime, kPoint), 1);
    EXPECT_NEAR(fTime, 0.5f, 1e-6f);
    ExpectNear(kPoint, {1, 2.5f, 0});
}

TEST(NiOBBoxTest, ContactNormals) {
    struct Case {
        const char* pcName;
        NiVec3 kExtent;
        NiVec3 kPoint;
        NiVec3 kNormal;
    };
    const Case akCases[] = {
        {"face", {1, 1, 1}, {1, 0, 0}, {1, 0, 0}},
        {"edge", {1, 1, 1}, {1, 1, 0}, {C45, C45, 0}},
        {"long box end", {2, 1, 1}, {-2, 0, 0}, {-1, 0, 0}},
        {"centre", {1, 1, 1}, {0, 0, 0}, {0, 0, 0}},
        // A flat axis is the normal, whichever side the point is on.
        {"flat along axis 2", {1, 1, 0}, {0.3f, 0.2f, -5}, {0, C45, C45}},
        {"flat along axis 1", {1, 0, 1}, {0, -3, 0}, {-C45, C45, 0}},
        {"flat along axis 0", {0, 1, 1}, {4, 4, 4}, {C45, 0, -C45}},
        {"empty", {0, 0, 0}, {1, 1, 1}, {C45, 0, -C45}},
    };
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.pcName);
        const bool bTurned = c.kExtent.x == 0 || c.kExtent.y == 0 || c.kExtent.z == 0;
        // Flat boxes are turned so that the axis returned is told apart from the others.
        const NiOBBox kBox =
            bTurned ? MakeBox(nullptr, {}, {C45, 0, -C45}, {-C45, 0, -C45}, c.kExtent)
                    : MakeBox(nullptr, {}, {1, 0, 0}, {0, 1, 0}, c.kExtent);
        NiVec3 kNormal{9, 9, 9};
        kBox.ComputeNormal(c.kPoint, kNormal);
        if (bTurned) {
            const int k = c.kExtent.x == 0 ? 0 : (c.kExtent.y == 0 ? 1 : 2);
            ExpectNear(kNormal, kBox.m_akAxis[k]);
        } else {
            ExpectNear(kNormal, c.kNormal);
        }
    }
}

TEST(NiOBBoxTest, RayAgainstBox) {
    // A box turned 45° about z, centred at (5, 0, 0), extents 1.
    const NiOBBox kBox = MakeBox(nullptr, {5, 0, 0}, {C45, C45, 0}, {-C45, C45, 0});
    struct Case {
        const char* pcName;
        NiVec3 kOrigin, kDirection;
        bool bHit;
    };
    const Case akCases[] = {
        {"straight at it", {0, 0, 0}, {1, 0, 0}, true},
        {"pointing away", {0, 0, 0}, {-1, 0, 0}, false},
        {"passing beside", {0, 2, 0}, {1, 0, 0}, false},
        {"grazing the corner", {0, ROOT2 - 1e-3f, 0}, {1, 0, 0}, true},
        {"starting inside", {5, 0.5f, 0}, {0, 0, 1}, true},
        {"parallel to the z slabs, outside", {5, 0, 1.5f}, {1, 0, 0}, false},
        {"parallel to the z slabs, on the boundary", {0, 0, 1}, {1, 0, 0}, true},
        {"zero direction inside", {5, 0, 0}, {0, 0, 0}, true},
        {"zero direction outside", {0, 0, 0}, {0, 0, 0}, false},
    };
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.pcName);
        EXPECT_EQ(kBox.TestRay(c.kOrigin, c.kDirection), c.bHit);
    }
}
