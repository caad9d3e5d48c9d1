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
            KartInputEvent e;
            e.m_ucAction = ucAction;
            e.m_ucState = bPressed ? KART_EVENT_PRESSED : KART_EVENT_RELEASED;
            pk->OnInputEvent(e);
        };
        const int f = iFrame + 37 * i; // each kart on its own rhythm
        if (iFrame == 0)
            Key(KART_ACTION_ACCELERATE, true);
        if (f % 170 == 60)
            Key(i % 2 ? KART_ACTION_STEER_PLUS : KART_ACTION_STEER_MINUS, true);
        if (f % 170 == 100)
            Key(i % 2 ? KART_ACTION_STEER_PLUS : KART_ACTION_STEER_MINUS, false);
        if (f % 600 == 400)
            Key(KART_ACTION_BRAKE, true);
        if (f % 600 == 470)
            Key(KART_ACTION_BRAKE, false);
    }
}
