// The three-float vector (and the two-float one).
#include "engine/core/NiVec3.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/NiVec2.h"
#include "engine/core/tests/NiMathTestHelpers.h"

TEST(NiVec3, CrossProductFollowsTheRightHandRule)
{
    struct Case {
        NiVec3 kA, kB, kExpected;
    };
    const Case aCases[] = {
        {NiVec3::UnitX, NiVec3::UnitY, NiVec3::UnitZ},
        {NiVec3::UnitY, NiVec3::UnitZ, NiVec3::UnitX},
        {NiVec3::UnitZ, NiVec3::UnitX, NiVec3::UnitY},
        {NiVec3::UnitY, NiVec3::UnitX, NiVec3(0, 0, -1)},
        {NiVec3(1, 2, 3), NiVec3(4, 5, 6), NiVec3(-3, 6, -3)},
        {NiVec3(1, 2, 3), NiVec3(2, 4, 6), NiVec3::Zero},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(c.kA.Cross(c.kB), c.kExpected);
}

TEST(NiVec3, ArithmeticIsComponentWise)
{
    const NiVec3 kA(1, 2, 3), kB(4, -5, 6);
    EXPECT_EQ(kA.Add(kB), NiVec3(5, -3, 9));
    EXPECT_EQ(kA.Minus(kB), NiVec3(-3, 7, -3));
    EXPECT_EQ(kA.Scale(2), NiVec3(2, 4, 6));
    EXPECT_EQ(NiVec3::TimesScalar(2, kA), kA * 2.0f);
    EXPECT_EQ(kB.DividedBy(4), NiVec3(1, -1.25f, 1.5f));
    EXPECT_EQ(kA.Negated(), NiVec3(-1, -2, -3));
    EXPECT_EQ(kA.Dot(kB), 12.0f);
    EXPECT_EQ(kA * kB, 12.0f);
    NiVec3 kC = kA;
    kC.AddInPlace(kB);
    EXPECT_EQ(kC, NiVec3(5, -3, 9));
    EXPECT_EQ(NiVec3(2, 3, 6).Length(), 7.0f);
    EXPECT_FALSE(kA.Equals(NiVec3(1, 2, 3.0001f)));
}

TEST(NiVec3, NormalizeInPlaceZeroesVectorsNotLongerThanAMillionth)
{
    struct Case {
        NiVec3 kIn;
        float fReturned;
        NiVec3 kOut;
    };
    const Case aCases[] = {
        {NiVec3(3, 4, 0), 5.0f, NiVec3(0.6f, 0.8f, 0)},
        {NiVec3(0, 0, -2), 2.0f, NiVec3(0, 0, -1)},
        {NiVec3(1e-6f, 0, 0), 0.0f, NiVec3::Zero},
        {NiVec3(1e-7f, -1e-7f, 0), 0.0f, NiVec3::Zero},
        {NiVec3::Zero, 0.0f, NiVec3::Zero},
    };
    for (const Case& c : aCases) {
        NiVec3 kV = c.kIn;
        EXPECT_FLOAT_EQ(kV.NormalizeInPlace(), c.fReturned);
        EXPECT_TRUE(VecNear(kV, c.kOut, 1e-7f));
    }
}

TEST(NiVec3, FastNormalizeKeepsZeroAndReachesUnitLength)
{
    NiVec3 kZero;
    kZero.FastNormalize();
    EXPECT_EQ(kZero, NiVec3::Zero);

    NiVec3 kAxis(0, 0, 4);
    kAxis.FastNormalize();
    EXPECT_EQ(kAxis, NiVec3::UnitZ);

    NiVec3 kDiagonal(1, 1, 1);
    kDiagonal.FastNormalize();
    EXPECT_NEAR(kDiagonal.Length(), 1.0f, 1.0f / 256.0f);
    EXPECT_EQ(kDiagonal.x, kDiagonal.z);
}

TEST(NiVec3, DebugLineFormatsNameAndComponents)
{
    std::unique_ptr<char[]> pcLine(NiVec3(1, 2.5f, -3).FormatDebugLine("m_kPos"));
    EXPECT_STREQ(pcLine.get(), "m_kPos = (1.000000,2.500000,-3.000000)");
}

TEST(NiVec3, ConstantsExistBeforeMainAndHaveTheirValues)
{
    EXPECT_EQ(NiVec3::Zero, NiVec3(0, 0, 0));
    EXPECT_EQ(NiVec3::UnitX.Cross(NiVec3::UnitY), NiVec3::UnitZ);
    EXPECT_EQ(NiVec2::UnitX + NiVec2::UnitY, NiVec2(1, 1));
    EXPECT_EQ(NiVec2(1, -2).Scaled(3), NiVec2(3, -6));
    EXPECT_EQ(NiVec2::Zero, NiVec2());
}
