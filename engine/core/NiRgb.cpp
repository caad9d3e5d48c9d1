// Debug line of the three-float colour.
#include "engine/core/NiRgb.h"

#include "engine/core/NiMath.h"

char* NiRgb::FormatDebugLine(const char* pcName) const
{
    return NiFormatNewText("%s = (%5.3f,%5.3f,%5.3f)", pcName, static_cast<double>(r),
                           static_cast<double>(g), static_cast<double>(b));
}
