// The game flow's race events as the karts of the race scene raise them. The texture cache
// and the physics and sound drivers serve their kart links directly.
#pragma once

#include "game/scene/KartSceneLinks.h"

// A withdrawn kart that faded out has left the race (the game flow's event).
class CFlowKartEvents : public IKartRaceEvents {
public:
    void OnKartLeft(int iSlot) override;
};
