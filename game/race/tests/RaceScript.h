// A scripted drive of every kart of a race: throttle, steering and braking by time and
// slot, the same on every run.
#pragma once

#include "game/race/CPhysicsDriver.h"

inline void ScriptRaceFrame(CPhysicsDriver& d, int iFrame)
{
    for (int i = 0; i < d.GetKartCount(); ++i) {
        CKartPhysics* pk = d.GetKart(i);
        if (!pk)
            continue;
        auto Key = [pk](uint8_t ucAction, bool bPressed) {
            InputEvent e;
            e.action = ucAction;
            e.state = bPressed ? InputEvent::PRESSED : InputEvent::RELEASED;
            e.deviceKind = InputEvent::KIND_KEYBOARD_1;
            pk->OnInputEvent(&e);
        };
        const int f = iFrame + 37 * i; // each kart on its own rhythm
        if (iFrame == 0)
            Key(InputEvent::ACTION_ACCELERATE, true);
        if (f % 170 == 60)
            Key(i % 2 ? InputEvent::ACTION_STEER_PLUS : InputEvent::ACTION_STEER_MINUS, true);
        if (f % 170 == 100)
            Key(i % 2 ? InputEvent::ACTION_STEER_PLUS : InputEvent::ACTION_STEER_MINUS, false);
        if (f % 600 == 400)
            Key(InputEvent::ACTION_BRAKE, true);
        if (f % 600 == 470)
            Key(InputEvent::ACTION_BRAKE, false);
    }
}
