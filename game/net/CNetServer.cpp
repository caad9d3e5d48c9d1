// CNetServer: admission, kart numbers, relays, the kart-state fan-out and the race clock.
#include "game/net/CNetServer.h"

#include "game/career/CGame.h"
#include "game/career/CNetRaceResults.h"
#include "game/net/CNetServerConnection.h"
#include "game/net/CNetworkDriver.h"
#include "game/net/INetGameLink.h"
#include "game/net/NetConnection.h"
#include "game/net/NetGameMessages.h"
#include "game/net/NetSession.h"
#include "game/net/NetSystemMessages.h"
#include "game/shell/LobbyListener.h"
#include "platform/win32/windows.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kTimerSlack = 1e-6;

bool Reached(double dTime, double dMark)
{
    return dTime >= dMark - kTimerSlack;
}

// The host's senders: nothing before the interval; two intervals behind, the schedule
// moves to now plus one interval; otherwise it advances by one.
bool Due(double dNow, double& dStamp, double dInterval)
{
    const double dGap = dNow - dStamp;
    if (!Reached(dGap, dInterval))
        return false;
    dStamp = Reached(dGap, 2.0 * dInterval) ? dNow + dInterval : dStamp + dInterval;
    return true;
}

} // namespace

CNetServer::CNetServer(CNetworkDriver* pDriver, const CNetServerInfo& kHost)
    : m_pSession(pDriver->GetSession()), m_pDriver(pDriver), m_kHostRecord(kHost)
{
    m_usHostingPort = static_cast<std::uint16_t>(kHost.m_uiPortOrStamp);
    m_kServerName = kHost.m_kServerName.substr(0, kNetNameLength);
    CleanNetText(m_kServerName);
    if (m_pSession) {
        m_pSession->SetHostingPort(m_usHostingPort);
        m_pSession->AddHandler(kNetMsgUdpPort, this);
    }
    Reset();
}

CNetServer::~CNetServer()
{
    Reset();
    m_kPending.clear();
    if (m_pSession) {
        m_pSession->RemoveHandler(kNetMsgUdpPort, this);
        m_pSession->SetHostingPort(0);
        m_pSession->CloseAllConnections();
    }
}

void CNetServer::Reset()
{
    for (auto& pkSlot : m_apSlots)
        pkSlot.reset();
}

int CNetServer::GetOwnSlot() const
{
    return m_pDriver->GetLocalProfile().PlayerId;
}

const CNetPlayerSlot* CNetServer::GetPlayer(int iSlot) const
{
    return IsNetSlot(iSlot) ? m_apSlots[static_cast<std::size_t>(iSlot)].get() : nullptr;
}

int CNetServer::PlayerCount() const
{
    return static_cast<int>(std::count_if(m_apSlots.begin(), m_apSlots.end(), [](const auto& p) { return p != nullptr; }));
}

bool CNetServer::OnMessage(NetMessage* pMessage)
{
    if (pMessage->GetType() != kNetMsgUdpPort)
        return false;
    NetConnection* pConnection = pMessage->GetSource();
    if (!pConnection)
        return true;
    for (const auto& pkPending : m_kPending)
        if (pkPending->GetConnection() == pConnection)
            return true;
    for (const auto& pkSlot : m_apSlots)
        if (pkSlot && pkSlot->m_pkConnection->GetConnection() == pConnection)
            return true;
    if (static_cast<int>(m_kPending.size()) < m_iConnectionLimit)
        m_kPending.push_back(std::make_unique<CNetServerConnection>(this, m_pDriver, pConnection));
    else
        pConnection->Close();
    return true;
}

void CNetServer::Update(float fElapsed)
{
    // A handler may remove itself while it runs: players by index, pending ones by a snapshot.
    for (auto& pkSlot : m_apSlots)
        if (pkSlot)
            pkSlot->m_pkConnection->Update(fElapsed);
    std::vector<CNetServerConnection*> kSnapshot;
    for (const auto& pkPending : m_kPending)
        kSnapshot.push_back(pkPending.get());
    for (CNetServerConnection* pkConnection : kSnapshot) {
        const bool bStill = std::any_of(m_kPending.begin(), m_kPending.end(),
                                        [&](const auto& p) { return p.get() == pkConnection; });
        if (bStill)
            pkConnection->Update(fElapsed);
    }
    DropSilentPlayers();
    if (NetSession* pSession = m_pSession; pSession && pSession->GetErrorLevel() >= 1 && pSession->GetErrorLevel() <= 6)
        pSession->ClearErrorLevel();
}

void CNetServer::DropSilentPlayers()
{
    const bool bLoading = m_iRacePhase == PHASE_LOADING;
    if (!bLoading && m_iRacePhase != PHASE_COUNTDOWN && m_iRacePhase != PHASE_RACE)
        return;
    const float fLimit = bLoading ? m_pDriver->GetLoadingSilenceLimit() : m_pDriver->GetRaceSilenceLimit();
    for (int i = 0; i < MAX_KARTS; ++i) {
        const auto& pkSlot = m_apSlots[static_cast<std::size_t>(i)];
        if (!pkSlot || i == GetOwnSlot() || pkSlot->m_pkConnection->GetSilence() < fLimit)
            continue;
        if (bLoading ? pkSlot->m_iStateCount >= kLoadedStateCount : !IsKartRacing(i))
            continue;
        char acLine[160];
        std::snprintf(acLine, sizeof acLine, "Network: kart %d (%s) sent nothing for %.1f s %s: dropped\n", i,
                      pkSlot->m_kProfile.Name.c_str(), static_cast<double>(pkSlot->m_pkConnection->GetSilence()),
                      bLoading ? "while the others waited to load" : "while its kart raced");
        OutputDebugStringA(acLine);
        // As a player that left: the others hear of it, and every machine's session ends
        // its kart's race (while loading it also counts as loaded).
        RemoveConnection(pkSlot->m_pkConnection->GetConnection());
    }
}

bool CNetServer::IsKartRacing(int iKartNumber) const
{
    INetGameLink* pkLink = m_pDriver->GetLink();
    auto* pkRace = dynamic_cast<CRaceGame*>(pkLink ? pkLink->GetGame() : nullptr);
    const CRaceContestant* pkContestant = pkRace ? pkRace->GetContestantByKart(iKartNumber) : nullptr;
    const KartRecord* pkRecord = pkContestant ? pkContestant->GetKartRecord() : nullptr;
    return pkRecord && pkRecord->Activity == ACTIVITY_RACING;
}

void CNetServer::SendToAll(NetMessage* pMessage)
{
    SendToAllBut(pMessage, -1);
}

void CNetServer::SendToAllBut(NetMessage* pMessage, int iSkipSlot)
{
    for (int i = 0; i < MAX_KARTS; ++i) {
        const auto& pkSlot = m_apSlots[static_cast<std::size_t>(i)];
        if (!pkSlot || i == iSkipSlot)
            continue;
        if (NetConnection* pConnection = pkSlot->m_pkConnection->GetConnection())
            pConnection->Send(pMessage);
    }
}

int CNetServer::AddPlayer(CNetServerConnection* pConnection, const CPilotProfile& kProfile)
{
    int iSlot = -1;
    for (int i = MAX_KARTS - 1; i >= 0 && iSlot < 0; --i)
        if (!m_apSlots[static_cast<std::size_t>(i)])
            iSlot = i;
    auto itPending = std::find_if(m_kPending.begin(), m_kPending.end(),
                                  [&](const auto& p) { return p.get() == pConnection; });
    if (iSlot < 0 || itPending == m_kPending.end())
        return -1;

    auto pkSlot = std::make_unique<CNetPlayerSlot>();
    pkSlot->m_pkConnection = std::move(*itPending);
    m_kPending.erase(itPending);
    pkSlot->m_kProfile = kProfile;
    pkSlot->m_kProfile.PlayerId = static_cast<std::uint8_t>(iSlot);
    pkSlot->m_kProfile.ReadyLoadGame = false;
    pkSlot->m_kProfile.m_pkKartRecord = nullptr;
    m_apSlots[static_cast<std::size_t>(iSlot)] = std::move(pkSlot);

    INetGameLink* pkLink = m_pDriver->GetLink();
    CGame* pkGame = pkLink ? pkLink->GetGame() : nullptr;
    // Everybody hears of the new player; the first message 6 the new one gets is its own.
    NetMsgJoinAccepted kJoined;
    kJoined.m_kEntry.Assign(m_apSlots[static_cast<std::size_t>(iSlot)]->m_kProfile, pkGame);
    SendToAll(&kJoined);
    // Then the new one hears of everybody already there.
    for (int i = 0; i < MAX_KARTS; ++i) {
        const auto& pkOther = m_apSlots[static_cast<std::size_t>(i)];
        if (!pkOther || i == iSlot)
            continue;
        NetMsgJoinAccepted kOther;
        kOther.m_kEntry.Assign(pkOther->m_kProfile, pkGame);
        if (NetConnection* pNew = pConnection->GetConnection())
            pNew->Send(&kOther);
    }
    return iSlot;
}

void CNetServer::RemoveConnection(NetConnection* pConnection)
{
    if (!pConnection)
        return;
    auto itPending = std::find_if(m_kPending.begin(), m_kPending.end(),
                                  [&](const auto& p) { return p->GetConnection() == pConnection; });
    if (itPending != m_kPending.end()) {
        // Moved out first: its destructor may not find itself in the list any more.
        std::unique_ptr<CNetServerConnection> pkGone = std::move(*itPending);
        m_kPending.erase(itPending);
        return;
    }
    for (int i = 0; i < MAX_KARTS; ++i) {
        auto& pkSlot = m_apSlots[static_cast<std::size_t>(i)];
        if (!pkSlot || pkSlot->m_pkConnection->GetConnection() != pConnection)
            continue;
        std::unique_ptr<CNetPlayerSlot> pkGone = std::move(pkSlot);
        pkGone.reset();
        NetMsgPlayerLeft kLeft;
        kLeft.m_ucSlot = static_cast<std::uint8_t>(i);
        SendToAll(&kLeft);
        return;
    }
}

void CNetServer::StoreKartState(const NetMsgKartState& kState, int iSlot)
{
    CNetPlayerSlot* pkSlot = IsNetSlot(iSlot) ? m_apSlots[static_cast<std::size_t>(iSlot)].get() : nullptr;
    if (!pkSlot)
        return;
    pkSlot->m_kFrame = kState.GetFrame();
    std::copy(kState.GetState(), kState.GetState() + kNetKartStateSize, pkSlot->m_aucState);
    ++pkSlot->m_iStateCount;
    pkSlot->m_bFresh = true;
    if (pkSlot->m_iStateCount == kLoadedStateCount)
        if (ILobbyListener* pkListener = m_pDriver->GetLobbyListener())
            pkListener->OnPlayerLoaded(iSlot);
}

void CNetServer::SendAllKartStates(double dInterval)
{
    if (!Due(m_dServerClock, m_dKartStamp, dInterval))
        return;
    for (int j = 0; j < MAX_KARTS; ++j) {
        const auto& pkReceiver = m_apSlots[static_cast<std::size_t>(j)];
        if (!pkReceiver)
            continue;
        NetMsgAllKartStates kStates;
        for (int k = 0; k < MAX_KARTS; ++k) {
            const auto& pkOther = m_apSlots[static_cast<std::size_t>(k)];
            if (k != j && pkOther && pkOther->m_bFresh)
                kStates.AddEncodedState(k, pkOther->m_aucState);
        }
        if (kStates.GetStateCount() > 0)
            if (NetConnection* pConnection = pkReceiver->m_pkConnection->GetConnection())
                pConnection->Send(&kStates);
    }
    for (auto& pkSlot : m_apSlots)
        if (pkSlot)
            pkSlot->m_bFresh = false;
}

float CNetServer::HostRaceClock() const
{
    INetGameLink* pkLink = m_pDriver->GetLink();
    auto* pkRace = dynamic_cast<CRaceGame*>(pkLink ? pkLink->GetGame() : nullptr);
    return pkRace ? pkRace->m_fRaceClock : 0.0f;
}

void CNetServer::SendTick(float fElapsed)
{
    m_dServerClock += fElapsed;
    double dClockInterval = 0.0;
    double dStateInterval = 0.0;
    if (m_iRacePhase == PHASE_COUNTDOWN) {
        dClockInterval = 0.1;
        dStateInterval = 0.05;
    } else if (m_iRacePhase == PHASE_RACE) {
        dClockInterval = 0.5;
        dStateInterval = 1.0 / 30.0;
    } else {
        return;
    }
    if (Due(m_dServerClock, m_dClockStamp, dClockInterval)) {
        NetMsgRaceClock kClock;
        kClock.m_kClock.m_fClock = HostRaceClock();
        SendToAllBut(&kClock, GetOwnSlot());
    }
    SendAllKartStates(dStateInterval);
}

int CNetServer::KartNumberOfSlot(int iSlot) const
{
    INetGameLink* pkLink = m_pDriver->GetLink();
    CGame* pkGame = pkLink ? pkLink->GetGame() : nullptr;
    const int iKart = pkGame ? pkGame->KartOfSlot(iSlot) : -1;
    return IsNetSlot(iKart) ? iKart : -1;
}

void CNetServer::SendRaceResults(const CNetRaceResults& kResults)
{
    NetMsgRaceResults kMessage;
    kMessage.m_kResults = kResults;
    SendToAll(&kMessage);
}

void CNetServer::SendLapEvent(int iSlot, int iLap, float fLapTime, bool bCounted)
{
    const int iKart = KartNumberOfSlot(iSlot);
    if (iKart < 0)
        return;
    NetMsgLapEvent kLap;
    kLap.m_ucSlot = static_cast<std::uint8_t>(iKart);
    kLap.m_cLap = static_cast<std::int8_t>(iLap);
    kLap.m_fLapTime = fLapTime;
    kLap.m_bCounted = bCounted;
    SendToAll(&kLap);
}

void CNetServer::SendKartFinished(int iSlot, int iValue)
{
    const int iKart = KartNumberOfSlot(iSlot);
    if (iKart < 0)
        return;
    NetMsgKartStatus kStatus;
    kStatus.m_ucSlot = static_cast<std::uint8_t>(iKart);
    kStatus.m_fClock = HostRaceClock();
    kStatus.m_ucStatus = static_cast<std::uint8_t>(iValue);
    SendToAllBut(&kStatus, GetOwnSlot());
}

void CNetServer::SendBackToLobby()
{
    NetMsgBackToLobby kBack;
    SendToAllBut(&kBack, GetOwnSlot());
}

void CNetServer::Kick(int iKartNumber)
{
    // The host cannot leave its own game this way.
    if (!IsNetSlot(iKartNumber) || iKartNumber == GetOwnSlot())
        return;
    if (const auto& pkSlot = m_apSlots[static_cast<std::size_t>(iKartNumber)])
        RemoveConnection(pkSlot->m_pkConnection->GetConnection());
}

void CNetServer::EnterLobbyPhase()
{
    m_iRacePhase = PHASE_LOBBY;
    for (auto& pkSlot : m_apSlots)
        if (pkSlot)
            pkSlot->m_pkConnection->EnterLobbyPhase();
}

void CNetServer::EnterLoadingPhase()
{
    m_iRacePhase = PHASE_LOADING;
    for (auto& pkSlot : m_apSlots)
        if (pkSlot) {
            pkSlot->m_pkConnection->EnterLoadingPhase();
            pkSlot->m_iStateCount = 0;
            pkSlot->m_bFresh = false;
        }
}

void CNetServer::EnterCountdownPhase()
{
    m_iRacePhase = PHASE_COUNTDOWN;
    for (auto& pkSlot : m_apSlots)
        if (pkSlot)
            pkSlot->m_pkConnection->EnterCountdownPhase();
    m_dClockStamp = m_dServerClock;
}

void CNetServer::EnterRacePhase()
{
    m_iRacePhase = PHASE_RACE;
    m_dKartStamp = m_dServerClock;
}
