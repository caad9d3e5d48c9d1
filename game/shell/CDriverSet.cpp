// The driver set: creation, Init and destruction orders.
#include "game/shell/CDriverSet.h"

#include "game/shell/CRenderDriver.h"

namespace {
CDriver* g_pkMenuDriver = nullptr;
}  // namespace

CDriver::~CDriver() = default;

CDriverSet::CDriverSet(const Factory& kFactory) : m_bOwning(true) {
    for (int i = 0; i < COUNT; ++i)
        m_apDrivers[size_t(i)] = kFactory ? kFactory(i) : nullptr;
    g_pkMenuDriver = m_apDrivers[MENU];
}

CDriverSet CDriverSet::Borrow(const CDriverSet& kOwner) {
    CDriverSet kCopy;
    kCopy.m_apDrivers = kOwner.m_apDrivers;
    return kCopy;
}

CDriverSet::CDriverSet(CDriverSet&& kOther) noexcept
    : m_apDrivers(kOther.m_apDrivers), m_bOwning(kOther.m_bOwning) {
    kOther.m_apDrivers = {};
    kOther.m_bOwning = false;
}

CDriverSet::~CDriverSet() {
    DestroyAll();
}

bool CDriverSet::InitAll() {
    bool bAll = true;
    for (CDriver* pkDriver : m_apDrivers)
        if (pkDriver && !pkDriver->Init()) bAll = false;
    return bAll;
}

void CDriverSet::DestroyAll() {
    if (!m_bOwning) return;
    if (g_pkMenuDriver == m_apDrivers[MENU]) g_pkMenuDriver = nullptr;
    // In reverse order of creation: a driver may hold those made before it (the physics
    // holds the input for its listener and force feedback), and the renderer's driver,
    // made first, goes last since the others may still hold scene objects.
    for (int i = COUNT - 1; i >= 0; --i) {
        delete m_apDrivers[size_t(i)];
        m_apDrivers[size_t(i)] = nullptr;
    }
}

CDriver* CDriverSet::Get(int iIndex) const {
    return iIndex >= 0 && iIndex < COUNT ? m_apDrivers[size_t(iIndex)] : nullptr;
}

CRenderDriver* CDriverSet::GetRenderDriver() const {
    return dynamic_cast<CRenderDriver*>(m_apDrivers[RENDER]);
}
IInputControl* CDriverSet::GetInput() const {
    return dynamic_cast<IInputControl*>(m_apDrivers[INPUT]);
}
IGameSound* CDriverSet::GetSound() const {
    return dynamic_cast<IGameSound*>(m_apDrivers[SOUND]);
}
IMenuDriverLink* CDriverSet::GetMenu() const {
    return dynamic_cast<IMenuDriverLink*>(m_apDrivers[MENU]);
}
IAIDriverLink* CDriverSet::GetAI() const {
    return dynamic_cast<IAIDriverLink*>(m_apDrivers[AI]);
}
IPilotLink* CDriverSet::GetPilot() const {
    return dynamic_cast<IPilotLink*>(m_apDrivers[PILOT]);
}
IPhysicsLink* CDriverSet::GetPhysics() const {
    return dynamic_cast<IPhysicsLink*>(m_apDrivers[PHYSICS]);
}
INetworkLink* CDriverSet::GetNetwork() const {
    return dynamic_cast<INetworkLink*>(m_apDrivers[NETWORK]);
}
int CDriverSet::GetNetworkRole() const {
    INetworkLink* pkNet = GetNetwork();
    return pkNet ? pkNet->GetRole() : INetworkLink::ROLE_NONE;
}

CDriver* CDriverSet::GetMenuDriver() {
    return g_pkMenuDriver;
}
