// Unit conversions for display.
#include "game/career/Units.h"

#include "game/shell/GlobalScriptManager.h"
#include "game/shell/StringTable.h"

namespace {

constexpr int SPEED_TEXT_METRIC = 28;
constexpr int SPEED_TEXT_IMPERIAL = 29;
constexpr int PRESSURE_TEXT_METRIC = 15;
constexpr int PRESSURE_TEXT_IMPERIAL = 26;
constexpr int WIDTH_TEXT = 16;

} // namespace

bool IsImperial()
{
    const ScriptProperty* pkSetting = GetGlobalScriptManager()->FindProperty("MeasurementSystem");
    if (!pkSetting || pkSetting->GetType() != SCRIPT_INT)
        return false;
    return *static_cast<const int*>(pkSetting->GetTarget()) != 0;
}

float ToDisplaySpeed(float fValue)
{
    return IsImperial() ? fValue * IMPERIAL_SPEED_FACTOR : fValue;
}

float ToDisplayPressure(float fValue)
{
    return IsImperial() ? fValue * IMPERIAL_PRESSURE_FACTOR : fValue;
}

float ToDisplayWidth(float fValue)
{
    return fValue;
}

const char* GetSpeedUnitText()
{
    return GetLocalText(IsImperial() ? SPEED_TEXT_IMPERIAL : SPEED_TEXT_METRIC);
}

const char* GetPressureUnitText()
{
    return GetLocalText(IsImperial() ? PRESSURE_TEXT_IMPERIAL : PRESSURE_TEXT_METRIC);
}

const char* GetWidthUnitText()
{
    return GetLocalText(WIDTH_TEXT);
}
