// Debug line of an enumerated setting.
#include "engine/core/NiDebugLineEnum.h"

#include "engine/core/NiDebugLine.h"

char* NiDebugLineEnum(const char* pcName, uint32_t uiValue, const char* const* apcValueNames,
                      uint32_t uiNameCount) {
    const char* pcLabel = pcName ? pcName : "";
    if (apcValueNames && uiValue < uiNameCount && apcValueNames[uiValue])
        return NiDebugLineFormat("%s = %s", pcLabel, apcValueNames[uiValue]);
    return NiDebugLineFormat("%s = UNKNOWN(%u)", pcLabel, uiValue);
}
