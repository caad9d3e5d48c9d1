// The race event router and the kart handles.
#include "game/shell/CDriverLinker.h"

#include "game/shell/CRenderDriver.h"
#include "game/shell/IRaceEvents.h"

#include <algorithm>
#include <cstdio>

namespace {

IRaceEvents* g_pkRaceEvents = nullptr;
CDriverLinker* g_pkLinker = nullptr;

// The kart number of a slot, or -1 without a race game or for a slot outside it.
int KartNumberOf(int iSlot) {
    IRaceRoster* pkRoster = GetRaceRoster();
    if (!pkRoster || iSlot < 0 || iSlot >= pkRoster->GetContestantCount()) return -1;
    int iKart = pkRoster->KartOfSlot(iSlot);
    return iKart >= 0 && iKart < CDriverLinker::MAX_KARTS ? iKart : -1;
}

void EndKartRace(int iSlot, int iStatus) {
    int iKart = KartNumberOf(iSlot);
    if (iKart >= 0 && g_pkRaceEvents) g_pkRaceEvents->OnKartRaceEnd(iKart, iStatus);
}

}  // namespace

IRaceEvents* GetRaceEvents() { return g_pkRaceEvents; }
void SetRaceEvents(IRaceEvents* pkEvents) { g_pkRaceEvents = pkEvents; }

// --- Kart handle.

CDriverLinker::CKartHandle::CKartHandle(CDriverLinker* pkLinker, int iSlot)
    : CNamedObject(nullptr), m_pkLinker(pkLinker), m_iSlot(iSlot) {
    char acName[48];
    std::snprintf(acName, sizeof acName, "CDriverLinker::CKartHandle #%d", iSlot);
    m_kName = acName;
    m_pcName = m_kName.c_str();
    IPhysicsLink* pkPhysics = pkLinker->m_kDrivers.GetPhysics();
    m_pkController = pkPhysics ? pkPhysics->GetKartControl(iSlot) : nullptr;
    IPilotLink* pkPilot = pkLinker->m_kDrivers.GetPilot();
    m_pkPilot = pkPilot ? pkPilot->GetPilotActionListener() : nullptr;
}

void CDriverLinker::CKartHandle::SetControls(const CReplayFrame& kFrame) {
    if (m_pkController && m_iState != STATE_WITHDRAWN) m_pkController->SetControls(kFrame);
}

void CDriverLinker::CKartHandle::Notify(const CReplayFrame& kFrame, bool bHold) {
    if (m_pkController) m_pkController->Notify(kFrame, bHold);
}

void CDriverLinker::CKartHandle::SetState(int iState) {
    m_iState = iState;
    if (m_pkController) m_pkController->SetState(iState);
    // A kart that left the race no longer has a physics object to talk to.
    if (iState == STATE_LEFT) m_pkController = nullptr;
}

void CDriverLinker::CKartHandle::OnInputEvent(const InputEvent* pkEvent) {
    if (!m_pkController || !pkEvent) return;
    m_pkController->OnInputEvent(pkEvent);
    // Any input of the local player counts as activity.
    if (m_iSlot == 0 && g_pkRaceEvents && m_pkLinker->m_bLocalActivity) g_pkRaceEvents->ClearFlags();
    if (pkEvent->action == ACTION_PILOT && pkEvent->state == InputEvent::PRESSED)
        m_pkLinker->OnPilotAction(m_iSlot);
    if (pkEvent->action == ACTION_CARBURETTOR)
        m_pkLinker->OnCarburettorBlock(0, pkEvent->state == InputEvent::PRESSED);
}

// --- Linker.

CDriverLinker::CDriverLinker(const CDriverSet& kDrivers)
    : m_kDrivers(CDriverSet::Borrow(kDrivers)), m_iRole(kDrivers.GetNetworkRole()) {
    for (int i : {CDriverSet::RENDER, CDriverSet::MENU, CDriverSet::INPUT, CDriverSet::AI,
                  CDriverSet::SOUND, CDriverSet::PILOT, CDriverSet::PHYSICS, CDriverSet::NETWORK})
        if (CDriver* pkDriver = Driver(i)) pkDriver->SetLinker(this);
    g_pkLinker = this;
}

CDriverLinker* CDriverLinker::GetCurrent() { return g_pkLinker; }

CDriverLinker::~CDriverLinker() {
    if (g_pkLinker == this) g_pkLinker = nullptr;
    for (auto& pkHandle : m_apHandles) pkHandle.reset();
}

void CDriverLinker::CreateKartHandles(int iCount) {
    for (auto& pkHandle : m_apHandles) pkHandle.reset();
    // The count comes from game data and the network: never more handles than slots.
    iCount = std::clamp(iCount, 0, MAX_KARTS);
    for (int i = 0; i < iCount; ++i) m_apHandles[size_t(i)] = std::make_unique<CKartHandle>(this, i);
}

CDriverLinker::CKartHandle* CDriverLinker::GetKartHandle(int iSlot) const {
    return IsSlot(iSlot) ? m_apHandles[size_t(iSlot)].get() : nullptr;
}

void CDriverLinker::OnKartCollision(int iSlot, const KartCollisionRecord& kRecord) {
    if (!IsSlot(iSlot)) return;
    for (int i : {CDriverSet::RENDER, CDriverSet::SOUND, CDriverSet::PILOT, CDriverSet::AI, CDriverSet::INPUT})
        if (CDriver* pkDriver = Driver(i)) pkDriver->OnKartCollision(iSlot, kRecord);
    if (IReplayLink* pkReplay = GetReplayLink()) pkReplay->OnKartCollision(iSlot, kRecord);
}

void CDriverLinker::OnKartSkid(int iSlot, const KartWheelContactRecord& kRecord) {
    if (!IsSlot(iSlot)) return;
    for (int i : {CDriverSet::RENDER, CDriverSet::AI, CDriverSet::SOUND, CDriverSet::INPUT})
        if (CDriver* pkDriver = Driver(i)) pkDriver->OnKartSkid(iSlot, kRecord);
    if (IReplayLink* pkReplay = GetReplayLink()) pkReplay->OnKartSkid(iSlot, kRecord);
}

void CDriverLinker::OnKartBumper(int iSlot, const KartWheelContactRecord& kRecord) {
    if (!IsSlot(iSlot)) return;
    for (int i : {CDriverSet::RENDER, CDriverSet::SOUND, CDriverSet::PILOT, CDriverSet::INPUT})
        if (CDriver* pkDriver = Driver(i)) pkDriver->OnKartBumper(iSlot, kRecord);
    if (IReplayLink* pkReplay = GetReplayLink()) pkReplay->OnKartBumper(iSlot, kRecord);
}

void CDriverLinker::DeliverResults(const CNetRaceResults* pkResults, bool bFromNetwork) {
    if (ILapTable* pkTable = GetLapTable()) pkTable->SetRaceState(ILapTable::RACE_OVER);
    for (int i : {CDriverSet::RENDER, CDriverSet::SOUND, CDriverSet::PILOT})
        if (CDriver* pkDriver = Driver(i)) pkDriver->OnRaceResults(pkResults);
    if (IsNetworked()) {
        if (INetworkLink* pkNet = m_kDrivers.GetNetwork()) {
            if (bFromNetwork)
                pkNet->EnterRaceOver(pkResults);
            else
                pkNet->OnRaceResults(pkResults);
        }
    }
    if (g_pkRaceEvents) g_pkRaceEvents->OnRaceResults(pkResults);
}

void CDriverLinker::OnRaceResultsEvent(const CNetRaceResults* pkResults) {
    // A host's own results reach its game flow through the network, like a client's.
    if (m_iRole == INetworkLink::ROLE_HOST) {
        if (INetworkLink* pkNet = m_kDrivers.GetNetwork()) pkNet->OnRaceResults(pkResults);
        return;
    }
    DeliverResults(pkResults, false);
}

void CDriverLinker::OnNetRaceResults(const CNetRaceResults* pkResults) {
    DeliverResults(pkResults, true);
}

void CDriverLinker::OnKartStatus(int iSlot, int iCode) {
    if (!IsSlot(iSlot)) return;
    ILapTable* pkTable = GetLapTable();
    if (!pkTable || pkTable->GetRaceState() != ILapTable::RACE_RUNNING) return;
    for (int i : {CDriverSet::RENDER, CDriverSet::SOUND, CDriverSet::PILOT})
        if (CDriver* pkDriver = Driver(i)) pkDriver->OnKartStatus(iSlot, iCode);
    INetworkLink* pkNet = IsNetworked() ? m_kDrivers.GetNetwork() : nullptr;
    if (iCode == 2) {
        EndKartRace(iSlot, 3);
        if (pkNet && m_iRole == INetworkLink::ROLE_HOST) pkNet->OnKartStatus(iSlot, 2);
    }
    if (IsNetworked()) {
        if (pkNet && iSlot == 0) {
            if (iCode == 3) pkNet->OnKartStatus(0, 3);
            if (iCode == 4) pkNet->SendLocalRaceEnd();
        }
    } else if (iCode == 4) {
        EndKartRace(iSlot, 2);
    }
}

void CDriverLinker::OnKartLap(int iSlot, int iLap, float fLapTime, bool bCounted) {
    IRaceRoster* pkRoster = GetRaceRoster();
    // Slots outside the race game's contestants are dropped.
    if (!pkRoster || iSlot < 0 || iSlot >= std::min(pkRoster->GetContestantCount(), MAX_KARTS)) return;
    pkRoster->SetContestantLapCount(iSlot, iLap);
    if (!bCounted) return;
    int iKart = KartNumberOf(iSlot);
    if (ILapTable* pkTable = GetLapTable(); pkTable && iKart >= 0)
        pkTable->RecordLapTime(iKart, fLapTime, iLap - 1);
    if (g_pkRaceEvents) g_pkRaceEvents->OnKartLap(iSlot, iLap, fLapTime);
    for (int i : {CDriverSet::RENDER, CDriverSet::SOUND})
        if (CDriver* pkDriver = Driver(i)) pkDriver->OnKartLap(iSlot, iLap, fLapTime, bCounted);
}

void CDriverLinker::OnCarburettorBlock(int iSlot, bool bPressed) {
    if (!IsSlot(iSlot)) return;
    // Only the smallest karts have a carburettor to hold.
    IRaceRoster* pkRoster = GetRaceRoster();
    if (!pkRoster || pkRoster->GetCircuitKartCategory() != 0) return;
    if (IsNetworked())
        if (INetworkLink* pkNet = m_kDrivers.GetNetwork()) pkNet->OnPilotEvent(iSlot, bPressed);
    if (IPilotLink* pkPilot = m_kDrivers.GetPilot())
        if (IPilotActionListener* pkListener = pkPilot->GetPilotActionListener())
            pkListener->OnCarburettorBlock(iSlot, bPressed);
}

void CDriverLinker::OnPilotAction(int iSlot) {
    if (!IsSlot(iSlot)) return;
    if (IsNetworked())
        if (INetworkLink* pkNet = m_kDrivers.GetNetwork()) pkNet->OnPilotSignal(iSlot);
    if (IPilotLink* pkPilot = m_kDrivers.GetPilot())
        if (IPilotActionListener* pkListener = pkPilot->GetPilotActionListener())
            pkListener->OnPilotAction(iSlot);
}

void CDriverLinker::OnNotice(bool bOn) {
    if (CDriver* pkRender = Driver(CDriverSet::RENDER)) pkRender->OnNotice(bOn);
}

void CDriverLinker::OnKartWheelEffect(int iSlot, float fIntensity) {
    if (!IsSlot(iSlot)) return;
    if (CRenderDriver* pkRender = m_kDrivers.GetRenderDriver()) pkRender->SetKartWheelEffect(iSlot, fIntensity);
    if (IReplayLink* pkReplay = GetReplayLink()) pkReplay->SetKartValue(iSlot, fIntensity);
}

void CDriverLinker::OnNetKartEnd(int iKartNumber) {
    if (iKartNumber < 0 || iKartNumber >= MAX_KARTS) return;
    if (g_pkRaceEvents) g_pkRaceEvents->OnKartRaceEnd(iKartNumber, 2);
}

void CDriverLinker::SetKartAspiration(int iSlot, float fDistance, bool bActive) {
    if (!IsSlot(iSlot)) return;
    ILapTable* pkTable = GetLapTable();
    if (pkTable && pkTable->GetSlipstream(iSlot) != bActive) {
        if (IsNetworked())
            if (INetworkLink* pkNet = m_kDrivers.GetNetwork()) pkNet->OnKartAspiration(iSlot, bActive);
        if (IPilotLink* pkPilot = m_kDrivers.GetPilot()) pkPilot->SetAspiration(iSlot, bActive);
        pkTable->SetSlipstream(iSlot, bActive);
    }
    if (IPhysicsLink* pkPhysics = m_kDrivers.GetPhysics()) pkPhysics->ApplyAspiration(iSlot, fDistance, bActive);
}
