// CRaceRunNetwork: racerun's host, joiner and searcher, and what they print.
#include "tools/racerun/RaceRunNetwork.h"

#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CurrentGame.h"
#include "game/net/CMultiSession.h"
#include "game/net/CNetClient.h"
#include "game/net/CNetPlayerEntry.h"
#include "game/net/CNetServer.h"
#include "game/net/CNetworkDriver.h"
#include "game/net/ILobbyView.h"
#include "game/net/NetAddress.h"
#include "game/net/NetEndpoint.h"
#include "game/net/NetKartState.h"
#include "game/net/NetSession.h"
#include "game/race/CRacingLine.h"

#include <algorithm>
#include <cmath>

CRaceRunNetwork::CRaceRunNetwork(const RaceRunNetworkOptions& kOptions, std::FILE* pkOut)
    : m_kOptions(kOptions), m_pkOut(pkOut)
{
}

CRaceRunNetwork::~CRaceRunNetwork() = default;

void CRaceRunNetwork::Stop()
{
    if (m_pkDriver && m_pkDriver->GetLobbyListener() == this)
        m_pkDriver->SetLobbyListener(nullptr);
    if (m_pkDriver && m_pkDriver->GetLobbyView() == &m_kView)
        m_pkDriver->SetLobbyView(nullptr);
    m_pkDriver = nullptr;
}

CMultiSession* CRaceRunNetwork::Session() const
{
    return m_pkDriver ? m_pkDriver->GetSessionController() : nullptr;
}

ILobbyListener* CRaceRunNetwork::Forward() const
{
    return m_pkDriver ? m_pkDriver->GetOwnLobbyListener() : nullptr;
}

bool CRaceRunNetwork::Start(CNetworkDriver* pkDriver, std::string& kError)
{
    m_pkDriver = pkDriver;
    CMultiSession* pkSession = Session();
    if (!pkSession) {
        kError = "the game has no network driver";
        return false;
    }
    // Every search of this program stays on this machine.
    SetNetSearchBroadcast(kNetLoopbackBroadcast);
    m_pkDriver->SetLobbyView(&m_kView);
    pkSession->SetLocalPlayer();
    // The runner's own listener: it logs, then forwards as the application's would.
    m_pkDriver->SetLobbyListener(this);
    if (m_kOptions.m_iSilenceLimit > 0)
        m_pkDriver->SetLoadingSilenceLimit(static_cast<float>(m_kOptions.m_iSilenceLimit));
    // The port this machine's datagrams come from (a test may forge datagrams from it).
    if (NetGameSession* pkNet = m_pkDriver->GetSession())
        if (NetEndpoint* pkEndpoint = pkNet->GetEndpoint())
            std::fprintf(m_pkOut, "net: UDP port %d\n", pkEndpoint->GetUdpPort());
    if (m_kOptions.m_iHostPort != 0) {
        CNetServerInfo kHost;
        kHost.m_uiPortOrStamp = static_cast<std::uint32_t>(m_kOptions.m_iHostPort);
        kHost.m_kServerName = "racerun";
        pkSession->HostGame(kHost);
    } else if (!m_kOptions.m_kJoinAddress.empty()) {
        pkSession->JoinAddress(m_kOptions.m_kJoinAddress);
    } else {
        pkSession->SearchServers(m_kOptions.m_iSearchPort);
    }
    if (pkSession->GetRole() == 0) {
        kError = "the network could not start";
        return false;
    }
    return true;
}

void CRaceRunNetwork::Failed(const char* pcWhy)
{
    std::fprintf(m_pkOut, "net: %s\n", pcWhy);
    m_bFailed = true;
}

bool CRaceRunNetwork::Frame(float fElapsed)
{
    CMultiSession* pkSession = Session();
    if (!pkSession || m_bFailed)
        return false;
    m_dTime += fElapsed;
    // The listener is the session's to set again after a failure: keep ours.
    if (m_pkDriver->GetLobbyListener() && m_pkDriver->GetLobbyListener() != this)
        m_pkDriver->SetLobbyListener(this);

    // A search: the first host found is joined.
    if (!m_bJoinAsked && m_kOptions.m_iHostPort == 0 && m_kOptions.m_kJoinAddress.empty()) {
        if (!pkSession->GetServerList().empty()) {
            m_kView.m_iSelectedServer = 0;
            std::fprintf(m_pkOut, "net: found %s at %s\n", pkSession->GetServerList()[0].m_kServerName.c_str(),
                         pkSession->GetServerList()[0].m_kAddress.c_str());
            pkSession->JoinSelectedServer();
            m_bJoinAsked = true;
        } else if (!pkSession->IsSearching()) {
            pkSession->SearchServers(m_kOptions.m_iSearchPort); // nothing yet: again
        }
    }

    if (pkSession->GetState() != m_iLastState) {
        static const char* const s_apcStates[] = {"idle", "joining", "lobby", "race set up", "race loaded",
                                                  "countdown", "race"};
        std::fprintf(m_pkOut, "net: %.2f s: %s\n", m_dTime, s_apcStates[pkSession->GetState() % 7]);
        m_iLastState = pkSession->GetState();
    }
    CMenuGame* pkMenu = GetCurrentMenuGame();
    CRaceGame* pkRace = GetCurrentRaceGame();
    const bool bHost = pkSession->GetRole() == CMultiSession::ROLE_HOST;
    if (pkSession->GetState() == CMultiSession::STATE_LOBBY && pkMenu && !m_bRaceSeen) {
        if (!m_bReady) {
            bool bOthersReady = true;
            bool bAnyReady = false;
            for (const CPilotProfile& kEntry : pkMenu->GetRoster()) {
                const bool bOwn = &kEntry == pkMenu->LocalPlayerEntry();
                bOthersReady = bOthersReady && (bOwn || kEntry.ReadyLoadGame);
                bAnyReady = bAnyReady || (!bOwn && kEntry.ReadyLoadGame);
            }
            const bool bEveryone = pkMenu->GetRosterSize() >= PlayersExpected();
            if (bHost && bAnyReady && m_dFirstReadyAt < 0.0)
                m_dFirstReadyAt = m_dTime;
            // A joiner is ready at once; the host clicks once everybody else is.
            if (!bHost || (bEveryone && bOthersReady)) {
                if (bHost && m_dFirstReadyAt >= 0.0)
                    std::fprintf(m_pkOut, "net: circuit %d: the joiners' ready flags were all here %.2f s after the first\n",
                                 m_iCircuitsDone + 1, m_dTime - m_dFirstReadyAt);
                m_dFirstReadyAt = -1.0;
                pkSession->SetLocalReady(true);
                m_bReady = true;
                m_dReadyAt = m_dTime;
                m_bAllReadySeen = false;
                std::fprintf(m_pkOut, "net: circuit %d: ready\n", m_iCircuitsDone + 1);
            }
        } else if (!bHost) {
            CheckJoinersReady();
        }
    }
    // The ready flag is out once two of the lobby's profile messages have carried it, or once
    // the race setup it let the host send has come: from then on, silence.
    if (m_kOptions.m_iGoSilent > 0 && m_bReady && !m_bSilent && !bHost &&
        (m_dTime - m_dReadyAt > 1.2 || pkSession->GetState() >= CMultiSession::STATE_SETUP)) {
        std::fprintf(m_pkOut, "net: circuit %d: silent from now on, for %d s\n", m_iCircuitsDone + 1,
                     m_kOptions.m_iGoSilent);
        m_bSilent = true;
    }

    // The race setup made the game type ask for the loading screen: the race is started.
    bool bStartRace = false;
    if (pkSession->GetState() == CMultiSession::STATE_SETUP && pkMenu && !m_bRaceAsked) {
        m_bRaceAsked = true;
        bStartRace = true;
    }
    if (pkRace) {
        if (!m_bRaceSeen) {
            // This race's results are still to come: the record the game type keeps from the
            // last race is emptied, so that a race whose results never come shows none.
            if (CGameType* pkType = GetCurrentGameType(); pkType && pkType->m_pkResults)
                *pkType->m_pkResults = CNetRaceResults();
            m_iOwnKart = -1;
            m_fOwnTopSpeed = 0.0f;
        }
        m_bRaceSeen = true;
        if (!bHost)
            WatchOwnSpeed(*pkRace);
        if (pkSession->GetState() == CMultiSession::STATE_RACING)
            WatchKartStates();
        // A client's clock follows the host's only forward.
        // (until the results: the replay after them plays the clock back from the start)
        if (!bHost && pkRace->m_bClockRunning && pkRace->m_fRaceClock > -1000.0f && pkRace->EndState == END_RUNNING) {
            if (pkRace->m_fRaceClock < m_fLastClock)
                m_bClockBackwards = true;
            m_fLastClock = pkRace->m_fRaceClock;
        }
    } else if (m_bRaceSeen && pkMenu) {
        // The menus are back after a race: its results, then the network game's menu.
        PrintKartStateWaits();
        PrintResults();
        if (!bHost && m_iOwnKart >= 0)
            std::fprintf(m_pkOut, "net: circuit %d: the top speed its own kart states carried: kart %d %.2f\n",
                         m_iCircuitsDone + 1, m_iOwnKart, static_cast<double>(m_fOwnTopSpeed));
        if (!bHost)
            std::fprintf(m_pkOut, "net: circuit %d: the race clock %s (%d clock messages)\n", m_iCircuitsDone + 1,
                         m_bClockBackwards ? "went backwards" : "only moved forward", m_iClockMessages);
        ++m_iCircuitsDone;
        m_bRaceSeen = false;
        m_bRaceAsked = false;
        m_bReady = false;
        m_fLastClock = -1e30f;
        m_bClockBackwards = false;
        m_iClockMessages = 0;
        m_bWatching = false;
        if (CGameType* pkType = GetCurrentGameType())
            pkType->ShowCareerMenu(); // back to the lobby (the host takes the others there)
    }
    if (pkSession->GetRole() == 0 && !IsDone())
        Failed("the network game ended");
    return bStartRace;
}

void CRaceRunNetwork::CheckJoinersReady()
{
    // The other joiners' flags reach this machine with the lobby's profiles (the host's own
    // flag goes out with its race setup).
    const CMenuGame* pkMenu = GetCurrentMenuGame();
    if (m_bAllReadySeen || !m_bReady || !pkMenu)
        return;
    bool bAll = pkMenu->GetRosterSize() >= std::max(PlayersExpected(), 2);
    for (const CPilotProfile& kEntry : pkMenu->GetRoster())
        bAll = bAll && (kEntry.ReadyLoadGame || kEntry.PlayerId == 7);
    if (bAll) {
        std::fprintf(m_pkOut, "net: circuit %d: the joiners' ready flags were all here %.2f s after this one's\n",
                     m_iCircuitsDone + 1, m_dTime - m_dReadyAt);
        m_bAllReadySeen = true;
    }
}

void CRaceRunNetwork::WatchKartStates()
{
    int aiCounts[MAX_KARTS];
    std::fill(std::begin(aiCounts), std::end(aiCounts), -1);
    if (const CNetServer* pkServer = m_pkDriver->GetServer()) {
        for (int k = 0; k < MAX_KARTS; ++k)
            if (const CNetPlayerSlot* pkSlot = pkServer->GetPlayer(k); pkSlot && k != pkServer->GetOwnSlot())
                aiCounts[k] = pkSlot->m_iStateCount;
    } else if (const CNetClient* pkClient = m_pkDriver->GetClient()) {
        aiCounts[MAX_KARTS - 1] = pkClient->GetKartStatesTaken();
    }
    for (int k = 0; k < MAX_KARTS; ++k) {
        if (!m_bWatching) {
            m_abWatched[k] = false;
            m_adLongestWait[k] = 0.0;
            m_aiStatesTaken[k] = -1;
        }
        if (aiCounts[k] < 0) {
            // Not a player's, or its player left (dropped, maybe, for waiting too long: the
            // wait until then counts).
            if (m_aiStatesTaken[k] >= 0)
                m_adLongestWait[k] = std::max(m_adLongestWait[k], m_dTime - m_adStateAt[k]);
            m_aiStatesTaken[k] = -1;
            continue;
        }
        // The wait between two states taken (the first one seen only starts the watch).
        if (m_aiStatesTaken[k] < 0 || aiCounts[k] != m_aiStatesTaken[k]) {
            if (m_aiStatesTaken[k] >= 0)
                m_adLongestWait[k] = std::max(m_adLongestWait[k], m_dTime - m_adStateAt[k]);
            m_adStateAt[k] = m_dTime;
        }
        m_aiStatesTaken[k] = aiCounts[k];
        m_abWatched[k] = true;
    }
    m_bWatching = true;
}

void CRaceRunNetwork::WatchOwnSpeed(const CRaceGame& kRace)
{
    for (int i = 0; i < kRace.GetContestantCount(); ++i) {
        const CRaceContestant* pk = kRace.GetContestant(i);
        if (!pk || pk->m_iRole != ROLE_LOCAL)
            continue;
        // The speed as a kart state carries it: through its byte, as the host reads it.
        std::uint8_t aucState[kNetKartStateSize];
        EncodeNetKartState(pk->m_kFrame, 1.0f, aucState);
        CReplayFrame kCarried;
        DecodeNetKartState(aucState, 1.0f, kCarried);
        m_iOwnKart = pk->m_kPilot.PlayerId;
        m_fOwnTopSpeed = std::max(m_fOwnTopSpeed, KartSpeed(kCarried));
        return;
    }
}

void CRaceRunNetwork::PrintKartStateWaits()
{
    if (!m_bWatching)
        return;
    const bool bHost = m_pkDriver && m_pkDriver->GetServer();
    std::string kLine;
    char acOne[64];
    for (int k = MAX_KARTS - 1; k >= 0; --k) {
        if (!m_abWatched[k])
            continue;
        if (bHost)
            std::snprintf(acOne, sizeof acOne, "%skart %d %.2f s", kLine.empty() ? "" : ", ", k, m_adLongestWait[k]);
        else
            std::snprintf(acOne, sizeof acOne, "the host's %.2f s", m_adLongestWait[k]);
        kLine += acOne;
    }
    std::fprintf(m_pkOut, "net: circuit %d: the longest wait for a kart state while racing: %s\n", m_iCircuitsDone + 1,
                 kLine.empty() ? "none watched" : kLine.c_str());
}

void CRaceRunNetwork::PrintResults()
{
    CGameType* pkType = GetCurrentGameType();
    CMenuGame* pkMenu = GetCurrentMenuGame();
    if (pkType && pkType->m_pkResults && pkMenu)
        PrintNetRaceResults(m_pkOut, m_iCircuitsDone + 1, *pkType->m_pkResults, *pkMenu);
}

void PrintNetRaceResults(std::FILE* pkOut, int iCircuit, const CNetRaceResults& kResults, CMenuGame& kMenu)
{
    // A record that lists no kart was never filled: the race ended without its results (the
    // host went away before it sent them). It is not shown as results.
    if (!kResults.ListsAnyKart()) {
        std::fprintf(pkOut, "net: circuit %d: no results came\n", iCircuit);
        return;
    }
    std::fprintf(pkOut, "results of circuit %d:\n", iCircuit);
    for (int i = 0; i < MAX_KARTS; ++i) {
        const int iKart = kResults.m_aucOrder[i];
        if (iKart >= MAX_KARTS)
            continue; // places nobody holds
        if (!kMenu.FindEntry(iKart)) {
            std::fprintf(pkOut, "  place %d kart %d left\n", i + 1, iKart);
            continue;
        }
        // A kart without a finish has time 0; without a counted lap its best lap is the
        // largest float.
        auto Time = [](float f) {
            char acText[32] = "-";
            if (f > 0.0f && f < 1e30f)
                std::snprintf(acText, sizeof acText, "%.3f", static_cast<double>(f));
            return std::string(acText);
        };
        std::fprintf(pkOut, "  place %d kart %d time %s best %s speed %.2f\n", i + 1, iKart,
                     Time(kResults.m_afRaceTime[iKart]).c_str(), Time(kResults.m_afBestLap[iKart]).c_str(),
                     static_cast<double>(kResults.m_afSpeed[iKart]));
    }
    // Standings by kart number, so that every machine prints them in one order.
    std::fprintf(pkOut, "standings after circuit %d:", iCircuit);
    for (int iKart = MAX_KARTS - 1; iKart >= 0; --iKart)
        if (const CPilotProfile* pkEntry = kMenu.FindEntry(iKart))
            std::fprintf(pkOut, " kart %d %d pts", iKart, pkEntry->m_pkKartRecord ? pkEntry->m_pkKartRecord->Points : 0);
    std::fprintf(pkOut, "\n");
}

void CRaceRunNetwork::OnNetworkFailure()
{
    std::fprintf(m_pkOut, "net: network failure\n");
    if (ILobbyListener* pkForward = Forward())
        pkForward->OnNetworkFailure();
}

void CRaceRunNetwork::OnServerFound(const CNetServerInfo& kInfo)
{
    std::fprintf(m_pkOut, "net: host %s answered in %d ms\n", kInfo.m_kServerName.c_str(),
                 static_cast<int>(kInfo.m_fTime * 1000.0f));
    if (ILobbyListener* pkForward = Forward())
        pkForward->OnServerFound(kInfo);
}

void CRaceRunNetwork::OnConnectionFailed()
{
    std::fprintf(m_pkOut, "net: the connection failed\n");
    if (ILobbyListener* pkForward = Forward())
        pkForward->OnConnectionFailed();
}

void CRaceRunNetwork::OnConnectionLost()
{
    std::fprintf(m_pkOut, "net: the connection was lost\n");
    if (ILobbyListener* pkForward = Forward())
        pkForward->OnConnectionLost();
}

void CRaceRunNetwork::OnPlayerJoined(const CNetPlayerEntry& kEntry)
{
    std::fprintf(m_pkOut, "net: %s joined with kart %d\n", kEntry.m_kProfile.Name.c_str(), kEntry.m_kProfile.PlayerId);
    if (ILobbyListener* pkForward = Forward())
        pkForward->OnPlayerJoined(kEntry);
}

void CRaceRunNetwork::OnPlayerLeft(int iKartNumber)
{
    std::fprintf(m_pkOut, "net: kart %d left\n", iKartNumber);
    ++m_iPlayersLeft;
    if (ILobbyListener* pkForward = Forward())
        pkForward->OnPlayerLeft(iKartNumber);
}

void CRaceRunNetwork::OnChat(int iKartNumber, const std::string& kText)
{
    if (ILobbyListener* pkForward = Forward())
        pkForward->OnChat(iKartNumber, kText);
}

void CRaceRunNetwork::OnGameSettings(const CNetGameSettings& kSettings)
{
    if (ILobbyListener* pkForward = Forward())
        pkForward->OnGameSettings(kSettings);
}

void CRaceRunNetwork::OnProfileUpdate(const CPilotProfile& kProfile)
{
    if (ILobbyListener* pkForward = Forward())
        pkForward->OnProfileUpdate(kProfile);
}

void CRaceRunNetwork::OnRaceSetup(const CNetPlayerList& kPlayers)
{
    // The last flag and the setup may arrive within one frame.
    if (Session() && Session()->GetRole() == CMultiSession::ROLE_CLIENT)
        CheckJoinersReady();
    std::fprintf(m_pkOut, "net: circuit %d: race setup, %.2f s after this one was ready\n", m_iCircuitsDone + 1,
                 m_dTime - m_dReadyAt);
    if (ILobbyListener* pkForward = Forward())
        pkForward->OnRaceSetup(kPlayers);
}

void CRaceRunNetwork::OnRaceClock(float fClock)
{
    ++m_iClockMessages;
    if (ILobbyListener* pkForward = Forward())
        pkForward->OnRaceClock(fClock);
}

void CRaceRunNetwork::OnPlayerLoaded(int iKartNumber)
{
    const CNetServer* pkServer = m_pkDriver->GetServer();
    const CNetPlayerSlot* pkSlot = pkServer ? pkServer->GetPlayer(iKartNumber) : nullptr;
    std::fprintf(m_pkOut, "net: kart %d loaded (its kart state %d)\n", iKartNumber, pkSlot ? pkSlot->m_iStateCount : -1);
    if (ILobbyListener* pkForward = Forward())
        pkForward->OnPlayerLoaded(iKartNumber);
}

void CRaceRunNetwork::OnBackToLobby()
{
    if (ILobbyListener* pkForward = Forward())
        pkForward->OnBackToLobby();
}
