// Plane from three points, the stream form and the debug line.
#include "engine/core/NiPlaneEq.h"

#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

void NiPlaneEq::FromPoints(const NiVec3& kP0, const NiVec3& kP1, const NiVec3& kP2)
{
    normal = (kP1 - kP0).Cross(kP2 - kP1);
    normal.NormalizeInPlace();
    constant = normal.Dot(kP0);
}

char* NiPlaneEq::FormatDebugLine(const char* /*pcName*/) const
{
    return NiDebugLineFormat("(%f,%f,%f), %f", static_cast<double>(normal.x),
                             static_cast<double>(normal.y), static_cast<double>(normal.z),
                             static_cast<double>(constant));
}

bool NiPlaneEq::Read(NiStream& kStream)
{
    float afValue[4];
    if (!kStream.ReadFloatArray(afValue, 4))
        return false;
    normal = NiVec3(afValue[0], afValue[1], afValue[2]);
    constant = afValue[3];
    return true;
}

void NiPlaneEq::Write(NiStream& kStream) const
{
    const float afValue[4] = {normal.x, normal.y, normal.z, constant};
    kStream.WriteFloatArray(afValue, 4);
}
