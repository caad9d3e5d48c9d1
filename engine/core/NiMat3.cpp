// Rotations, products, inverse, angle-axis, eigen decomposition and stream form of the 3x3
// matrix.
#include "engine/core/NiMat3.h"

#include <cmath>

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiMath.h"

namespace {

// Sine and cosine from the library in double precision, rounded to single.
void SinCos(float fAngle, float& fSin, float& fCos)
{
    fSin = static_cast<float>(std::sin(static_cast<double>(fAngle)));
    fCos = static_cast<float>(std::cos(static_cast<double>(fAngle)));
}

float Sqrt(float fValue)
{
    return static_cast<float>(std::sqrt(static_cast<double>(fValue)));
}

} // namespace

void NiMat3::MakeIdentity()
{
    *this = Identity;
}

void NiMat3::MakeDiagonal(float fA, float fB, float fC)
{
    *this = NiMat3(fA, 0.0f, 0.0f, 0.0f, fB, 0.0f, 0.0f, 0.0f, fC);
}

void NiMat3::MakeXRotation(float fAngle)
{
    float fS, fC;
    SinCos(fAngle, fS, fC);
    *this = NiMat3(1.0f, 0.0f, 0.0f, 0.0f, fC, fS, 0.0f, -fS, fC);
}

void NiMat3::MakeYRotation(float fAngle)
{
    float fS, fC;
    SinCos(fAngle, fS, fC);
    *this = NiMat3(fC, 0.0f, -fS, 0.0f, 1.0f, 0.0f, fS, 0.0f, fC);
}

void NiMat3::MakeZRotation(float fAngle)
{
    float fS, fC;
    SinCos(fAngle, fS, fC);
    *this = NiMat3(fC, fS, 0.0f, -fS, fC, 0.0f, 0.0f, 0.0f, 1.0f);
}

void NiMat3::MakeRotation(float fAngle, float fX, float fY, float fZ)
{
    float fS, fC;
    SinCos(fAngle, fS, fC);
    const float fT = 1.0f - fC;
    const float fTxy = fT * fX * fY;
    const float fTxz = fT * fX * fZ;
    const float fTyz = fT * fY * fZ;
    const float fSx = fS * fX;
    const float fSy = fS * fY;
    const float fSz = fS * fZ;
    *this = NiMat3(fC + fT * fX * fX, fTxy + fSz, fTxz - fSy,
                   fTxy - fSz, fC + fT * fY * fY, fTyz + fSx,
                   fTxz + fSy, fTyz - fSx, fC + fT * fZ * fZ);
}

void NiMat3::MakeRotation(float fAngle, const NiVec3& kAxis)
{
    MakeRotation(fAngle, kAxis.x, kAxis.y, kAxis.z);
}

bool NiMat3::operator==(const NiMat3& kOther) const
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (m[i][j] != kOther.m[i][j])
                return false;
    return true;
}

NiMat3 NiMat3::operator*(const NiMat3& kOther) const
{
    NiMat3 kResult;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            kResult.m[i][j] = m[i][0] * kOther.m[0][j] + m[i][1] * kOther.m[1][j] +
                              m[i][2] * kOther.m[2][j];
    return kResult;
}

NiMat3 NiMat3::TransposeTimes(const NiMat3& kOther) const
{
    NiMat3 kResult;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            kResult.m[i][j] = m[0][i] * kOther.m[0][j] + m[1][i] * kOther.m[1][j] +
                              m[2][i] * kOther.m[2][j];
    return kResult;
}

NiMat3 NiMat3::Transpose() const
{
    return NiMat3(m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2],
                  m[2][2]);
}

NiMat3 NiMat3::Scaled(float fS) const
{
    NiMat3 kResult;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            kResult.m[i][j] = m[i][j] * fS;
    return kResult;
}

NiMat3 NiMat3::operator+(const NiMat3& kOther) const
{
    NiMat3 kResult;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            kResult.m[i][j] = m[i][j] + kOther.m[i][j];
    return kResult;
}

NiMat3 NiMat3::operator-(const NiMat3& kOther) const
{
    NiMat3 kResult;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            kResult.m[i][j] = m[i][j] - kOther.m[i][j];
    return kResult;
}

NiVec3 NiMat3::TimesVector(const NiVec3& kV) const
{
    return {m[0][0] * kV.x + m[0][1] * kV.y + m[0][2] * kV.z,
            m[1][0] * kV.x + m[1][1] * kV.y + m[1][2] * kV.z,
            m[2][0] * kV.x + m[2][1] * kV.y + m[2][2] * kV.z};
}

NiVec3 NiMat3::VectorTimes(const NiVec3& kV, const NiMat3& kM)
{
    return {kV.x * kM.m[0][0] + kV.y * kM.m[1][0] + kV.z * kM.m[2][0],
            kV.x * kM.m[0][1] + kV.y * kM.m[1][1] + kV.z * kM.m[2][1],
            kV.x * kM.m[0][2] + kV.y * kM.m[1][2] + kV.z * kM.m[2][2]};
}

float NiMat3::Determinant() const
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) +
           m[0][1] * (m[1][2] * m[2][0] - m[1][0] * m[2][2]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

bool NiMat3::Inverse(NiMat3& kOut) const
{
    // Adjugate first, in a local: kOut may be this matrix.
    NiMat3 kAdj;
    kAdj.m[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    kAdj.m[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    kAdj.m[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    kAdj.m[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    kAdj.m[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    kAdj.m[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    kAdj.m[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    kAdj.m[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    kAdj.m[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];

    const float fDet =
        m[0][0] * kAdj.m[0][0] + m[0][1] * kAdj.m[1][0] + m[0][2] * kAdj.m[2][0];
    // The negated test also refuses a NaN determinant.
    if (!(std::fabs(fDet) > 1e-6f)) {
        kOut = Identity;
        return false;
    }
    kOut = kAdj.Scaled(1.0f / fDet);
    return true;
}

void NiMat3::ToAngleAxis(float& fAngle, float& fX, float& fY, float& fZ) const
{
    const float fCos = (m[0][0] + m[1][1] + m[2][2] - 1.0f) * 0.5f;
    if (fCos <= -1.0f)
        fAngle = NiPi;
    else if (fCos >= 1.0f)
        fAngle = 0.0f;
    else
        fAngle = static_cast<float>(std::acos(static_cast<double>(fCos)));

    NiVec3 kAxis(m[1][2] - m[2][1], m[2][0] - m[0][2], m[0][1] - m[1][0]);
    if (kAxis.Length() > 1e-6f) {
        kAxis.NormalizeInPlace();
    } else if (fAngle > 1.0f) {
        // A half turn: the axis comes from the diagonal up to the signs of y and z. The
        // clamp keeps rounding below -1 on the diagonal from taking a root of a negative.
        auto HalfRoot = [](float fDiag) {
            const float fValue = (fDiag + 1.0f) * 0.5f;
            return fValue > 0.0f ? Sqrt(fValue) : 0.0f;
        };
        kAxis = NiVec3(HalfRoot(m[0][0]), HalfRoot(m[1][1]), HalfRoot(m[2][2]));
        auto Fits = [this](const NiVec3& kA) {
            return (TimesVector(kA) - kA).SqrLength() < 1e-6f;
        };
        if (!Fits(kAxis)) {
            kAxis.y = -kAxis.y;
            if (!Fits(kAxis)) {
                kAxis.z = -kAxis.z;
                if (!Fits(kAxis))
                    kAxis.y = -kAxis.y;
            }
        }
    } else {
        kAxis = NiVec3::UnitX;
    }
    fX = kAxis.x;
    fY = kAxis.y;
    fZ = kAxis.z;
}

void NiMat3::ToAngleAxis(float& fAngle, NiVec3& kAxis) const
{
    ToAngleAxis(fAngle, kAxis.x, kAxis.y, kAxis.z);
}

void NiMat3::Tridiagonalize(float afDiag[3], float afSub[3], NiMat3& kTransform) const
{
    const float fA = m[0][1];
    const float fB = m[0][2];
    const float fD = m[1][1];
    const float fE = m[2][2];
    const float fF = m[1][2];

    afDiag[0] = m[0][0];
    afSub[2] = 0.0f;
    if (std::fabs(fB) >= 1e-8f) {
        const float fH = Sqrt(fA * fA + fB * fB);
        const float fU = fB / fH;
        const float fV = fA / fH;
        const float fQ = fU * (fE - fD) + 2.0f * fF * fV;
        afDiag[1] = fD + fU * fQ;
        afDiag[2] = fE - fU * fQ;
        afSub[0] = fH;
        afSub[1] = fF - fV * fQ;
        kTransform = NiMat3(1.0f, 0.0f, 0.0f, 0.0f, fV, fU, 0.0f, fU, -fV);
    } else {
        afDiag[1] = fD;
        afDiag[2] = fE;
        afSub[0] = fA;
        afSub[1] = fF;
        kTransform = Identity;
    }
}

bool NiMat3::SolveTridiagonalQL(float afDiag[3], float afSub[3], NiMat3& kTransform)
{
    constexpr int MAX_PASSES = 32;
    for (int l = 0; l < 3; ++l) {
        int iPass = 0;
        for (; iPass < MAX_PASSES; ++iPass) {
            // The first negligible sub-diagonal element from l on; index 2 ends the search.
            int iM = l;
            for (; iM < 2; ++iM) {
                const float fSum = std::fabs(afDiag[iM]) + std::fabs(afDiag[iM + 1]);
                if (std::fabs(afSub[iM]) + fSum == fSum)
                    break;
            }
            if (iM == l)
                break;

            float fG = (afDiag[l + 1] - afDiag[l]) / (2.0f * afSub[l]);
            float fR = Sqrt(fG * fG + 1.0f);
            if (fG >= 0.0f)
                fG = afDiag[iM] - afDiag[l] + afSub[l] / (fG + fR);
            else
                fG = afDiag[iM] - afDiag[l] + afSub[l] / (fG - fR);

            float fS = 1.0f;
            float fC = 1.0f;
            float fP = 0.0f;
            for (int i = iM - 1; i >= l; --i) {
                const float fF = fS * afSub[i];
                const float fB = fC * afSub[i];
                if (std::fabs(fF) >= std::fabs(fG)) {
                    fC = fG / fF;
                    fR = Sqrt(fC * fC + 1.0f);
                    afSub[i + 1] = fF * fR;
                    fS = 1.0f / fR;
                    fC *= fS;
                } else {
                    fS = fF / fG;
                    fR = Sqrt(fS * fS + 1.0f);
                    afSub[i + 1] = fG * fR;
                    fC = 1.0f / fR;
                    fS *= fC;
                }
                fG = afDiag[i + 1] - fP;
                fR = (afDiag[i] - fG) * fS + 2.0f * fB * fC;
                fP = fS * fR;
                afDiag[i + 1] = fG + fP;
                fG = fC * fR - fB;

                for (int iRow = 0; iRow < 3; ++iRow) {
                    const float fNext = kTransform.m[iRow][i + 1];
                    kTransform.m[iRow][i + 1] = fS * kTransform.m[iRow][i] + fC * fNext;
                    kTransform.m[iRow][i] = fC * kTransform.m[iRow][i] - fS * fNext;
                }
            }
            afDiag[l] -= fP;
            afSub[l] = fG;
            afSub[iM] = 0.0f;
        }
        if (iPass == MAX_PASSES)
            return false;
    }
    return true;
}

void NiMat3::ComputeEigenvectors(float afValues[3], NiMat3& kVectors) const
{
    float afSub[3];
    NiMat3 kTransform;
    Tridiagonalize(afValues, afSub, kTransform);
    // A pass limit reached leaves the best estimate so far; it is used as it is.
    SolveTridiagonalQL(afValues, afSub, kTransform);

    kVectors = kTransform.Transpose();
    if (kVectors.Determinant() < 0.0f)
        kVectors.SetRow(2, kVectors.GetRow(2).Negated());
}

char* NiMat3::FormatDebugLine(const char* pcName) const
{
    auto D = [](float f) { return static_cast<double>(f); };
    return NiDebugLineFormat("%s = ((%f,%f,%f),(%f,%f,%f),(%f,%f,%f))", pcName ? pcName : "",
                             D(m[0][0]), D(m[0][1]), D(m[0][2]), D(m[1][0]), D(m[1][1]),
                             D(m[1][2]), D(m[2][0]), D(m[2][1]), D(m[2][2]));
}

void TransformPointArray(const NiMat3& kRotate, const NiVec3& kTranslate, unsigned int uiCount,
                         const NiVec3* pakIn, NiVec3* pakOut)
{
    for (unsigned int i = 0; i < uiCount; ++i)
        pakOut[i] = kRotate.TimesVector(pakIn[i]) + kTranslate;
}

bool NiMat3::ReadFromStream(NiStream& kStream)
{
    float afValue[9];
    if (!kStream.ReadFloatArray(afValue, 9))
        return false;
    for (int i = 0; i < 9; ++i)
        m[i / 3][i % 3] = afValue[i];
    return true;
}

void NiMat3::WriteToStream(NiStream& kStream) const
{
    for (int i = 0; i < 3; ++i)
        kStream.WriteFloatArray(m[i], 3);
}
