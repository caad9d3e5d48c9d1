// The engine's angle constants and the polynomial arc tangent.
#pragma once

// Pi rounded once to single precision (the float nearest 4·atan(1)); the half and double
// are formed from that stored float, so NiTwoPi == NiPi + NiPi exactly.
inline constexpr float NiPi = 3.14159265358979323846f;
inline constexpr float NiHalfPi = NiPi * 0.5f;
inline constexpr float NiTwoPi = NiPi + NiPi;

// Arc tangent of y/x with quadrant correction, in (-pi, pi]; 0 when both are 0, NiPi for
// y = 0 with x < 0 (a negative y too small to show rounds to -NiPi). One division and a
// fifth-order odd polynomial; absolute error below 1.2e-5 radians (largest at |y| = |x|).
float NiFastAtan2(float fY, float fX);

