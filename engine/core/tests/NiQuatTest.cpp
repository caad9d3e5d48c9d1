// The quaternion: product, matrix conversions, logarithm, Slerp and Squad.
#include "engine/core/NiQuat.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/NiMath.h"
#include "engine/core/tests/NiMathTestHelpers.h"

namespace {

NiQuat AboutZ(float fDegrees)
{
    NiQuat kQ;
    kQ.FromAngleAxis(DegToRad(fDegrees), NiVec3::UnitZ);
    return kQ;
}

} // namespace

TEST(NiQuat, HamiltonProductByHand)
{
    struct Case {
        NiQuat kA, kB, kExpected;
    };
    const Case aCases[] = {
        {NiQuat(0, 1, 0, 0), NiQuat(0, 0, 1, 0), NiQuat(0, 0, 0, 1)},  // i·j = k
        {NiQuat(0, 0, 1, 0), NiQuat(0, 1, 0, 0), NiQuat(0, 0, 0, -1)}, // j·i = -k
        {NiQuat(0, 0, 0, 1), NiQuat(0, 0, 0, 1), NiQuat(-1, 0, 0, 0)}, // k·k = -1
        {NiQuat(1, 2, 3, 4), NiQuat(5, 6, 7, 8), NiQuat(-60, 12, 30, 24)},
        {NiQuat::Identity, NiQuat(5, 6, 7, 8), NiQuat(5, 6, 7, 8)},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(c.kA * c.kB, c.kExpected);

    const NiQuat kQ(1, 2, 3, 4);
    EXPECT_EQ(kQ.Conjugate(), NiQuat(1, -2, -3, -4));
    EXPECT_EQ(kQ * kQ.Conjugate(), NiQuat(30, 0, 0, 0));
    EXPECT_EQ(NiQuat::Dot(kQ, NiQuat(5, 6, 7, 8)), 70.0f);
    EXPECT_EQ(ScaleNiQuat(2, kQ), NiQuat(2, 4, 6, 8));
    EXPECT_EQ(kQ.Scaled(2), 2.0f * kQ);
    EXPECT_EQ(kQ + kQ.Negated(), NiQuat());
    EXPECT_EQ(kQ.Minus(NiQuat(1, 1, 1, 1)), NiQuat(0, 1, 2, 3));
}

TEST(NiQuat, ToRotationTurnsByPlusTheAngleAndTransposesMakeRotation)
{
    NiQuat kQ;
    kQ.FromAngleAxis(NiHalfPi, NiVec3::UnitX);
    EXPECT_TRUE(VecNear(kQ.ToRotation().TimesVector(NiVec3::UnitY), NiVec3::UnitZ, 1e-6f));
    NiMat3 kX;
    kX.MakeXRotation(NiHalfPi);
    EXPECT_TRUE(VecNear(kX.TimesVector(NiVec3::UnitY), NiVec3(0, 0, -1), 1e-6f));

    const NiVec3 kAxis(2.0f / 7.0f, 3.0f / 7.0f, 6.0f / 7.0f);
    for (float fAngle : {0.4f, 1.9f, -2.7f}) {
        kQ.FromAngleAxis(fAngle, kAxis);
        NiMat3 kR;
        kQ.ToRotation(kR);
        NiMat3 kM;
        kM.MakeRotation(fAngle, kAxis);
        EXPECT_TRUE(MatNear(kR, kM.Transpose(), 1e-6f)) << fAngle;
    }
}

TEST(NiQuat, FromRotationRoundTripsThroughEveryBranch)
{
    struct Case {
        float fAngle;
        NiVec3 kAxis;
    };
    const Case aCases[] = {
        {0.5f, NiVec3(0.6f, 0.0f, 0.8f)},         // positive trace
        {NiPi, NiVec3::UnitX},                     // largest diagonal x
        {NiPi, NiVec3::UnitY},                     // largest diagonal y
        {NiPi, NiVec3::UnitZ},                     // largest diagonal z
        {2.8f, NiVec3(0.0f, 0.8f, -0.6f)},         // negative trace, mixed axis
        {-2.5f, NiVec3(2.0f / 3, 2.0f / 3, 1.0f / 3)},
        {0.0f, NiVec3::UnitZ},
    };
    for (const Case& c : aCases) {
        NiQuat kQ;
        kQ.FromAngleAxis(c.fAngle, c.kAxis);
        NiQuat kBack;
        kBack.FromRotation(kQ.ToRotation());
        EXPECT_TRUE(SameRotation(kBack, kQ, 1e-6f)) << c.fAngle;
    }
}

TEST(NiQuat, LogAndExpAreInverse)
{
    NiQuat kQ;
    kQ.FromAngleAxis(1.2f, NiVec3(0.6f, 0.8f, 0.0f));
    const NiQuat kLog = NiQuat::Log(kQ);
    EXPECT_TRUE(QuatNear(kLog, NiQuat(0, 0.6f * 0.6f, 0.8f * 0.6f, 0), 1e-6f));
    EXPECT_TRUE(QuatNear(NiQuat::Exp(kLog), kQ, 1e-6f));

    // Small and zero angles take the factor 1.
    EXPECT_EQ(NiQuat::Log(NiQuat::Identity), NiQuat(0, 0, 0, 0));
    EXPECT_EQ(NiQuat::Exp(NiQuat(0, 0, 0, 0)), NiQuat::Identity);
    EXPECT_EQ(NiQuat::Exp(NiQuat(0, 1e-5f, 0, 0)), NiQuat(1, 1e-5f, 0, 0));
    // w = -1 (a full turn) has angle pi and a vanishing sine.
    EXPECT_EQ(NiQuat::Log(NiQuat(-1, 0, 0, 0)), NiQuat(0, 0, 0, 0));
}

TEST(NiQuat, SlerpEndsMidpointsAndDegenerateArcs)
{
    const NiQuat kP = NiQuat::Identity;
    const NiQuat kQ = AboutZ(90);
    EXPECT_EQ(NiQuat::Slerp(0.0f, kP, kQ), kP);
    EXPECT_TRUE(QuatNear(NiQuat::Slerp(1.0f, kP, kQ), kQ, 1e-7f));
    EXPECT_TRUE(QuatNear(NiQuat::Slerp(0.5f, kP, kQ), AboutZ(45), 1e-6f));
    EXPECT_TRUE(QuatNear(NiQuat::Slerp(0.25f, AboutZ(20), AboutZ(100)), AboutZ(40), 1e-6f));

    // Dot 1 and dot -1 (angle 0 and pi): the first argument, unchanged.
    const NiQuat kR(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(NiQuat::Slerp(0.3f, kR, kR), kR);
    EXPECT_EQ(NiQuat::Slerp(0.3f, kR, kR.Negated()), kR);

    // No flip towards the shorter arc: -q is reached the long way round.
    const NiQuat kLong = NiQuat::Slerp(0.5f, kP, kQ.Negated());
    EXPECT_TRUE(SameRotation(kLong, AboutZ(225), 1e-6f));
}

TEST(NiQuat, SquadEndsAndMidpoint)
{
    const NiQuat kP = AboutZ(0), kA = AboutZ(10), kB = AboutZ(100), kQ = AboutZ(90);
    EXPECT_EQ(NiQuat::Squad(0.0f, kP, kA, kB, kQ), kP);
    EXPECT_TRUE(QuatNear(NiQuat::Squad(1.0f, kP, kA, kB, kQ), kQ, 1e-6f));
    // Slerp(0.5, Slerp(0.5, 0°, 90°), Slerp(0.5, 10°, 100°)) = halfway from 45° to 55°.
    EXPECT_TRUE(QuatNear(NiQuat::Squad(0.5f, kP, kA, kB, kQ), AboutZ(50), 1e-6f));
    // With the end keys as control points the curve is the plain Slerp.
    EXPECT_TRUE(QuatNear(NiQuat::Squad(0.3f, kP, kP, kQ, kQ), NiQuat::Slerp(0.3f, kP, kQ),
                         1e-6f));
}

TEST(NiQuat, SquadControlPointOfKeysAboutOneAxis)
{
    // Even steps: the control point is the key itself.
    EXPECT_TRUE(QuatNear(NiQuat::SquadControlPoint(AboutZ(0), AboutZ(30), AboutZ(60)),
                         AboutZ(30), 1e-6f));
    // Steps of 30° then 60°: current · exp(-(15° - 7.5°)... in half angles) = 22.5°.
    EXPECT_TRUE(QuatNear(NiQuat::SquadControlPoint(AboutZ(0), AboutZ(30), AboutZ(90)),
                         AboutZ(22.5f), 1e-6f));
}
