// The bounding sphere: from points, merge, transform, plane sides and moving contact.
#include "engine/core/NiBoundSphere.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/NiMath.h"
#include "engine/core/tests/NiMathTestHelpers.h"

TEST(NiBoundSphere, UnsetFlagFollowsComputationAndAssignment)
{
    NiBoundSphere kSphere;
    EXPECT_EQ(kSphere.unset, 1);
    EXPECT_EQ(kSphere.centre, NiVec3::Zero);
    EXPECT_EQ(kSphere.radius, 0.0f);

    // No points: zero sphere, flag untouched either way.
    kSphere.centre = NiVec3(1, 2, 3);
    kSphere.radius = 4;
    kSphere.ComputeFromPoints(0, nullptr);
    EXPECT_TRUE(kSphere.Equals(NiBoundSphere(NiVec3::Zero, 0)));
    EXPECT_EQ(kSphere.unset, 1);

    const NiVec3 kPoint(4, -5, 6);
    kSphere.ComputeFromPoints(1, &kPoint);
    EXPECT_EQ(kSphere.centre, kPoint);
    EXPECT_EQ(kSphere.radius, 0.0f);
    EXPECT_EQ(kSphere.unset, 0);
    kSphere.ComputeFromPoints(-3, &kPoint);
    EXPECT_EQ(kSphere.unset, 0);

    // Assignment clears the flag; a copy keeps it; equality ignores it.
    NiBoundSphere kUnset;
    const NiBoundSphere kCopy(kUnset);
    EXPECT_EQ(kCopy.unset, 1);
    NiBoundSphere kAssigned(NiVec3(1, 1, 1), 1);
    kAssigned = kUnset;
    EXPECT_EQ(kAssigned.unset, 0);
    EXPECT_TRUE(kAssigned.Equals(kUnset));
}

TEST(NiBoundSphere, ComputeFromPointsCentresOnTheBoxAndReachesTheFarthestPoint)
{
    const NiVec3 akPoints[] = {NiVec3(0, 0, 0), NiVec3(4, 0, 0), NiVec3(1, 3, 0)};
    NiBoundSphere kSphere;
    kSphere.ComputeFromPoints(3, akPoints);
    EXPECT_EQ(kSphere.centre, NiVec3(2, 1.5f, 0));
    EXPECT_EQ(kSphere.radius, 2.5f);
}

TEST(NiBoundSphere, MergeEnclosesBoth)
{
    struct Case {
        const char* pcWhat;
        NiBoundSphere kThis, kOther, kExpected;
    };
    const Case aCases[] = {
        {"other inside", {NiVec3(0, 0, 0), 5}, {NiVec3(1, 0, 0), 1}, {NiVec3(0, 0, 0), 5}},
        {"this inside", {NiVec3(1, 0, 0), 1}, {NiVec3(0, 0, 0), 5}, {NiVec3(0, 0, 0), 5}},
        {"equal", {NiVec3(1, 2, 3), 2}, {NiVec3(1, 2, 3), 2}, {NiVec3(1, 2, 3), 2}},
        {"disjoint", {NiVec3(0, 0, 0), 1}, {NiVec3(4, 0, 0), 1}, {NiVec3(2, 0, 0), 3}},
        {"overlapping", {NiVec3(0, 0, 0), 2}, {NiVec3(3, 0, 0), 2}, {NiVec3(1.5f, 0, 0), 3.5f}},
        {"unequal", {NiVec3(0, 0, 0), 1}, {NiVec3(0, 10, 0), 3}, {NiVec3(0, 6, 0), 7}},
        {"empty inside", {NiVec3(0, 0, 0), 2}, {NiVec3(0, 0, 0), 0}, {NiVec3(0, 0, 0), 2}},
        {"empty outside", {NiVec3(0, 0, 0), 1}, {NiVec3(5, 0, 0), 0}, {NiVec3(2, 0, 0), 3}},
        {"into empty", {NiVec3(0, 0, 0), 0}, {NiVec3(0, 0, 4), 1}, {NiVec3(0, 0, 2.5f), 2.5f}},
    };
    for (const Case& c : aCases) {
        NiBoundSphere kSphere = c.kThis;
        kSphere.Merge(c.kOther);
        EXPECT_TRUE(VecNear(kSphere.centre, c.kExpected.centre, 1e-6f)) << c.pcWhat;
        EXPECT_FLOAT_EQ(kSphere.radius, c.kExpected.radius) << c.pcWhat;
    }
}

TEST(NiBoundSphere, SetTransformedScalesRotatesAndTranslates)
{
    NiMat3 kRotate;
    kRotate.MakeZRotation(NiHalfPi);
    NiBoundSphere kWorld;
    kWorld.SetTransformed(NiBoundSphere(NiVec3(1, 0, 0), 2), kRotate, NiVec3(0, 0, 5), 3);
    EXPECT_TRUE(VecNear(kWorld.centre, NiVec3(0, -3, 5), 1e-6f));
    EXPECT_EQ(kWorld.radius, 6.0f);
    EXPECT_EQ(kWorld.unset, 0);
}

TEST(NiBoundSphere, WhichSideCountsTouchingAsOutside)
{
    const NiPlaneEq kPlane(NiVec3::UnitZ, 2.0f);
    struct Case {
        NiVec3 kCentre;
        float fRadius;
        int iSide;
    };
    const Case aCases[] = {
        {NiVec3(0, 0, 1), 1, NiBoundSphere::SIDE_NEGATIVE},
        {NiVec3(0, 0, 3), 1, NiBoundSphere::SIDE_POSITIVE},
        {NiVec3(0, 0, 2.5f), 1, NiBoundSphere::SIDE_BOTH},
        {NiVec3(0, 0, -9), 1, NiBoundSphere::SIDE_NEGATIVE},
        {NiVec3(0, 0, 2), 0, NiBoundSphere::SIDE_NEGATIVE},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(NiBoundSphere(c.kCentre, c.fRadius).WhichSide(kPlane), c.iSide)
            << c.kCentre.z;
}

TEST(NiBoundSphere, TestMovingIntersect)
{
    // A is a unit sphere at rest at the origin; B a unit sphere moving as given.
    struct Case {
        const char* pcWhat;
        NiVec3 kCentreB, kVelocityB;
        float fTime;
        bool bHit;
    };
    const Case aCases[] = {
        {"apart at rest", NiVec3(3, 0, 0), NiVec3::Zero, 10, false},
        {"touching at rest", NiVec3(2, 0, 0), NiVec3::Zero, 10, true},
        {"overlapping at rest", NiVec3(1, 0, 0), NiVec3::Zero, 0, true},
        {"approaching, short of contact", NiVec3(5, 0, 0), NiVec3(-1, 0, 0), 2, false},
        {"approaching, touching at the end", NiVec3(5, 0, 0), NiVec3(-1, 0, 0), 3, true},
        {"approaching, passing through", NiVec3(5, 0, 0), NiVec3(-1, 0, 0), 20, true},
        {"passing wide", NiVec3(-5, 3, 0), NiVec3(1, 0, 0), 20, false},
        {"passing close", NiVec3(-5, 1.5f, 0), NiVec3(1, 0, 0), 20, true},
        {"separating", NiVec3(3, 0, 0), NiVec3(1, 0, 0), 20, false},
        {"separating from overlap", NiVec3(1, 0, 0), NiVec3(1, 0, 0), 20, true},
    };
    const NiBoundSphere kA(NiVec3::Zero, 1);
    for (const Case& c : aCases) {
        EXPECT_EQ(NiBoundSphere::TestMovingIntersect(c.fTime, kA, NiVec3::Zero,
                                                     NiBoundSphere(c.kCentreB, 1), c.kVelocityB),
                  c.bHit)
            << c.pcWhat;
        // Moving both by a common velocity changes nothing.
        EXPECT_EQ(NiBoundSphere::TestMovingIntersect(c.fTime, kA, NiVec3(0, 0, 7),
                                                     NiBoundSphere(c.kCentreB, 1),
                                                     c.kVelocityB + NiVec3(0, 0, 7)),
                  c.bHit)
            << c.pcWhat;
    }
}

TEST(NiBoundSphere, FindMovingIntersectReportsFirstContact)
{
    float fTime = -1;
    NiVec3 kPoint, kNormalA, kNormalB;

    // B closes on A at unit speed: contact at t = 3, one radius from A's centre.
    const NiBoundSphere kA(NiVec3::Zero, 1);
    const NiBoundSphere kB(NiVec3(5, 0, 0), 1);
    ASSERT_TRUE(NiBoundSphere::FindMovingIntersect(4, kA, NiVec3::Zero, kB, NiVec3(-1, 0, 0),
                                                   fTime, kPoint, true, kNormalA, kNormalB));
    EXPECT_FLOAT_EQ(fTime, 3.0f);
    EXPECT_TRUE(VecNear(kPoint, NiVec3(1, 0, 0)));
    EXPECT_EQ(kNormalA, NiVec3::UnitX);
    EXPECT_EQ(kNormalB, NiVec3(-1, 0, 0));
    EXPECT_FALSE(NiBoundSphere::FindMovingIntersect(2, kA, NiVec3::Zero, kB, NiVec3(-1, 0, 0),
                                                    fTime, kPoint, true, kNormalA, kNormalB));

    // A moves, B rests; radii 1 and 2 share the offset 1:2.
    ASSERT_TRUE(NiBoundSphere::FindMovingIntersect(
        10, kA, NiVec3(1, 0, 0), NiBoundSphere(NiVec3(6, 0, 0), 2), NiVec3::Zero, fTime, kPoint,
        true, kNormalA, kNormalB));
    EXPECT_FLOAT_EQ(fTime, 3.0f);
    EXPECT_TRUE(VecNear(kPoint, NiVec3(4, 0, 0)));

    // Already overlapping: time 0, midway between the centres; normals only when wanted.
    kNormalA = kNormalB = NiVec3(9, 9, 9);
    ASSERT_TRUE(NiBoundSphere::FindMovingIntersect(
        1, NiBoundSphere(NiVec3::Zero, 2), NiVec3::Zero, NiBoundSphere(NiVec3(0, 1, 0), 2),
        NiVec3(0, -1, 0), fTime, kPoint, false, kNormalA, kNormalB));
    EXPECT_EQ(fTime, 0.0f);
    EXPECT_EQ(kPoint, NiVec3(0, 0.5f, 0));
    EXPECT_EQ(kNormalA, NiVec3(9, 9, 9));
    EXPECT_EQ(kNormalB, NiVec3(9, 9, 9));

    // Concentric spheres at rest: no direction between them, zero normals.
    ASSERT_TRUE(NiBoundSphere::FindMovingIntersect(1, kA, NiVec3::Zero, kA, NiVec3::Zero, fTime,
                                                   kPoint, true, kNormalA, kNormalB));
    EXPECT_EQ(kNormalA, NiVec3::Zero);
    EXPECT_EQ(kNormalB, NiVec3::Zero);

    // Apart and separating: no contact.
    EXPECT_FALSE(NiBoundSphere::FindMovingIntersect(5, kA, NiVec3::Zero, kB, NiVec3(1, 0, 0),
                                                    fTime, kPoint, true, kNormalA, kNormalB));

    // Two points meeting head on: zero radii, no division by zero.
    ASSERT_TRUE(NiBoundSphere::FindMovingIntersect(
        5, NiBoundSphere(NiVec3::Zero, 0), NiVec3::Zero, NiBoundSphere(NiVec3(2, 0, 0), 0),
        NiVec3(-1, 0, 0), fTime, kPoint, false, kNormalA, kNormalB));
    EXPECT_FLOAT_EQ(fTime, 2.0f);
    EXPECT_TRUE(VecNear(kPoint, NiVec3::Zero));
}

TEST(NiBoundSphere, DebugLine)
{
    const NiBoundSphere kSphere(NiVec3(1, 2, 3), 0.5f);
    std::unique_ptr<char[]> pcLine(kSphere.FormatDebugLine("m_kBound"));
    EXPECT_STREQ(pcLine.get(), "m_kBound = (1.000000,2.000000,3.000000) , 0.500000");
}
