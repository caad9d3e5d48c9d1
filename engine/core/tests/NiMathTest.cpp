// Angle constants and the polynomial arc tangent.
#include "engine/core/NiMath.h"

#include <cmath>

#include <gtest/gtest.h>

TEST(NiMathConstants, PiIsTheSinglePrecisionRoundingOfFourArcTanOne)
{
    EXPECT_EQ(NiPi, static_cast<float>(4.0L * std::atan(1.0L)));
    EXPECT_EQ(NiHalfPi, NiPi * 0.5f);
    EXPECT_EQ(NiTwoPi, NiPi + NiPi);
}

TEST(NiFastAtan2, AxesAndDiagonalsLandInTheRightQuadrant)
{
    struct Case {
        float fY, fX, fExpected, fTol;
    };
    const Case aCases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},
        {1.0f, 0.0f, NiHalfPi, 0.0f},
        {-1.0f, 0.0f, -NiHalfPi, 0.0f},
        {0.0f, -1.0f, NiPi, 0.0f},
        {0.0f, 1.0f, 0.0f, 0.0f},
        // r = 1 is where the polynomial is farthest off (about 1.14e-5).
        {1.0f, 1.0f, 0.25f * NiPi, 1.2e-5f},
        {-1.0f, -1.0f, -0.75f * NiPi, 1.2e-5f},
        {1.0f, -1.0f, 0.75f * NiPi, 1.2e-5f},
        {-1.0f, 1.0f, -0.25f * NiPi, 1.2e-5f},
        // |y| > |x| with x < 0 goes through the offset and the half-turn correction.
        {2.0f, -1.0f, static_cast<float>(std::atan2(2.0, -1.0)), 1e-5f},
        {-2.0f, -1.0f, static_cast<float>(std::atan2(-2.0, -1.0)), 1e-5f},
    };
    for (const Case& c : aCases) {
        const float fGot = NiFastAtan2(c.fY, c.fX);
        if (c.fTol == 0.0f)
            EXPECT_EQ(fGot, c.fExpected) << "y " << c.fY << " x " << c.fX;
        else
            EXPECT_NEAR(fGot, c.fExpected, c.fTol) << "y " << c.fY << " x " << c.fX;
    }
}

TEST(NiFastAtan2, ErrorStaysBelowAboutOneHundredThousandthOfARadianAllRound)
{
    double dWorst = 0.0;
    for (int i = -2000; i <= 2000; ++i) {
        const double dAngle = i * (3.14159265358979323846 / 2000.0);
        for (double dLength : {1e-3, 1.0, 250.0}) {
            const float fY = static_cast<float>(std::sin(dAngle) * dLength);
            const float fX = static_cast<float>(std::cos(dAngle) * dLength);
            const float fGot = NiFastAtan2(fY, fX);
            // Compared with the true angle of the float inputs, folded across the +-pi seam.
            double dError = std::fabs(fGot - std::atan2(static_cast<double>(fY), fX));
            dError = std::fmin(dError, std::fabs(dError - 2.0 * 3.14159265358979323846));
            dWorst = std::fmax(dWorst, dError);
            // A tiny negative y with x < 0 rounds to -NiPi itself.
            EXPECT_GE(fGot, -NiPi);
            EXPECT_LE(fGot, NiPi);
        }
    }
    EXPECT_LT(dWorst, 1.2e-5);
}
