// NiNormalizeArray: scales vectors to unit length with the table-driven square root.
#pragma once

#include <cstdint>

#include "engine/core/NiVec3.h"

// The first uiCount vectors become unit length (1 / NiFastSqrt(v·v)); zero vectors stay zero.
void NiNormalizeArray(NiVec3* pkVectors, uint32_t uiCount);
