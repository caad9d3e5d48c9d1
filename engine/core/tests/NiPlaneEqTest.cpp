// The plane: construction, from three points, distance and its debug line.
#include "engine/core/NiPlaneEq.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/tests/NiMathTestHelpers.h"

TEST(NiPlaneEq, ConstructorsSetNormalAndConstant)
{
    EXPECT_EQ(NiPlaneEq(), NiPlaneEq(NiVec3::Zero, 0.0f));
    const NiPlaneEq kThroughPoint(NiVec3::UnitZ, NiVec3(5, -3, 2));
    EXPECT_EQ(kThroughPoint, NiPlaneEq(NiVec3::UnitZ, 2.0f));
    EXPECT_EQ(kThroughPoint.Distance(NiVec3(1, 1, 7)), 5.0f);
    EXPECT_EQ(kThroughPoint.Distance(NiVec3(1, 1, -1)), -3.0f);
    EXPECT_FALSE(kThroughPoint == NiPlaneEq(NiVec3::UnitZ, 2.0001f));
}

TEST(NiPlaneEq, FromPointsTakesTheWindingNormalOrZeroForCollinearPoints)
{
    struct Case {
        NiVec3 kP0, kP1, kP2, kNormal;
        float fConstant;
    };
    const Case aCases[] = {
        // Counter-clockwise seen from +z.
        {NiVec3(0, 0, 3), NiVec3(1, 0, 3), NiVec3(0, 1, 3), NiVec3::UnitZ, 3.0f},
        {NiVec3(0, 0, 3), NiVec3(0, 1, 3), NiVec3(1, 0, 3), NiVec3(0, 0, -1), -3.0f},
        {NiVec3(2, 0, 0), NiVec3(2, 5, 0), NiVec3(2, 0, 5), NiVec3::UnitX, 2.0f},
        {NiVec3(1, 1, 1), NiVec3(2, 2, 2), NiVec3(4, 4, 4), NiVec3::Zero, 0.0f},
        {NiVec3(1, 2, 3), NiVec3(1, 2, 3), NiVec3(1, 2, 3), NiVec3::Zero, 0.0f},
    };
    for (const Case& c : aCases) {
        NiPlaneEq kPlane;
        kPlane.FromPoints(c.kP0, c.kP1, c.kP2);
        EXPECT_TRUE(VecNear(kPlane.normal, c.kNormal, 1e-7f));
        EXPECT_FLOAT_EQ(kPlane.constant, c.fConstant);
    }
}

TEST(NiPlaneEq, DebugLineHasNoName)
{
    std::unique_ptr<char[]> pcLine(NiPlaneEq(NiVec3::UnitY, -1.5f).FormatDebugLine("m_kPlane"));
    EXPECT_STREQ(pcLine.get(), "(0.000000,1.000000,0.000000), -1.500000");
}
