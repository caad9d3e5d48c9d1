// A profile with every field away from its default: bindings, joystick, force feedback,
// kart number, skins, prebuilt kart and the server settings; and a profile file written
// column by column with values out of range and a key bound twice. The profile tests save
// and load them; the profile fuzz target's seed writer saves them as seeds.
#pragma once

#include "game/career/CPlayerProfile.h"
#include "game/career/SaveArchive.h"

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

// The sections of a profile file (the archive created, not yet closed) whose values are out
// of range: kart number, skin, prebuilt kart, force feedback values, server port, class
// and temperature, a joystick of a higher number, a flag of 2, and a key bound twice.
inline void FillOutOfRangeProfile(SaveArchive& kArchive)
{
    kArchive.AddSection("UserProfile");
    kArchive.AddRow();
    kArchive.AddColumn(CELL_STRING, "UserName");
    for (const char* pcColumn : {"KartNumber", "PreferedSkin0", "PreferredPrebuiltKart0", "ForceFeedback_value0",
                                 "ForceFeedback_value1", "MultiServerPort", "MultiServerClass",
                                 "MultiServerTemperature", "ActiveJoystick"})
        kArchive.AddColumn(CELL_INT, pcColumn);
    kArchive.AddColumn(CELL_BOOL, "ForceFeedback");
    kArchive.PutString("UserName", "Odd");
    kArchive.PutInt("KartNumber", 500);
    kArchive.PutInt("PreferedSkin0", 12);
    kArchive.PutInt("PreferredPrebuiltKart0", -4);
    kArchive.PutInt("ForceFeedback_value0", 1000);
    kArchive.PutInt("ForceFeedback_value1", -3);
    kArchive.PutInt("MultiServerPort", 0);
    kArchive.PutInt("MultiServerClass", 7);
    kArchive.PutInt("MultiServerTemperature", -1);
    kArchive.PutInt("ActiveJoystick", 3);
    kArchive.PutBool("ForceFeedback", 2);
    kArchive.AddSection("KeyBindingsData");
    kArchive.AddColumn(CELL_INT, "First");
    kArchive.AddColumn(CELL_INT, "Second");
    for (int iAction : {1, 2}) {
        kArchive.AddRow();
        kArchive.PutInt("First", 300);
        kArchive.PutInt("Second", iAction);
    }
}
