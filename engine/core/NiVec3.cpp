// Length, normalisation, stream form and debug line of the three-float vector.
#include "engine/core/NiVec3.h"

#include <cmath>

#include "engine/core/NiFastSqrt.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

float NiVec3::Length() const
{
    return std::sqrt(SqrLength());
}

float NiVec3::NormalizeInPlace()
{
    const float fLength = Length();
    if (fLength > 1e-6f) {
        x /= fLength;
        y /= fLength;
        z /= fLength;
        return fLength;
    }
    x = y = z = 0.0f;
    return 0.0f;
}

void NiVec3::FastNormalize()
{
    const float fRoot = NiFastSqrt(SqrLength());
    if (fRoot > 0.0f)
        ScaleInPlace(1.0f / fRoot);
    else
        x = y = z = 0.0f;
}

char* NiVec3::FormatDebugLine(const char* pcName) const
{
    return NiDebugLineFormat("%s = (%f,%f,%f)", pcName ? pcName : "", static_cast<double>(x),
                             static_cast<double>(y), static_cast<double>(z));
}

bool NiVec3::ReadFromStream(NiStream& kStream)
{
    float afValue[3];
    if (!kStream.ReadFloatArray(afValue, 3))
        return false;
    *this = NiVec3(afValue[0], afValue[1], afValue[2]);
    return true;
}

void NiVec3::WriteToStream(NiStream& kStream) const
{
    const float afValue[3] = {x, y, z};
    kStream.WriteFloatArray(afValue, 3);
}
