// Stream form and debug line of the three-float colour.
#include "engine/core/NiRgb.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

char* NiRgb::FormatDebugLine(const char* pcName) const
{
    return NiDebugLineFormat("%s = (%5.3f,%5.3f,%5.3f)", pcName ? pcName : "",
                             static_cast<double>(r), static_cast<double>(g),
                             static_cast<double>(b));
}

bool NiRgb::ReadFromStream(NiStream& kStream)
{
    float afValue[3];
    if (!kStream.ReadFloatArray(afValue, 3))
        return false;
    *this = NiRgb(afValue[0], afValue[1], afValue[2]);
    return true;
}

void NiRgb::WriteToStream(NiStream& kStream) const
{
    const float afValue[3] = {r, g, b};
    kStream.WriteFloatArray(afValue, 3);
}
