// CNetClient: the join handshake, the phases and what the client does with each message.
#include "game/net/CNetClient.h"

#include "game/career/CGame.h"
#include "game/net/CNetworkDriver.h"
#include "game/net/INetGameLink.h"
#include "game/net/NetEndpoint.h"
#include "game/net/NetGameMessages.h"
#include "game/net/NetSession.h"
#include "game/net/NetSystemMessages.h"
#include "game/shell/LobbyListener.h"
#include "platform/win32/windows.h"

#include <cstdio>

namespace {

constexpr double kKartStateInterval = 1.0 / 30.0;
// Timers add up frame times that are not exact in binary: a schedule counts as reached this
// close to its mark.
constexpr double kTimerSlack = 1e-6;

bool Reached(double dTime, double dMark)
{
    return dTime >= dMark - kTimerSlack;
}

} // namespace

CNetClient::CNetClient(CNetworkDriver* pDriver) : CNetConnectionHandler(pDriver->GetSession(), pDriver)
{
    Register({kNetMsgConnectAck});
}

CNetClient::~CNetClient() = default;

void CNetClient::ConnectToOwnServer(int iPort)
{
    char acAddress[32];
    std::snprintf(acAddress, sizeof(acAddress), "127.0.0.1:%i", iPort);
    Connect(acAddress);
    m_ucOwnServer = 1;
}

void CNetClient::Dropped()
{
    m_pDriver->CountDropped();
}

void CNetClient::Fail(bool bClose)
{
    if (bClose && m_pConnection)
        m_pConnection->Close();
    m_iPhase = PHASE_FAILED;
    if (ILobbyListener* pkListener = m_pDriver->GetLobbyListener())
        pkListener->OnConnectionFailed();
}

bool CNetClient::OnMessage(NetMessage* pMessage)
{
    if (!IsOwn(pMessage))
        return false;
    m_fSilence = 0.0f;
    ILobbyListener* pkListener = m_pDriver->GetLobbyListener();
    INetGameLink* pkLink = m_pDriver->GetLink();
    switch (pMessage->GetType()) {
    case kNetMsgConnectAck:
        if (m_iPhase != PHASE_CONNECTING) {
            Dropped();
            break;
        }
        m_ucConnected = 1;
        Register({kNetMsgJoinGoAhead});
        m_iPhase = PHASE_JOINING;
        m_dPhaseTimer = 1.0; // the first join request leaves at the next receive step
        m_iJoinRequests = 0;
        break;
    case kNetMsgJoinGoAhead: {
        if (m_iPhase != PHASE_JOINING) {
            Dropped();
            break;
        }
        const CPilotProfile& kLocal = m_pDriver->GetLocalProfile();
        NetMsgHello kHello;
        kHello.m_kToken = GetNetIdentificationToken();
        kHello.m_kName = kLocal.Name.substr(0, kNetNameLength);
        CleanNetText(kHello.m_kName);
        kHello.m_ucColour = static_cast<std::uint8_t>(ClampColour(kLocal.TypeSkin));
        kHello.m_ucKartNumber = static_cast<std::uint8_t>(ClampRacingNumber(kLocal.KartNumber));
        m_pConnection->Send(&kHello);
        Register({kNetMsgJoinRefused, kNetMsgJoinAccepted, kNetMsgGameSettings});
        Unregister({kNetMsgJoinGoAhead});
        m_iPhase = PHASE_HELLO_SENT;
        break;
    }
    case kNetMsgJoinRefused:
        if (m_iPhase != PHASE_HELLO_SENT) {
            Dropped();
            break;
        }
        Fail(true);
        break;
    case kNetMsgGameSettings: {
        const auto* pSettings = static_cast<NetMsgGameSettings*>(pMessage);
        // Settings come once, before the acceptance; the host's own client has them already.
        if (m_iPhase != PHASE_HELLO_SENT || !pSettings->IsValid()) {
            Dropped();
            break;
        }
        if (!m_ucOwnServer && pkListener)
            pkListener->OnGameSettings(pSettings->m_kSettings);
        break;
    }
    case kNetMsgJoinAccepted:
        OnJoinAccepted(pMessage);
        break;
    case kNetMsgPlayerLeft: {
        const auto* pLeft = static_cast<NetMsgPlayerLeft*>(pMessage);
        if (!pLeft->IsValid()) {
            Dropped();
            break;
        }
        if (pkListener)
            pkListener->OnPlayerLeft(pLeft->m_ucSlot);
        break;
    }
    case kNetMsgChat: {
        const auto* pChat = static_cast<NetMsgChat*>(pMessage);
        if (!pChat->IsValid()) {
            Dropped();
            break;
        }
        if (pkListener)
            pkListener->OnChat(pChat->m_ucSlot, pChat->m_kText);
        break;
    }
    case kNetMsgProfileUpdate: {
        const auto* pUpdate = static_cast<NetMsgProfileUpdate*>(pMessage);
        if (m_iPhase != PHASE_LOBBY || !pUpdate->IsValid()) {
            Dropped();
            break;
        }
        if (pkListener)
            pkListener->OnProfileUpdate(pUpdate->GetProfile());
        break;
    }
    case kNetMsgPlayerList: {
        const auto* pList = static_cast<NetMsgPlayerList*>(pMessage);
        if (m_iPhase != PHASE_LOBBY || !pList->IsValid()) {
            Dropped();
            break;
        }
        if (pkListener)
            pkListener->OnRaceSetup(pList->m_kList);
        break;
    }
    case kNetMsgRaceResults: {
        const auto* pResults = static_cast<NetMsgRaceResults*>(pMessage);
        if (m_iPhase < PHASE_SETUP || m_iPhase > PHASE_RACE || !pResults->IsValid()) {
            Dropped();
            break;
        }
        if (pkLink)
            pkLink->OnRaceResults(pResults->m_kResults);
        break;
    }
    case kNetMsgRaceClock: {
        const auto* pClock = static_cast<NetMsgRaceClock*>(pMessage);
        if (m_iPhase < PHASE_LOADING || m_iPhase == PHASE_FAILED || !pClock->IsValid()) {
            Dropped();
            break;
        }
        if (pkListener)
            pkListener->OnRaceClock(pClock->m_kClock.m_fClock);
        break;
    }
    case kNetMsgAllKartStates: {
        const auto* pStates = static_cast<NetMsgAllKartStates*>(pMessage);
        if ((m_iPhase != PHASE_COUNTDOWN && m_iPhase != PHASE_RACE) || !pStates->IsValid()) {
            Dropped();
            break;
        }
        ++m_iKartStatesTaken;
        ApplyKartStates(*pStates);
        break;
    }
    case kNetMsgPilotEvent: {
        const auto* pEvents = static_cast<NetMsgPilotEvent*>(pMessage);
        if (m_iPhase < PHASE_COUNTDOWN || !pEvents->IsValid()) {
            Dropped();
            break;
        }
        ApplyPilotEvents(*pEvents);
        break;
    }
    case kNetMsgKartStatus: {
        const auto* pStatus = static_cast<NetMsgKartStatus*>(pMessage);
        if (m_iPhase != PHASE_RACE || !pStatus->IsValid()) {
            Dropped();
            break;
        }
        ApplyKartStatus(*pStatus);
        break;
    }
    case kNetMsgLapEvent: {
        const auto* pLap = static_cast<NetMsgLapEvent*>(pMessage);
        if (m_iPhase != PHASE_RACE || !pLap->IsValid()) {
            Dropped();
            break;
        }
        ApplyLapEvent(*pLap);
        break;
    }
    case kNetMsgBackToLobby:
        if (m_iPhase != PHASE_RESULTS) {
            Dropped();
            break;
        }
        Unregister({kNetMsgBackToLobby});
        Register({kNetMsgProfileUpdate, kNetMsgPlayerList});
        m_iPhase = PHASE_LOBBY;
        if (pkListener)
            pkListener->OnBackToLobby();
        break;
    case kNetMsgDisconnect:
        ForgetConnection();
        m_iPhase = PHASE_FAILED;
        if (pkListener)
            pkListener->OnConnectionLost();
        break;
    default:
        return false;
    }
    return true;
}

void CNetClient::OnJoinAccepted(NetMessage* pMessage)
{
    const auto* pAccepted = static_cast<NetMsgJoinAccepted*>(pMessage);
    if (!pAccepted->IsValid()) {
        Dropped();
        return;
    }
    if (m_iPhase == PHASE_HELLO_SENT) {
        // The server announces the joiner to itself first: this one names us.
        Unregister({kNetMsgJoinRefused});
        Register({kNetMsgPlayerLeft, kNetMsgChat});
        m_ucJoined = 1;
        m_iPhase = PHASE_ACCEPTED;
        m_iOwnSlot = pAccepted->m_kEntry.m_kProfile.PlayerId;
        m_pDriver->SetLocalPlayerId(m_iOwnSlot);
    } else if (m_iPhase != PHASE_ACCEPTED && m_iPhase != PHASE_LOBBY) {
        // Players join in the lobby only.
        Dropped();
        return;
    }
    if (ILobbyListener* pkListener = m_pDriver->GetLobbyListener())
        pkListener->OnPlayerJoined(pAccepted->m_kEntry);
}

int CNetClient::RaceSlotOf(int iKartNumber) const
{
    INetGameLink* pkLink = m_pDriver->GetLink();
    auto* pkRace = dynamic_cast<CRaceGame*>(pkLink ? pkLink->GetGame() : nullptr);
    if (!pkRace)
        return -1;
    const int iSlot = pkRace->SlotOfKart(iKartNumber);
    return iSlot >= 0 && iSlot < pkRace->GetContestantCount() ? iSlot : -1;
}

float CNetClient::RaceClock() const
{
    INetGameLink* pkLink = m_pDriver->GetLink();
    auto* pkRace = dynamic_cast<CRaceGame*>(pkLink ? pkLink->GetGame() : nullptr);
    return pkRace ? pkRace->m_fRaceClock : 0.0f;
}

void CNetClient::ApplyKartStates(const NetMsgAllKartStates& kStates)
{
    INetGameLink* pkLink = m_pDriver->GetLink();
    if (!pkLink || !dynamic_cast<CRaceGame*>(pkLink->GetGame()))
        return; // between races the states have no karts to move
    int iEntry = 0;
    for (int iKart = 0; iKart < MAX_KARTS; ++iKart) {
        if (!(kStates.m_ucMask & (1u << iKart)))
            continue;
        const CReplayFrame& kFrame = kStates.m_akFrames[iEntry++];
        const int iSlot = RaceSlotOf(iKart);
        if (iSlot >= 0 && iKart != m_iOwnSlot)
            pkLink->SetKartControls(iSlot, kFrame);
    }
}

void CNetClient::ApplyPilotEvents(const NetMsgPilotEvent& kEvents)
{
    INetGameLink* pkLink = m_pDriver->GetLink();
    const int iSlot = RaceSlotOf(kEvents.m_ucSlot);
    if (!pkLink || iSlot < 0) {
        Dropped();
        return;
    }
    if (kEvents.m_bEventA)
        pkLink->OnPilotEvent(iSlot, kEvents.m_ucValueA);
    if (kEvents.m_bEventB)
        pkLink->OnPilotSignal(iSlot);
    if (kEvents.m_bEventC)
        pkLink->SetAspiration(iSlot, kEvents.m_ucValueC != 0);
}

void CNetClient::ApplyKartStatus(const NetMsgKartStatus& kStatus)
{
    INetGameLink* pkLink = m_pDriver->GetLink();
    const int iSlot = RaceSlotOf(kStatus.m_ucSlot);
    if (!pkLink || iSlot < 0 || kStatus.m_ucStatus > 2) {
        Dropped();
        return;
    }
    switch (kStatus.m_ucStatus) {
    case 0: pkLink->OnKartStatus(iSlot, 3); break;
    case 1: pkLink->OnKartStatus(iSlot, 2); break;
    default: pkLink->OnNetKartEnd(kStatus.m_ucSlot); break; // the kart number itself
    }
}

void CNetClient::ApplyLapEvent(const NetMsgLapEvent& kLap)
{
    INetGameLink* pkLink = m_pDriver->GetLink();
    const int iSlot = RaceSlotOf(kLap.m_ucSlot);
    if (!pkLink || iSlot < 0) {
        Dropped();
        return;
    }
    pkLink->OnKartLap(iSlot, kLap.m_cLap, kLap.m_fLapTime, kLap.m_bCounted);
}

void CNetClient::Update(float fElapsed)
{
    NetSession* pSession = m_pDriver->GetSession();
    const int iLevel = pSession ? pSession->GetErrorLevel() : 0;
    if (iLevel != 0) {
        // The closed notice that follows a failure tells the listener.
        m_iPhase = PHASE_FAILED;
        if (iLevel >= kNetErrorAddress && iLevel <= kNetErrorTcp)
            pSession->ClearErrorLevel();
        return;
    }
    if (m_iPhase == PHASE_FAILED)
        return;
    m_dPhaseTimer += fElapsed;
    if ((m_iPhase == PHASE_COUNTDOWN || m_iPhase == PHASE_RACE) && !m_ucOwnServer) {
        // The host sends the race clock several times a second until the race is over. A
        // host silent past the race silence limit has stopped answering: its connection is
        // closed, and the closed notice takes this machine out of the game as a lost host
        // does. (The host's own client hears from nobody when the others are done.)
        m_fSilence += fElapsed;
        if (m_fSilence >= m_pDriver->GetRaceSilenceLimit() && m_pConnection &&
            m_pConnection->GetState() == kNetConnConnected) {
            char acLine[120];
            std::snprintf(acLine, sizeof acLine, "Network: the host sent nothing for %.1f s while the race ran: left\n",
                          static_cast<double>(m_fSilence));
            OutputDebugStringA(acLine);
            m_pConnection->Close();
        }
    }
    if (m_iPhase == PHASE_CONNECTING) {
        if (Reached(m_dPhaseTimer, m_pDriver->GetConnectLimit()))
            Fail(false);
    } else if (m_iPhase == PHASE_JOINING) {
        if (!Reached(m_dPhaseTimer, m_pDriver->GetJoinRequestInterval()))
            return;
        if (m_iJoinRequests >= static_cast<int>(m_pDriver->GetJoinRequestTries())) {
            Fail(true);
            return;
        }
        NetMsgJoinRequest kRequest;
        if (m_pConnection)
            m_pConnection->Send(&kRequest);
        m_dPhaseTimer = 0.0;
        ++m_iJoinRequests;
    }
}

void CNetClient::SendTick(float /*fElapsed*/)
{
    if (m_iPhase < PHASE_LOADING || m_iPhase > PHASE_RACE || !m_pConnection)
        return;
    INetGameLink* pkLink = m_pDriver->GetLink();
    auto* pkRace = dynamic_cast<CRaceGame*>(pkLink ? pkLink->GetGame() : nullptr);
    CRaceContestant* pkContestant = pkRace ? pkRace->GetContestantByKart(m_iOwnSlot) : nullptr;
    if (!pkContestant)
        return;
    // A kart that has ended its race sends nothing more.
    if (const KartRecord* pkRecord = pkContestant->GetKartRecord(); pkRecord && pkRecord->Activity != ACTIVITY_RACING)
        return;
    const double dGap = m_dPhaseTimer - m_dLastKartState;
    if (!Reached(dGap, kKartStateInterval))
        return;
    // Two intervals behind: the schedule restarts now instead of catching up in a burst.
    m_dLastKartState = Reached(dGap, 2.0 * kKartStateInterval) ? m_dPhaseTimer : m_dLastKartState + kKartStateInterval;

    NetMsgKartState kState;
    kState.SetFrame(pkContestant->m_kFrame, pkLink->GetTopSpeedScale());
    m_pConnection->Send(&kState);

    if (m_bEventA || m_bEventB || m_bEventC) {
        NetMsgPilotEventToServer kEvents;
        kEvents.m_ucSlot = static_cast<std::uint8_t>(m_iOwnSlot);
        kEvents.m_bEventA = m_bEventA;
        kEvents.m_ucValueA = m_ucValueA;
        kEvents.m_bEventB = m_bEventB;
        kEvents.m_bEventC = m_bEventC;
        kEvents.m_ucValueC = m_ucValueC;
        m_pConnection->Send(&kEvents);
        m_bEventA = m_bEventB = m_bEventC = false;
        m_ucValueA = m_ucValueC = 0;
    }
}

void CNetClient::SendChat(const std::string& kText)
{
    if (!m_pConnection || !IsNetSlot(m_iOwnSlot))
        return;
    NetMsgChatToServer kChat;
    kChat.m_ucSlot = static_cast<std::uint8_t>(m_iOwnSlot);
    kChat.m_kText = kText.substr(0, kNetChatLength);
    CleanNetText(kChat.m_kText);
    m_pConnection->Send(&kChat);
}

void CNetClient::SendProfile(const CPilotProfile& kProfile)
{
    if (!m_pConnection)
        return;
    NetMsgProfileChange kChange;
    kChange.SetProfile(kProfile);
    m_pConnection->Send(&kChange);
}

void CNetClient::QueuePilotEventA(int iValue)
{
    m_bEventA = true;
    m_ucValueA = static_cast<std::uint8_t>(iValue);
}

void CNetClient::QueuePilotEventB()
{
    m_bEventB = true;
}

void CNetClient::QueuePilotEventC(int iValue)
{
    m_bEventC = true;
    m_ucValueC = static_cast<std::uint8_t>(iValue);
}

void CNetClient::SendStatus(int iKartNumber, int iStatus)
{
    if (!m_pConnection || !IsNetSlot(iKartNumber))
        return;
    NetMsgKartStatusToServer kStatus;
    kStatus.m_ucSlot = static_cast<std::uint8_t>(iKartNumber);
    kStatus.m_fClock = RaceClock();
    kStatus.m_ucStatus = static_cast<std::uint8_t>(iStatus);
    m_pConnection->Send(&kStatus);
}

void CNetClient::SendKartStatus(int iSlot)
{
    INetGameLink* pkLink = m_pDriver->GetLink();
    CGame* pkGame = pkLink ? pkLink->GetGame() : nullptr;
    SendStatus(pkGame ? pkGame->KartOfSlot(iSlot) : -1, 0);
}

void CNetClient::SendDisqualified()
{
    SendStatus(m_iOwnSlot, 2);
}

void CNetClient::EnterLobby()
{
    if (m_iPhase == PHASE_FAILED)
        return;
    m_iPhase = PHASE_LOBBY;
    Register({kNetMsgProfileUpdate, kNetMsgPlayerList});
}

void CNetClient::EnterSetup()
{
    if (m_iPhase == PHASE_FAILED)
        return;
    m_iPhase = PHASE_SETUP;
    Unregister({kNetMsgPlayerList, kNetMsgProfileUpdate});
    Register({kNetMsgRaceResults});
}

void CNetClient::EnterLoading()
{
    if (m_iPhase == PHASE_FAILED)
        return;
    m_iPhase = PHASE_LOADING;
    Register({kNetMsgRaceClock});
    m_dLastKartState = m_dPhaseTimer;
}

void CNetClient::EnterCountdown()
{
    if (m_iPhase == PHASE_FAILED)
        return;
    m_iPhase = PHASE_COUNTDOWN;
    m_fSilence = 0.0f;
    Register({kNetMsgPilotEvent, kNetMsgAllKartStates});
}

void CNetClient::EnterRace()
{
    if (m_iPhase == PHASE_FAILED)
        return;
    m_iPhase = PHASE_RACE;
    Register({kNetMsgKartStatus, kNetMsgLapEvent});
}

void CNetClient::EnterResults()
{
    if (m_iPhase == PHASE_FAILED)
        return;
    m_iPhase = PHASE_RESULTS;
    Unregister({kNetMsgAllKartStates, kNetMsgRaceResults, kNetMsgKartStatus, kNetMsgLapEvent});
    Register({kNetMsgBackToLobby});
}

void CNetClient::BackToLobby()
{
    if (m_iPhase == PHASE_FAILED)
        return;
    m_iPhase = PHASE_LOBBY;
    Unregister({kNetMsgBackToLobby});
    Register({kNetMsgProfileUpdate, kNetMsgPlayerList});
}
