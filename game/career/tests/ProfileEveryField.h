// A profile with every field away from its default: bindings, joystick, force feedback,
// kart number, skins, prebuilt kart and the server settings. The profile tests save and
// load it; the profile fuzz target's seed writer saves it as a seed.
#pragma once

#include "game/career/CPlayerProfile.h"

inline void SetEveryProfileField(CPlayerProfile& kProfile)
{
    kProfile.KeyBindings[30] = 100;
    kProfile.JoyBindings[0] = 0;
    kProfile.JoyBindings[3] = 187;
    kProfile.ActiveJoystick = 1;
    kProfile.JoystickType = 2;
    kProfile.ForceFeedback = false;
    for (int i = 0; i < FORCE_FEEDBACK_VALUE_COUNT; ++i)
        kProfile.ForceFeedbackValue[i] = 10 * i;
    kProfile.KartNumber = 42;
    kProfile.PreferedSkin[0] = 6;
    kProfile.PreferedSkin[2] = 5;
    kProfile.PreferredPrebuiltKart[1] = 0;
    kProfile.MultiServerName = "Garage";
    kProfile.MultiServerPort = 40000;
    kProfile.MultiServerTemperature = 2;
    kProfile.MultiServerClass = 1;
}
