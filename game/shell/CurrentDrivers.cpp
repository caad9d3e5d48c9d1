#include "game/shell/CurrentDrivers.h"

#include "game/shell/CGameRoot.h"

namespace CurrentDrivers {

CDriverSet* Drivers() { return CGameRoot::GetCurrentDriverSet(); }

CDriver* DriverAt(int iIndex) {
    CDriverSet* pkSet = Drivers();
    return pkSet ? pkSet->Get(iIndex) : nullptr;
}

CRenderDriver* Render() {
    CDriverSet* pkSet = Drivers();
    return pkSet ? pkSet->GetRenderDriver() : nullptr;
}

IInputControl* Input() {
    CDriverSet* pkSet = Drivers();
    return pkSet ? pkSet->GetInput() : nullptr;
}

IGameSound* Sound() {
    CDriverSet* pkSet = Drivers();
    return pkSet ? pkSet->GetSound() : nullptr;
}

IAIDriverLink* AI() {
    CDriverSet* pkSet = Drivers();
    return pkSet ? pkSet->GetAI() : nullptr;
}

IPilotLink* Pilots() {
    CDriverSet* pkSet = Drivers();
    return pkSet ? pkSet->GetPilot() : nullptr;
}

IPhysicsLink* Physics() {
    CDriverSet* pkSet = Drivers();
    return pkSet ? pkSet->GetPhysics() : nullptr;
}

INetworkLink* Network() {
    CDriverSet* pkSet = Drivers();
    return pkSet ? pkSet->GetNetwork() : nullptr;
}

int NetworkRole() {
    CDriverSet* pkSet = Drivers();
    return pkSet ? pkSet->GetNetworkRole() : 0;
}

}  // namespace CurrentDrivers
