// The square-root table and its lookup.
#include "engine/core/NiFastSqrt.h"

#include <bit>
#include <cmath>

namespace {

std::uint32_t s_auiTable[256];

// The table exists before any code of the program runs: this object lives in the same
// file as NiFastSqrt, so any program that calls NiFastSqrt links it in.
struct NiFastSqrtTableBuilder {
    NiFastSqrtTableBuilder() { NiBuildFastSqrtTable(); }
    ~NiFastSqrtTableBuilder() { NiFreeFastSqrtTable(); }
} s_kBuilder;

std::uint32_t RootMantissa(std::uint32_t uiBits)
{
    // The root in extended precision, rounded once to single precision.
    const long double fValue = std::bit_cast<float>(uiBits);
    const float fRoot = static_cast<float>(std::sqrt(fValue));
    return std::bit_cast<std::uint32_t>(fRoot) & 0x007FFFFFu;
}

} // namespace

const std::uint32_t* NiFastSqrtTable = nullptr;

void NiBuildFastSqrtTable()
{
    for (std::uint32_t i = 0; i < 128; ++i) {
        s_auiTable[i] = RootMantissa((0x3F80u | i) << 16);
        s_auiTable[128 + i] = RootMantissa((0x4000u | i) << 16);
    }
    NiFastSqrtTable = s_auiTable;
}

void NiFreeFastSqrtTable()
{
    NiFastSqrtTable = nullptr;
}

float NiFastSqrt(float fX)
{
    const std::uint32_t uiBits = std::bit_cast<std::uint32_t>(fX);
    if (!(fX > 0.0f))
        return 0.0f;
    const std::uint32_t uiExponentField = uiBits >> 23;
    if (uiExponentField == 0 || uiExponentField == 0xFF || NiFastSqrtTable == nullptr)
        return std::sqrt(fX);

    const std::int32_t iExponent = static_cast<std::int32_t>(uiExponentField) - 127;
    std::uint32_t uiMantissa = uiBits & 0x007FFFFFu;
    if (iExponent & 1)
        uiMantissa |= 0x00800000u;
    const std::uint32_t uiResult =
        NiFastSqrtTable[uiMantissa >> 16] |
        (static_cast<std::uint32_t>((iExponent >> 1) + 127) << 23);
    return std::bit_cast<float>(uiResult);
}
