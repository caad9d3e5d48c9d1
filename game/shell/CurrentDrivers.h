// The drivers of the running game root's driver set, for the game flow and the race mode.
// Each lookup gives null (the role 0) while no set runs.
#pragma once

#include "game/shell/CDriverSet.h"

namespace CurrentDrivers {

CDriverSet* Drivers();
CDriver* DriverAt(int iIndex);
CRenderDriver* Render();
IInputControl* Input();
IGameSound* Sound();
IAIDriverLink* AI();
IPilotLink* Pilots();
IPhysicsLink* Physics();
INetworkLink* Network();
int NetworkRole();

}  // namespace CurrentDrivers
