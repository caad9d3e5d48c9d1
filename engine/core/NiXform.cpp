// Application, composition and inverse of the rigid-plus-scale transform.
#include "engine/core/NiXform.h"

#include <cmath>

void NiXform::MakeIdentity()
{
    *this = NiXform();
}

NiVec3 NiXform::TransformPoint(const NiVec3& kPoint) const
{
    return rotate.TimesVector(kPoint) * scale + translate;
}

NiVec3 NiXform::TransformVector(const NiVec3& kVector) const
{
    return rotate.TimesVector(kVector) * scale;
}

NiXform NiXform::operator*(const NiXform& kOther) const
{
    NiXform kResult;
    kResult.rotate = rotate * kOther.rotate;
    kResult.scale = scale * kOther.scale;
    kResult.translate = TransformPoint(kOther.translate);
    return kResult;
}

bool NiXform::Inverse(NiXform& kOut) const
{
    NiMat3 kInverseRotate;
    if (scale == 0.0f || !std::isfinite(scale) || !rotate.Inverse(kInverseRotate)) {
        kOut = NiXform();
        return false;
    }
    const float fInverseScale = 1.0f / scale;
    kOut.rotate = kInverseRotate;
    kOut.scale = fInverseScale;
    kOut.translate = kInverseRotate.TimesVector(translate) * -fInverseScale;
    return true;
}
