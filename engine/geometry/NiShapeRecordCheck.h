// NiShapeRecordCheck: helpers of the strip, triangle-list, particle and line classes: the
// failure report of their record readers when a count or index read from a file does not
// fit the arrays it names, and the fast unit-length scaling of their normal rebuilding.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "engine/core/NiFastSqrt.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiVec3.h"

// Fails the load with NI_STREAM_BAD_VALUE and a printf-formatted text.
inline void NiFailShapeRecord(NiStream& kStream, const char* pcFormat, ...)
    __attribute__((format(printf, 2, 3)));

inline void NiFailShapeRecord(NiStream& kStream, const char* pcFormat, ...) {
    char acText[192];
    va_list kArgs;
    va_start(kArgs, pcFormat);
    std::vsnprintf(acText, sizeof(acText), pcFormat, kArgs);
    va_end(kArgs);
    kStream.Fail(NI_STREAM_BAD_VALUE, acText);
}

// The vector scaled to unit length by the table-driven square root; a zero vector stays
// zero (its squared length is exactly 0).
inline NiVec3 NiFastUnit(const NiVec3& kV) {
    float fSqr = kV.Dot(kV);
    return fSqr != 0.0f ? kV * (1.0f / NiFastSqrt(fSqr)) : NiVec3::Zero;
}
