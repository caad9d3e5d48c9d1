// Stream form of the two-float vector.
#include "engine/core/NiVec2.h"

#include "engine/core/NiStream.h"

bool NiVec2::Read(NiStream& kStream)
{
    float afValue[2];
    if (!kStream.ReadFloatArray(afValue, 2))
        return false;
    x = afValue[0];
    y = afValue[1];
    return true;
}

void NiVec2::Write(NiStream& kStream) const
{
    kStream.WriteFloat(x);
    kStream.WriteFloat(y);
}
