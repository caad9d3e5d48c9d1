#include "game/shell/CurrentDrivers.h"

#include "game/shell/CGameRoot.h"

namespace CurrentDrivers {

namespace {

// One driver of the running set through its getter, or null while no set runs.
template <class T>
T* From(T* (CDriverSet::*pfnGet)() const)
{
    CDriverSet* pkSet = Drivers();
    return pkSet ? (pkSet->*pfnGet)() : nullptr;
}

}  // namespace

CDriverSet* Drivers() { return CGameRoot::GetCurrentDriverSet(); }

CDriver* DriverAt(int iIndex) {
    CDriverSet* pkSet = Drivers();
    return pkSet ? pkSet->Get(iIndex) : nullptr;
}

CRenderDriver* Render() { return From(&CDriverSet::GetRenderDriver); }
IInputControl* Input() { return From(&CDriverSet::GetInput); }
IGameSound* Sound() { return From(&CDriverSet::GetSound); }
IAIDriverLink* AI() { return From(&CDriverSet::GetAI); }
IPilotLink* Pilots() { return From(&CDriverSet::GetPilot); }
IPhysicsLink* Physics() { return From(&CDriverSet::GetPhysics); }
INetworkLink* Network() { return From(&CDriverSet::GetNetwork); }

int NetworkRole() {
    CDriverSet* pkSet = Drivers();
    return pkSet ? pkSet->GetNetworkRole() : 0;
}

}  // namespace CurrentDrivers
