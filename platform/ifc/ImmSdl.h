// Conversion of effect parameters into SDL's haptic effect (layer internal and tests).
#pragma once

#include "platform/ifc/ImmHapticBackend.h"

#include <SDL_haptic.h>

// Levels 0..10000 become SDL's 0..32767 (coefficients and saturations as SDL scales
// them), directions stay hundredths of a degree (polar), infinite durations become
// SDL_HAPTIC_INFINITY. False for a compound effect (it is played member by member).
bool ImmToSdlEffect(const ImmEffectParams& kParams, SDL_HapticEffect& kOut);
// The SDL_HAPTIC_* support bit an effect needs.
unsigned int ImmSdlSupportBit(ImmEffectParams::Type eType);
