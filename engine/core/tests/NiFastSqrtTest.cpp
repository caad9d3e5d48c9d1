// The table-driven square root.
#include "engine/core/NiFastSqrt.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

TEST(NiFastSqrt, TableHoldsTheRoundedRootMantissas)
{
    ASSERT_NE(NiFastSqrtTable, nullptr);
    const float fRoot2 = static_cast<float>(std::sqrt(2.0L));
    EXPECT_EQ(NiFastSqrtTable[0], 0u);
    EXPECT_EQ(NiFastSqrtTable[128], std::bit_cast<std::uint32_t>(fRoot2) & 0x7FFFFFu);
    // Entry 64 is the root of 1.5, entry 128 + 16 that of 2.25 (= 1.5 exactly).
    EXPECT_EQ(NiFastSqrtTable[144], std::bit_cast<std::uint32_t>(1.5f) & 0x7FFFFFu);
    EXPECT_EQ(NiFastSqrtTable[64],
              std::bit_cast<std::uint32_t>(static_cast<float>(std::sqrt(1.5L))) & 0x7FFFFFu);
}

TEST(NiFastSqrt, ExactOnPowersAndTableValues)
{
    struct Case {
        float fIn, fOut;
    };
    const Case aCases[] = {
        {4.0f, 2.0f}, {0.25f, 0.5f}, {1.0f, 1.0f}, {9.0f, 3.0f}, {1024.0f, 32.0f},
        {2.0f, static_cast<float>(std::sqrt(2.0L))},
        {0.5f, static_cast<float>(std::sqrt(0.5L))},
        {0.0f, 0.0f},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(NiFastSqrt(c.fIn), c.fOut) << c.fIn;
}

TEST(NiFastSqrt, CorrectlyRoundedWhenOnlyTheTopSevenMantissaBitsAreSet)
{
    for (int iExponent = -20; iExponent <= 20; ++iExponent) {
        for (std::uint32_t i = 0; i < 128; ++i) {
            const float fX = std::ldexp(1.0f + static_cast<float>(i) / 128.0f, iExponent);
            EXPECT_EQ(NiFastSqrt(fX), static_cast<float>(std::sqrt(static_cast<long double>(fX))))
                << fX;
        }
    }
}

TEST(NiFastSqrt, OtherInputsWithinTheTableResolution)
{
    // Seven mantissa bits take part: the relative error of the root stays below 2^-8.
    float fWorst = 0.0f;
    for (float fX = 1e-6f; fX < 1e6f; fX *= 1.0137f) {
        const float fTrue = std::sqrt(fX);
        fWorst = std::fmax(fWorst, std::fabs(NiFastSqrt(fX) - fTrue) / fTrue);
    }
    EXPECT_LT(fWorst, 1.0f / 256.0f);
}

TEST(NiFastSqrt, InputsOutsideTheTableAreGuarded)
{
    EXPECT_EQ(NiFastSqrt(-4.0f), 0.0f);
    EXPECT_EQ(NiFastSqrt(-0.0f), 0.0f);
    const float fDenormal = std::ldexp(1.0f, -140);
    EXPECT_FLOAT_EQ(NiFastSqrt(fDenormal), std::sqrt(fDenormal));
    EXPECT_TRUE(std::isinf(NiFastSqrt(INFINITY)));

    // Without the table the library root answers; rebuilding restores the lookup.
    NiFreeFastSqrtTable();
    EXPECT_EQ(NiFastSqrtTable, nullptr);
    EXPECT_FLOAT_EQ(NiFastSqrt(3.0f), std::sqrt(3.0f));
    NiBuildFastSqrtTable();
    ASSERT_NE(NiFastSqrtTable, nullptr);
    EXPECT_EQ(NiFastSqrt(2.0f), static_cast<float>(std::sqrt(2.0L)));
}
