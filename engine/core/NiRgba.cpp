// Stream form of the four-float colour.
#include "engine/core/NiRgba.h"

#include "engine/core/NiStream.h"

bool NiRgba::ReadFromStream(NiStream& kStream)
{
    float afValue[4];
    if (!kStream.ReadFloatArray(afValue, 4))
        return false;
    *this = NiRgba(afValue[0], afValue[1], afValue[2], afValue[3]);
    return true;
}

void NiRgba::WriteToStream(NiStream& kStream) const
{
    const float afValue[4] = {r, g, b, a};
    kStream.WriteFloatArray(afValue, 4);
}
