// CNetGameLink: the network's calls into the running program.
#include "game/net/CNetGameLink.h"

#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CurrentGame.h"
#include "game/career/CPlayerProfile.h"
#include "game/race/CPhysicsDriver.h"
#include "game/shell/CDriverLinker.h"
#include "game/shell/CGameRoot.h"
#include "game/shell/IGameContext.h"
#include "game/shell/IRaceEvents.h"
#include "game/shell/LobbyListener.h"

namespace {

// Pilot animation is reached without the router: the router would send the event back out.
IPilotLink* Pilot()
{
    CDriverLinker* pkLinker = CDriverLinker::GetCurrent();
    return pkLinker ? pkLinker->GetDrivers().GetPilot() : nullptr;
}

} // namespace

CGame* CNetGameLink::GetGame()
{
    return GetCurrentGame();
}

float CNetGameLink::GetTopSpeedScale()
{
    CDriverSet* pkDrivers = CGameRoot::GetCurrentDriverSet();
    auto* pkPhysics = pkDrivers ? dynamic_cast<CPhysicsDriver*>(pkDrivers->Get(CDriverSet::PHYSICS)) : nullptr;
    const float fScale = pkPhysics ? pkPhysics->GetRpmScale() : 0.0f;
    return fScale > 0.0f ? fScale : 1.0f;
}

CPlayerProfile& CNetGameLink::GetPlayerProfile()
{
    return GetCurrentProfile();
}

void CNetGameLink::TakeProfileFromLocalPlayer()
{
    GetCurrentProfile().TakeFromLocalPlayer();
}

ILobbyListener* CNetGameLink::GetApplicationLobbyListener()
{
    IGameContext* pkContext = GetGameContext();
    return pkContext ? static_cast<ILobbyListener*>(pkContext->GetLobbyListener()) : nullptr;
}

void CNetGameLink::SetKartControls(int iSlot, const CReplayFrame& kFrame)
{
    CDriverLinker* pkLinker = CDriverLinker::GetCurrent();
    if (CDriverLinker::CKartHandle* pkHandle = pkLinker ? pkLinker->GetKartHandle(iSlot) : nullptr)
        pkHandle->SetControls(kFrame);
}

void CNetGameLink::OnKartStatus(int iSlot, int iCode)
{
    if (CDriverLinker* pkLinker = CDriverLinker::GetCurrent())
        pkLinker->OnKartStatus(iSlot, iCode);
}

void CNetGameLink::OnNetKartEnd(int iKartNumber)
{
    if (CDriverLinker* pkLinker = CDriverLinker::GetCurrent())
        pkLinker->OnNetKartEnd(iKartNumber);
}

void CNetGameLink::OnKartLap(int iSlot, int iLap, float fLapTime, bool bCounted)
{
    if (CDriverLinker* pkLinker = CDriverLinker::GetCurrent())
        pkLinker->OnKartLap(iSlot, iLap, fLapTime, bCounted);
}

void CNetGameLink::OnRaceResults(const CNetRaceResults& kResults)
{
    if (CDriverLinker* pkLinker = CDriverLinker::GetCurrent())
        pkLinker->OnNetRaceResults(&kResults);
}

void CNetGameLink::OnPilotEvent(int iSlot, int iValue)
{
    if (IPilotLink* pkPilot = Pilot())
        if (IPilotActionListener* pkListener = pkPilot->GetPilotActionListener())
            pkListener->OnCarburettorBlock(iSlot, iValue != 0);
}

void CNetGameLink::OnPilotSignal(int iSlot)
{
    if (IPilotLink* pkPilot = Pilot())
        if (IPilotActionListener* pkListener = pkPilot->GetPilotActionListener())
            pkListener->OnPilotAction(iSlot);
}

void CNetGameLink::SetAspiration(int iSlot, bool bActive)
{
    if (IPilotLink* pkPilot = Pilot())
        pkPilot->SetAspiration(iSlot, bActive);
}

int CNetGameLink::GetRaceState()
{
    ILapTable* pkTable = GetLapTable();
    return pkTable ? pkTable->GetRaceState() : ILapTable::RACE_WAITING;
}

void CNetGameLink::OnStartSignal()
{
    if (IRaceEvents* pkEvents = GetRaceEvents())
        pkEvents->OnStartSignal();
}

void CNetGameLink::OnCountdown(float fRaceClock)
{
    if (IRaceEvents* pkEvents = GetRaceEvents())
        pkEvents->OnCountdown(fRaceClock);
}

void CNetGameLink::OnKartRaceEnd(int iKartNumber, int iEndStatus)
{
    if (IRaceEvents* pkEvents = GetRaceEvents())
        pkEvents->OnKartRaceEnd(iKartNumber, iEndStatus);
}

void CNetGameLink::RequestMenu()
{
    if (CGameRoot* pkRoot = CGameRoot::GetCurrent())
        pkRoot->RequestMenu();
}

void CNetGameLink::SetStartOrder()
{
    if (CGameType* pkType = GetCurrentGameType())
        pkType->SetStartOrder();
}

void CNetGameLink::StartRace()
{
    if (CGameType* pkType = GetCurrentGameType())
        pkType->StartRun(RUN_RACE, false);
}
