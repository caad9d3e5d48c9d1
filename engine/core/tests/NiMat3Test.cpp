// The 3x3 matrix: products, rotation conventions, inverse, angle-axis and eigenvectors.
#include "engine/core/NiMat3.h"

#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/NiMath.h"
#include "engine/core/tests/NiMathTestHelpers.h"

namespace {

const NiMat3 kA(1, 2, 3, 4, 5, 6, 7, 8, 10);
const NiMat3 kB(0, 1, 0, -1, 0, 2, 3, 0, 1);

} // namespace

TEST(NiMat3, ColumnsAndRowsAddressTheRowMajorStorage)
{
    const NiMat3 kM(NiVec3(1, 2, 3), NiVec3(4, 5, 6), NiVec3(7, 8, 9));
    EXPECT_EQ(kM, NiMat3(1, 4, 7, 2, 5, 8, 3, 6, 9));
    EXPECT_EQ(kM.GetColumn(1), NiVec3(4, 5, 6));
    EXPECT_EQ(kM.GetRow(1), NiVec3(2, 5, 8));
    NiMat3 kN = kM;
    kN.SetColumn(2, NiVec3(-1, -2, -3));
    EXPECT_EQ(kN, NiMat3(1, 4, -1, 2, 5, -2, 3, 6, -3));
    NiVec3 kCol;
    kN.GetColumn(0, kCol);
    EXPECT_EQ(kCol, NiVec3(1, 2, 3));
}

TEST(NiMat3, ProductsByHand)
{
    EXPECT_EQ(kA * kB, NiMat3(7, 1, 7, 13, 4, 16, 22, 7, 26));
    EXPECT_EQ(kB * kA, NiMat3(4, 5, 6, 13, 14, 17, 10, 14, 19));
    EXPECT_EQ(kA.TransposeTimes(kB), kA.Transpose() * kB);
    EXPECT_EQ(kA.TransposeTimes(kB), NiMat3(17, 1, 15, 19, 2, 18, 24, 3, 22));
    EXPECT_EQ(kA.Transpose(), NiMat3(1, 4, 7, 2, 5, 8, 3, 6, 10));
    EXPECT_EQ(kA.Scaled(2), NiMat3(2, 4, 6, 8, 10, 12, 14, 16, 20));
    EXPECT_EQ(kA.TimesVector(NiVec3(1, 0, -1)), NiVec3(-2, -2, -3));
    EXPECT_EQ(NiMat3::VectorTimes(NiVec3(1, 0, -1), kA), NiVec3(-6, -6, -7));
    EXPECT_EQ(NiVec3(1, 0, -1) * kA, kA.Transpose() * NiVec3(1, 0, -1));
    EXPECT_FLOAT_EQ(kA.Determinant(), -3.0f);
    NiMat3 kD;
    kD.MakeDiagonal(2, 3, 4);
    EXPECT_EQ(kD, NiMat3(2, 0, 0, 0, 3, 0, 0, 0, 4));
    kD.MakeIdentity();
    EXPECT_EQ(kD, NiMat3::Identity);
    EXPECT_EQ(NiMat3(), NiMat3::Zero);
}

TEST(NiMat3, AxisRotationsTurnColumnVectorsByMinusTheAngle)
{
    // M·v turns by -angle; v·M by +angle (right-hand rule).
    struct Case {
        void (NiMat3::*pfnMake)(float);
        NiVec3 kIn, kTimesVector, kVectorTimes;
    };
    const Case aCases[] = {
        {&NiMat3::MakeXRotation, NiVec3::UnitY, NiVec3(0, 0, -1), NiVec3::UnitZ},
        {&NiMat3::MakeXRotation, NiVec3::UnitZ, NiVec3::UnitY, NiVec3(0, -1, 0)},
        {&NiMat3::MakeYRotation, NiVec3::UnitZ, NiVec3(-1, 0, 0), NiVec3::UnitX},
        {&NiMat3::MakeYRotation, NiVec3::UnitX, NiVec3::UnitZ, NiVec3(0, 0, -1)},
        {&NiMat3::MakeZRotation, NiVec3::UnitX, NiVec3(0, -1, 0), NiVec3::UnitY},
        {&NiMat3::MakeZRotation, NiVec3::UnitY, NiVec3::UnitX, NiVec3(-1, 0, 0)},
    };
    for (const Case& c : aCases) {
        NiMat3 kM;
        (kM.*c.pfnMake)(NiHalfPi);
        EXPECT_TRUE(VecNear(kM.TimesVector(c.kIn), c.kTimesVector, 1e-6f));
        EXPECT_TRUE(VecNear(NiMat3::VectorTimes(c.kIn, kM), c.kVectorTimes, 1e-6f));
    }
}

TEST(NiMat3, MakeRotationAboutAnAxisMatchesTheAxisRotations)
{
    for (float fAngle : {0.3f, -1.2f, 2.9f}) {
        NiMat3 kAxis, kGeneral;
        kAxis.MakeXRotation(fAngle);
        kGeneral.MakeRotation(fAngle, NiVec3::UnitX);
        EXPECT_TRUE(MatNear(kGeneral, kAxis, 1e-6f));
        kAxis.MakeYRotation(fAngle);
        kGeneral.MakeRotation(fAngle, 0, 1, 0);
        EXPECT_TRUE(MatNear(kGeneral, kAxis, 1e-6f));
        kAxis.MakeZRotation(fAngle);
        kGeneral.MakeRotation(fAngle, NiVec3::UnitZ);
        EXPECT_TRUE(MatNear(kGeneral, kAxis, 1e-6f));
    }
    // About a slanted axis: the axis is fixed and the matrix is orthonormal.
    const NiVec3 kSlant(0.6f, 0.0f, 0.8f);
    NiMat3 kR;
    kR.MakeRotation(1.0f, kSlant);
    EXPECT_TRUE(VecNear(kR.TimesVector(kSlant), kSlant, 1e-6f));
    EXPECT_TRUE(MatNear(kR.TransposeTimes(kR), NiMat3::Identity, 1e-6f));
    EXPECT_NEAR(kR.Determinant(), 1.0f, 1e-6f);
}

TEST(NiMat3, InverseRefusesSingularAndNearSingularMatrices)
{
    struct Case {
        NiMat3 kM;
        bool bInvertible;
        NiMat3 kExpected;
    };
    const Case aCases[] = {
        {NiMat3::Identity, true, NiMat3::Identity},
        {NiMat3(2, 0, 0, 0, 4, 0, 0, 0, 0.5f), true, NiMat3(0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 2)},
        {NiMat3(1, 2, 3, 0, 1, 4, 5, 6, 0), true, NiMat3(-24, 18, 5, 20, -15, -4, -5, 4, 1)},
        {NiMat3(1e-7f, 0, 0, 0, 1, 0, 0, 0, 1), false, NiMat3::Identity},
        {NiMat3(1e-6f, 0, 0, 0, 1, 0, 0, 0, 1), false, NiMat3::Identity},
        {NiMat3(2e-6f, 0, 0, 0, 1, 0, 0, 0, 1), true, NiMat3(5e5f, 0, 0, 0, 1, 0, 0, 0, 1)},
        {NiMat3(1, 2, 3, 2, 4, 6, 1, 1, 1), false, NiMat3::Identity},
        {NiMat3::Zero, false, NiMat3::Identity},
        {NiMat3(std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 1, 0, 0, 0, 1), false,
         NiMat3::Identity},
    };
    for (const Case& c : aCases) {
        NiMat3 kOut(9, 9, 9, 9, 9, 9, 9, 9, 9);
        EXPECT_EQ(c.kM.Inverse(kOut), c.bInvertible) << c.kM.m[0][0];
        // A refused inverse leaves the identity, never the scaled-up adjugate.
        EXPECT_TRUE(MatNear(kOut, c.kExpected, 1e-3f)) << c.kM.m[0][0];
    }

    NiMat3 kSelf = kA;
    ASSERT_TRUE(kSelf.Inverse(kSelf));
    EXPECT_TRUE(MatNear(kSelf * kA, NiMat3::Identity, 1e-5f));
}

TEST(NiMat3, ToAngleAxisUndoesMakeRotation)
{
    struct Case {
        float fAngle;
        NiVec3 kAxis;
    };
    const float fInvRoot14 = 1.0f / std::sqrt(14.0f);
    const Case aCases[] = {
        {0.3f, NiVec3::UnitZ},
        {2.0f, NiVec3(1 * fInvRoot14, 2 * fInvRoot14, 3 * fInvRoot14)},
        {3.0f, NiVec3(0.6f, 0.0f, -0.8f)},
        {1.0f, NiVec3(0.0f, -0.6f, 0.8f)},
        // Half turns: the raw axis vanishes and the diagonal gives the axis up to signs.
        {NiPi, NiVec3::UnitX},
        {NiPi, NiVec3::UnitY},
        {NiPi, NiVec3(0.6f, -0.8f, 0.0f)},
        {NiPi, NiVec3(0.6f, 0.0f, -0.8f)},
    };
    for (const Case& c : aCases) {
        NiMat3 kM;
        kM.MakeRotation(c.fAngle, c.kAxis);
        float fAngle = -1;
        NiVec3 kAxis;
        kM.ToAngleAxis(fAngle, kAxis);
        EXPECT_NEAR(fAngle, c.fAngle, 2e-3f) << c.fAngle;
        EXPECT_TRUE(VecNear(kAxis, c.kAxis, 1e-3f)) << c.fAngle;
        // Whatever the sign choice, the axis rebuilds the same matrix (a half turn takes
        // its axis from square roots of the diagonal, which magnify rounding).
        NiMat3 kRebuilt;
        kRebuilt.MakeRotation(fAngle, kAxis);
        EXPECT_TRUE(MatNear(kRebuilt, kM, 1e-3f)) << c.fAngle;
    }

    float fAngle = -1, fX = 0, fY = 0, fZ = 0;
    NiMat3::Identity.ToAngleAxis(fAngle, fX, fY, fZ);
    EXPECT_EQ(fAngle, 0.0f);
    EXPECT_EQ(NiVec3(fX, fY, fZ), NiVec3::UnitX);

    NiMat3 kHalfTurn;
    kHalfTurn.MakeXRotation(NiPi);
    kHalfTurn.ToAngleAxis(fAngle, fX, fY, fZ);
    EXPECT_EQ(fAngle, NiPi);
    EXPECT_EQ(NiVec3(fX, fY, fZ), NiVec3::UnitX);
}

namespace {

// Checks that every row of kVectors is a unit eigenvector of kM for its value, that the
// rows form a right-handed frame and, when given, that the values are the expected ones
// (order free).
void ExpectEigenSystem(const NiMat3& kM, const float afExpected[3])
{
    float afValues[3];
    NiMat3 kVectors;
    kM.ComputeEigenvectors(afValues, kVectors);
    for (int i = 0; i < 3; ++i) {
        const NiVec3 kRow = kVectors.GetRow(i);
        EXPECT_NEAR(kRow.Length(), 1.0f, 1e-5f);
        EXPECT_TRUE(VecNear(kM.TimesVector(kRow), kRow * afValues[i], 1e-4f)) << i;
    }
    EXPECT_TRUE(MatNear(kVectors * kVectors.Transpose(), NiMat3::Identity, 1e-5f));
    EXPECT_NEAR(kVectors.Determinant(), 1.0f, 1e-5f);

    bool abUsed[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        bool bFound = false;
        for (int j = 0; j < 3 && !bFound; ++j) {
            if (!abUsed[j] && std::fabs(afValues[j] - afExpected[i]) < 1e-4f)
                abUsed[j] = bFound = true;
        }
        EXPECT_TRUE(bFound) << "eigenvalue " << afExpected[i];
    }
}

} // namespace

TEST(NiMat3, EigenvectorsOfKnownSymmetricMatrices)
{
    // Coupling in (0,1), values 2, 4, 7, vectors (1,-1,0)/√2, (1,1,0)/√2, z.
    const float afPlanar[3] = {2, 4, 7};
    ExpectEigenSystem(NiMat3(3, 1, 0, 1, 3, 0, 0, 0, 7), afPlanar);

    // Coupling in (0,2) takes the closed-form reduction: values 6, 1, 3.
    const NiMat3 kXZ(5, 0, 2, 0, 3, 0, 2, 0, 2);
    const float afXZ[3] = {6, 1, 3};
    ExpectEigenSystem(kXZ, afXZ);
    float afValues[3];
    NiMat3 kVectors;
    kXZ.ComputeEigenvectors(afValues, kVectors);
    const float fInvRoot5 = 1.0f / std::sqrt(5.0f);
    for (int i = 0; i < 3; ++i) {
        const NiVec3 kRow = kVectors.GetRow(i);
        NiVec3 kExpected = NiVec3::UnitY;
        if (std::fabs(afValues[i] - 6) < 1e-4f)
            kExpected = NiVec3(2 * fInvRoot5, 0, fInvRoot5);
        else if (std::fabs(afValues[i] - 1) < 1e-4f)
            kExpected = NiVec3(fInvRoot5, 0, -2 * fInvRoot5);
        EXPECT_NEAR(std::fabs(kRow.Dot(kExpected)), 1.0f, 1e-5f) << afValues[i];
    }

    // Already diagonal, and a full matrix built from a known frame and values.
    const float afDiagonal[3] = {-1, 5, 2};
    ExpectEigenSystem(NiMat3(-1, 0, 0, 0, 5, 0, 0, 0, 2), afDiagonal);
    NiMat3 kFrame;
    kFrame.MakeRotation(0.7f, NiVec3(1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f),
                                     1 / std::sqrt(3.0f)));
    NiMat3 kDiag;
    kDiag.MakeDiagonal(1, 2, 5);
    const float afFull[3] = {1, 2, 5};
    ExpectEigenSystem(kFrame * kDiag * kFrame.Transpose(), afFull);
}

TEST(NiMat3, EigenvectorRowsAreMadeRightHanded)
{
    // Coupling in (0,2) starts the reduction from a reflection, so the solver's columns
    // form a left-handed frame; the output negates row 2 of it.
    const NiMat3 kM(4, 1, 1, 1, 4, 1, 1, 1, 5);
    float afDiag[3], afSub[3];
    NiMat3 kTransform;
    kM.Tridiagonalize(afDiag, afSub, kTransform);
    EXPECT_EQ(afSub[2], 0.0f);
    // The reduction is a similarity: transformᵀ·M·transform is tridiagonal.
    const NiMat3 kReduced = kTransform.TransposeTimes(kM * kTransform);
    EXPECT_NEAR(kReduced.m[0][2], 0.0f, 1e-6f);
    EXPECT_NEAR(kReduced.m[1][0], afSub[0], 1e-6f);
    EXPECT_NEAR(kReduced.m[2][1], afSub[1], 1e-6f);
    ASSERT_TRUE(NiMat3::SolveTridiagonalQL(afDiag, afSub, kTransform));
    EXPECT_NEAR(kTransform.Determinant(), -1.0f, 1e-5f);

    float afValues[3];
    NiMat3 kVectors;
    kM.ComputeEigenvectors(afValues, kVectors);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(afValues[i], afDiag[i]);
    EXPECT_EQ(kVectors.GetRow(0), kTransform.GetColumn(0));
    EXPECT_EQ(kVectors.GetRow(1), kTransform.GetColumn(1));
    EXPECT_EQ(kVectors.GetRow(2), kTransform.GetColumn(2).Negated());
}

TEST(NiMat3, TransformPointArrayRotatesThenTranslates)
{
    NiMat3 kR;
    kR.MakeZRotation(NiHalfPi);
    const NiVec3 akIn[2] = {NiVec3(1, 0, 0), NiVec3(0, 2, 3)};
    NiVec3 akOut[3] = {NiVec3(), NiVec3(), NiVec3(7, 7, 7)};
    TransformPointArray(kR, NiVec3(10, 0, 0), 2, akIn, akOut);
    EXPECT_TRUE(VecNear(akOut[0], NiVec3(10, -1, 0), 1e-6f));
    EXPECT_TRUE(VecNear(akOut[1], NiVec3(12, 0, 3), 1e-6f));
    EXPECT_EQ(akOut[2], NiVec3(7, 7, 7));
}

TEST(NiMat3, DebugLineListsRowsInOrder)
{
    std::unique_ptr<char[]> pcLine(kA.FormatDebugLine("m_kRotate"));
    EXPECT_STREQ(pcLine.get(), "m_kRotate = ((1.000000,2.000000,3.000000),"
                               "(4.000000,5.000000,6.000000),(7.000000,8.000000,10.000000))");
}
