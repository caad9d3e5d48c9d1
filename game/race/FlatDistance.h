// The distance of two points in the ground plane (x and z; the height is left out), as the
// racing line, the followers and the pilots measure along the track. One definition for
// all of them: the race must give the same numbers everywhere, operation for operation.
#pragma once

#include <cmath>

#include "engine/core/NiVec3.h"

inline float FlatDistance(const NiVec3& a, const NiVec3& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
