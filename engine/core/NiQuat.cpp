// Quaternion conversions, logarithm, exponential, spherical interpolation and stream form.
#include "engine/core/NiQuat.h"

#include <cmath>

#include "engine/core/NiMath.h"
#include "engine/core/NiStream.h"

namespace {

// Library functions in double precision, each result rounded to single.
float Sin(float f) { return static_cast<float>(std::sin(static_cast<double>(f))); }
float Cos(float f) { return static_cast<float>(std::cos(static_cast<double>(f))); }
float Sqrt(float f) { return static_cast<float>(std::sqrt(static_cast<double>(f))); }

// Arc cosine with the argument clamped: pi at or below -1, 0 at or above 1.
float ClampedAcos(float fCos)
{
    if (fCos <= -1.0f)
        return NiPi;
    if (fCos >= 1.0f)
        return 0.0f;
    return static_cast<float>(std::acos(static_cast<double>(fCos)));
}

} // namespace

void NiQuat::FromAngleAxis(float fAngle, const NiVec3& kAxis)
{
    const float fHalf = fAngle * 0.5f;
    const float fSin = Sin(fHalf);
    w = Cos(fHalf);
    x = fSin * kAxis.x;
    y = fSin * kAxis.y;
    z = fSin * kAxis.z;
}

void NiQuat::ToRotation(NiMat3& kRotation) const
{
    const float fX2 = 2.0f * x;
    const float fY2 = 2.0f * y;
    const float fZ2 = 2.0f * z;
    const float fWX = fX2 * w, fWY = fY2 * w, fWZ = fZ2 * w;
    const float fXX = fX2 * x, fXY = fY2 * x, fXZ = fZ2 * x;
    const float fYY = fY2 * y, fYZ = fZ2 * y, fZZ = fZ2 * z;
    kRotation = NiMat3(1.0f - (fYY + fZZ), fXY - fWZ, fXZ + fWY,
                       fXY + fWZ, 1.0f - (fXX + fZZ), fYZ - fWX,
                       fXZ - fWY, fYZ + fWX, 1.0f - (fXX + fYY));
}

NiMat3 NiQuat::ToRotation() const
{
    NiMat3 kRotation;
    ToRotation(kRotation);
    return kRotation;
}

void NiQuat::FromRotation(const NiMat3& kRot)
{
    const auto& m = kRot.m;
    const float fTrace = m[0][0] + m[1][1] + m[2][2];
    if (fTrace > 0.0f) {
        const float fR = Sqrt(fTrace + 1.0f);
        w = fR * 0.5f;
        const float fRInv = 0.5f / fR;
        x = (m[2][1] - m[1][2]) * fRInv;
        y = (m[0][2] - m[2][0]) * fRInv;
        z = (m[1][0] - m[0][1]) * fRInv;
        return;
    }

    static constexpr int NEXT[3] = {1, 2, 0};
    int i = 0;
    if (m[0][0] < m[1][1])
        i = 1;
    if (m[i][i] < m[2][2])
        i = 2;
    const int j = NEXT[i];
    const int k = NEXT[j];
    // With m[i][i] the largest diagonal element and a trace not above 0 the sum is at
    // least 1, so the root is never of a negative number nor zero.
    const float fR = Sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
    float afV[3];
    afV[i] = fR * 0.5f;
    const float fRInv = 0.5f / fR;
    w = (m[k][j] - m[j][k]) * fRInv;
    afV[j] = (m[j][i] + m[i][j]) * fRInv;
    afV[k] = (m[k][i] + m[i][k]) * fRInv;
    x = afV[0];
    y = afV[1];
    z = afV[2];
}

NiQuat NiQuat::Log(const NiQuat& kQ)
{
    const float fAngle = ClampedAcos(kQ.w);
    const float fSin = Sin(fAngle);
    const float fK = (std::fabs(fSin) >= 0.001f) ? fAngle / fSin : 1.0f;
    return {0.0f, fK * kQ.x, fK * kQ.y, fK * kQ.z};
}

NiQuat NiQuat::Exp(const NiQuat& kQ)
{
    const float fAngle = Sqrt(kQ.x * kQ.x + kQ.y * kQ.y + kQ.z * kQ.z);
    const float fSin = Sin(fAngle);
    const float fK = (std::fabs(fSin) >= 0.001f) ? fSin / fAngle : 1.0f;
    return {Cos(fAngle), fK * kQ.x, fK * kQ.y, fK * kQ.z};
}

NiQuat NiQuat::Slerp(float fT, const NiQuat& kP, const NiQuat& kQ)
{
    const float fCos = Dot(kP, kQ);
    const float fAngle = ClampedAcos(fCos);
    const float fSin = Sin(fAngle);
    if (fSin < 0.001f)
        return kP;
    const float fCoeffP = Sin((1.0f - fT) * fAngle) / fSin;
    const float fCoeffQ = Sin(fT * fAngle) / fSin;
    return kP.Scaled(fCoeffP) + kQ.Scaled(fCoeffQ);
}

NiQuat NiQuat::Squad(float fT, const NiQuat& kP, const NiQuat& kA, const NiQuat& kB,
                     const NiQuat& kQ)
{
    return Slerp(2.0f * fT * (1.0f - fT), Slerp(fT, kP, kQ), Slerp(fT, kA, kB));
}

NiQuat NiQuat::SquadControlPoint(const NiQuat& kPrevious, const NiQuat& kCurrent,
                                 const NiQuat& kNext)
{
    const NiQuat kInverse = kCurrent.Conjugate();
    const NiQuat kLogNext = Log(kInverse * kNext);
    const NiQuat kLogPrevious = Log(kInverse * kPrevious);
    const NiQuat kSum(0.0f, kLogNext.x + kLogPrevious.x, kLogNext.y + kLogPrevious.y,
                      kLogNext.z + kLogPrevious.z);
    return kCurrent * Exp(kSum.Scaled(-0.25f));
}

bool NiQuat::ReadFromStream(NiStream& kStream)
{
    float afValue[4];
    if (!kStream.ReadFloatArray(afValue, 4))
        return false;
    *this = NiQuat(afValue[0], afValue[1], afValue[2], afValue[3]);
    return true;
}

void NiQuat::WriteToStream(NiStream& kStream) const
{
    const float afValue[4] = {w, x, y, z};
    kStream.WriteFloatArray(afValue, 4);
}
