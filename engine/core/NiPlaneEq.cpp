// Plane from three points and the plane's debug line.
#include "engine/core/NiPlaneEq.h"

#include "engine/core/NiMath.h"

void NiPlaneEq::FromPoints(const NiVec3& kP0, const NiVec3& kP1, const NiVec3& kP2)
{
    normal = (kP1 - kP0).Cross(kP2 - kP1);
    normal.NormalizeInPlace();
    constant = normal.Dot(kP0);
}

char* NiPlaneEq::FormatDebugLine(const char* /*pcName*/) const
{
    return NiFormatNewText("(%f,%f,%f), %f", static_cast<double>(normal.x),
                           static_cast<double>(normal.y), static_cast<double>(normal.z),
                           static_cast<double>(constant));
}
