// Bounding-sphere construction, merging, plane sides, moving-sphere contact and stream form.
#include "engine/core/NiBoundSphere.h"

#include <algorithm>
#include <cmath>

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

namespace {

float Sqrt(float f)
{
    return static_cast<float>(std::sqrt(static_cast<double>(f)));
}

// D normalised, or zero when |D| is not above 1e-6.
NiVec3 UnitOrZero(const NiVec3& kD)
{
    NiVec3 kUnit = kD;
    kUnit.NormalizeInPlace();
    return kUnit;
}

} // namespace

void NiBoundSphere::ComputeFromPoints(int iCount, const NiVec3* pakPoints)
{
    if (iCount <= 0 || pakPoints == nullptr) {
        centre = NiVec3::Zero;
        radius = 0.0f;
        return;
    }

    NiVec3 kMin = pakPoints[0];
    NiVec3 kMax = pakPoints[0];
    for (int i = 1; i < iCount; ++i) {
        const NiVec3& kP = pakPoints[i];
        kMin.x = std::min(kMin.x, kP.x);
        kMin.y = std::min(kMin.y, kP.y);
        kMin.z = std::min(kMin.z, kP.z);
        kMax.x = std::max(kMax.x, kP.x);
        kMax.y = std::max(kMax.y, kP.y);
        kMax.z = std::max(kMax.z, kP.z);
    }
    centre = (kMin + kMax) * 0.5f;

    float fMaxSqr = 0.0f;
    for (int i = 0; i < iCount; ++i)
        fMaxSqr = std::max(fMaxSqr, (pakPoints[i] - centre).SqrLength());
    radius = Sqrt(fMaxSqr);
    unset = 0;
}

void NiBoundSphere::Merge(const NiBoundSphere& kOther)
{
    const NiVec3 kDiff = centre - kOther.centre;
    const float fDr = kOther.radius - radius;
    const float fDistSqr = kDiff.SqrLength();
    const float fDist = Sqrt(fDistSqr);

    if (fDr * fDr >= fDistSqr) {
        // One sphere contains the other.
        if (fDr >= 0.0f) {
            centre = kOther.centre;
            radius = kOther.radius;
        }
        return;
    }

    if (fDist > 1e-6f)
        centre = kOther.centre + kDiff * ((fDist - fDr) / (2.0f * fDist));
    radius = (fDist + radius + kOther.radius) * 0.5f;
}

void NiBoundSphere::SetTransformed(const NiBoundSphere& kModel, const NiMat3& kRotate,
                                   const NiVec3& kTranslate, float fScale)
{
    centre = kRotate.TimesVector(kModel.centre) * fScale + kTranslate;
    radius = fScale * kModel.radius;
    unset = 0;
}

int NiBoundSphere::WhichSide(const NiPlaneEq& kPlane) const
{
    const float fS = kPlane.normal.Dot(centre) - kPlane.constant;
    if (fS <= -radius)
        return SIDE_NEGATIVE;
    if (fS >= radius)
        return SIDE_POSITIVE;
    return SIDE_BOTH;
}

bool NiBoundSphere::TestMovingIntersect(float fTime, const NiBoundSphere& kA,
                                        const NiVec3& kVelA, const NiBoundSphere& kB,
                                        const NiVec3& kVelB)
{
    const NiVec3 kV = kVelB - kVelA;
    const NiVec3 kD = kB.centre - kA.centre;
    const float fA = kV.SqrLength();
    const float fDSqr = kD.SqrLength();
    const float fRSum = kA.radius + kB.radius;
    const float fC = fRSum * fRSum;
    const float fB = kD.Dot(kV);

    if (fA > 0.0f && fB <= 0.0f) {
        if (fB < -fA * fTime)
            return fDSqr + fTime * (fA * fTime + 2.0f * fB) <= fC;
        return fA * fC >= fA * fDSqr - fB * fB;
    }
    return fDSqr <= fC;
}

bool NiBoundSphere::FindMovingIntersect(float fTime, const NiBoundSphere& kA,
                                        const NiVec3& kVelA, const NiBoundSphere& kB,
                                        const NiVec3& kVelB, float& fContactTime,
                                        NiVec3& kPoint, bool bWantNormals, NiVec3& kNormalA,
                                        NiVec3& kNormalB)
{
    const NiVec3 kV = kVelB - kVelA;
    const NiVec3 kD = kB.centre - kA.centre;
    const float fA = kV.SqrLength();
    const float fDSqr = kD.SqrLength();
    const float fRSum = kA.radius + kB.radius;
    const float fC = fRSum * fRSum;
    const float fB = kD.Dot(kV);

    if (fA > 0.0f && fB <= 0.0f) {
        if (fB < -fA * fTime && fC < fDSqr + fTime * (fA * fTime + 2.0f * fB))
            return false;
        const float fQ = fB * fB - fA * (fDSqr - fC);
        if (fQ < 0.0f)
            return false;

        if (fDSqr - fC > 0.0f) {
            float fT = -(fB + Sqrt(fQ)) / fA;
            fT = std::clamp(fT, 0.0f, fTime);
            const NiVec3 kR = kD + kV * fT;
            // With two zero radii the spheres touch only where their centres meet, so any
            // share of R gives the same point; the guard keeps 0/0 out.
            const float fShare = fRSum > 0.0f ? kA.radius / fRSum : 0.5f;
            fContactTime = fT;
            kPoint = (kA.centre + kVelA * fT) + kR * fShare;
            if (bWantNormals) {
                kNormalA = UnitOrZero(kR);
                kNormalB = kNormalA.Negated();
            }
        } else {
            fContactTime = 0.0f;
            kPoint = (kA.centre + kB.centre) * 0.5f;
            if (bWantNormals) {
                kNormalA = UnitOrZero(kD);
                kNormalB = kNormalA.Negated();
            }
        }
        return true;
    }

    if (fDSqr > fC)
        return false;
    fContactTime = 0.0f;
    kPoint = (kA.centre + kB.centre) * 0.5f;
    if (bWantNormals) {
        kNormalA = UnitOrZero(kD);
        kNormalB = kNormalA.Negated();
    }
    return true;
}

char* NiBoundSphere::FormatDebugLine(const char* pcName) const
{
    return NiDebugLineFormat("%s = (%f,%f,%f) , %f", pcName ? pcName : "",
                             static_cast<double>(centre.x), static_cast<double>(centre.y),
                             static_cast<double>(centre.z), static_cast<double>(radius));
}

bool NiBoundSphere::ReadFromStream(NiStream& kStream)
{
    float afValue[4];
    if (!kStream.ReadFloatArray(afValue, 4))
        return false;
    centre = NiVec3(afValue[0], afValue[1], afValue[2]);
    radius = afValue[3];
    return true;
}

void NiBoundSphere::WriteToStream(NiStream& kStream) const
{
    const float afValue[4] = {centre.x, centre.y, centre.z, radius};
    kStream.WriteFloatArray(afValue, 4);
}
