// Display conversions between the internal metric values and the unit system chosen with
// the setting "MeasurementSystem" (0 metric, anything else imperial), read at every call so
// a change applies at once.
#pragma once

constexpr float IMPERIAL_SPEED_FACTOR = 0.625f;
constexpr float IMPERIAL_PRESSURE_FACTOR = 14.5f;

// True when the setting asks for imperial units (false when it is not registered).
bool IsImperial();

float ToDisplaySpeed(float fValue);
float ToDisplayPressure(float fValue);
float ToDisplayWidth(float fValue);
// Unit texts from the string table.
const char* GetSpeedUnitText();
const char* GetPressureUnitText();
const char* GetWidthUnitText();
