// Debug line of an enumerated setting: the value's name after the field name.
#pragma once

#include <cstdint>

// "<name> = <value name>" as one new[] heap string (freed with delete[]), the value name
// taken from apcValueNames[uiValue]. A value past the table (out-of-range data read from
// a file) prints as "<name> = UNKNOWN(<value>)".
char* NiDebugLineEnum(const char* pcName, uint32_t uiValue, const char* const* apcValueNames,
                      uint32_t uiNameCount);

// The same with the table given as an array, its size deduced.
template <uint32_t N>
char* NiDebugLineEnum(const char* pcName, uint32_t uiValue, const char* const (&apcNames)[N]) {
    return NiDebugLineEnum(pcName, uiValue, apcNames, N);
}
