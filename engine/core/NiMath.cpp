// The polynomial arc tangent.
#include "engine/core/NiMath.h"

#include <cmath>

float NiFastAtan2(float fY, float fX)
{
    if (fX == 0.0f && fY == 0.0f)
        return 0.0f;

    float fR;
    float fOffset = 0.0f;
    if (std::fabs(fY) <= std::fabs(fX)) {
        fR = fY / fX;
    } else {
        fR = fX / fY;
        if (fR > 0.0f)
            fOffset = NiHalfPi;
        else if (fR < 0.0f)
            fOffset = -NiHalfPi;
        else
            fOffset = (fY > 0.0f) ? NiHalfPi : -NiHalfPi;
    }

    // Innermost term first; the order is part of the result's last bits.
    const float fR2 = fR * fR;
    float fA = -0.0851330f + fR2 * 0.0208351f;
    fA = 0.1801410f + fR2 * fA;
    fA = -0.3302995f + fR2 * fA;
    fA = 0.9998660f + fR2 * fA;
    fA = fR * fA;

    float fResult = (fOffset != 0.0f) ? fOffset - fA : fA;
    if (fX < 0.0f) {
        if (fY < 0.0f)
            fResult -= NiPi;
        else
            fResult += NiPi;
    }
    return fResult;
}
