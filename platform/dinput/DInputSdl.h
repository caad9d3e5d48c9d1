// What the force-feedback layer needs of a device of this layer: its SDL joystick and
// the SDL haptic device opened on it (one per device, opened on first use, owned by the
// device). Platform layers only: nothing above platform/ includes this.
#pragma once

#include "platform/dinput/dinput.h"

struct _SDL_Joystick;
struct _SDL_Haptic;

// Null for the system keyboard and mouse, and for foreign objects.
_SDL_Joystick* DInputSdlJoystick(IDirectInputDevice7A* pkDevice);
// Null when the device has no force feedback or has gone.
_SDL_Haptic* DInputSdlHaptic(IDirectInputDevice7A* pkDevice);
