// NiNormalizeArray: unit lengths with the table-driven square root.
#include "engine/geometry/NiNormalizeArray.h"

#include "engine/core/NiFastSqrt.h"

void NiNormalizeArray(NiVec3* pkVectors, uint32_t uiCount) {
    if (!pkVectors) return;
    for (uint32_t i = 0; i < uiCount; ++i) {
        float fSqr = pkVectors[i].Dot(pkVectors[i]);
        pkVectors[i] *= fSqr != 0.0f ? 1.0f / NiFastSqrt(fSqr) : 0.0f;
    }
}
