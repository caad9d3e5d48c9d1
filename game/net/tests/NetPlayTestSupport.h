// Machines of a networked game inside one test process: each has its own game objects (a
// game link that records the race's calls), its own lobby view and its own network driver,
// and steps its network with an injected frame time. The race around the network is played
// by the link as the program's flow would: the race loads when the game type starts it, the
// clock runs from the start signal, the menus come back when asked.
#pragma once

#include "NetTestSupport.h"

#include "game/career/CGame.h"
#include "game/career/CNetRaceResults.h"
#include "game/career/CPlayerProfile.h"
#include "game/net/CMultiSession.h"
#include "game/net/CNetClient.h"
#include "game/net/CNetServer.h"
#include "game/net/CNetworkDriver.h"
#include "game/net/ILobbyView.h"
#include "game/net/INetGameLink.h"
#include "game/shell/StringTable.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace netplay {

// The lobby's texts, from the committed string table, once per process.
inline void LoadStrings()
{
    static const bool s_bLoaded = StringTable::GetInstance().Load(KART_SOURCE_DIR "/data/scripts/local.txt");
    (void)s_bLoaded;
}

class TestGameLink : public INetGameLink {
public:
    CGame* GetGame() override
    {
        if (m_pkRace)
            return m_pkRace.get();
        return m_pkMenu.get();
    }
    float GetTopSpeedScale() override { return 100.0f; }
    CPlayerProfile& GetPlayerProfile() override { return m_kProfile; }
    void TakeProfileFromLocalPlayer() override { Log("take profile"); }
    ILobbyListener* GetApplicationLobbyListener() override { return nullptr; }
    void SetKartControls(int iSlot, const CReplayFrame& kFrame) override
    {
        ++m_aiControls[iSlot & 7];
        m_akLastControls[iSlot & 7] = kFrame;
    }
    void OnKartStatus(int iSlot, int iCode) override { Log("status " + std::to_string(iSlot) + " " + std::to_string(iCode)); }
    void OnNetKartEnd(int iKartNumber) override { Log("net end " + std::to_string(iKartNumber)); }
    void OnKartLap(int iSlot, int iLap, float fLapTime, bool bCounted) override
    {
        std::ostringstream k;
        k << "lap " << iSlot << " " << iLap << " " << fLapTime << " " << bCounted;
        Log(k.str());
    }
    void OnRaceResults(const CNetRaceResults& kResults) override
    {
        Log("results");
        m_kResults = kResults;
        ++m_iResults;
        // As the race's router does: the network's race is over, then the flow has them.
        if (m_pkDriver)
            m_pkDriver->EnterRaceOver(&kResults);
    }
    void OnPilotEvent(int iSlot, int iValue) override { Log("pilot event " + std::to_string(iSlot) + " " + std::to_string(iValue)); }
    void OnPilotSignal(int iSlot) override { Log("pilot signal " + std::to_string(iSlot)); }
    void SetAspiration(int iSlot, bool bActive) override { Log("aspiration " + std::to_string(iSlot) + " " + std::to_string(bActive)); }
    int GetRaceState() override { return m_iRaceState; }
    void OnStartSignal() override
    {
        Log("start signal");
        if (m_pkRace) {
            m_pkRace->m_bClockRunning = true;
            m_pkRace->m_fRaceClock = m_pkDriver && m_pkDriver->GetRole() == 1 ? -6.0f : -10000.0f;
        }
    }
    void OnCountdown(float fRaceClock) override
    {
        ++m_iCountdowns;
        if (fRaceClock > 0.0f && m_bStartRace)
            m_iRaceState = 1;
    }
    void OnKartRaceEnd(int iKartNumber, int iEndStatus) override
    {
        Log("race end " + std::to_string(iKartNumber) + " " + std::to_string(iEndStatus));
    }
    void RequestMenu() override
    {
        Log("menu");
        m_bMenuPending = true;
    }
    void SetStartOrder() override
    {
        Log("start order");
        // The multiplayer game type's draw, made without chance here: roster order.
        if (m_pkMenu && m_pkMenu->GetDescription())
            for (int i = 0; i < m_pkMenu->GetRosterSize(); ++i)
                m_pkMenu->GetDescription()->Ranking[i] = m_pkMenu->GetEntry(i).PlayerId;
    }
    void StartRace() override
    {
        Log("start race");
        m_bLoadPending = m_bAutoLoad;
    }

    void Log(const std::string& k) { m_kCalls.push_back(k); }
    std::size_t Count(const std::string& kPrefix) const
    {
        std::size_t n = 0;
        for (const std::string& k : m_kCalls)
            n += k.rfind(kPrefix, 0) == 0;
        return n;
    }
    void ToRace()
    {
        m_pkRace = std::make_unique<CRaceGame>(*m_pkMenu);
        m_pkMenu.reset();
    }
    void ToMenu()
    {
        if (!m_pkRace)
            return;
        m_pkMenu = std::make_unique<CMenuGame>(*m_pkRace);
        m_pkRace.reset();
        m_iRaceState = 0;
    }

    CNetworkDriver* m_pkDriver = nullptr;
    std::unique_ptr<CMenuGame> m_pkMenu;
    std::unique_ptr<CRaceGame> m_pkRace;
    CPlayerProfile m_kProfile;
    std::vector<std::string> m_kCalls;
    int m_aiControls[8] = {};
    CReplayFrame m_akLastControls[8];
    CNetRaceResults m_kResults;
    int m_iResults = 0;
    int m_iRaceState = 0;
    int m_iCountdowns = 0;
    bool m_bAutoLoad = true;
    bool m_bStartRace = true;
    bool m_bLoadPending = false;
    bool m_bMenuPending = false;
};

// One machine: a game of type 3 (multiplayer) with the circuits given, a lobby view and a
// network driver.
struct Machine {
    explicit Machine(const std::string& kName, int iCircuits = 0)
    {
        LoadStrings();
        m_kLink.m_pkDriver = &m_kDriver;
        m_kLink.m_pkMenu = std::make_unique<CMenuGame>();
        m_kLink.m_pkMenu->NewGame(GAME_MULTIPLAYER);
        for (int i = 0; i < iCircuits; ++i) {
            CircuitInstance kCircuit;
            kCircuit.Laps = 1;
            kCircuit.TrackIndex = i;
            m_kLink.m_pkMenu->GetDescription()->Circuits.push_back(kCircuit);
        }
        m_kLink.m_kProfile.UserName = kName;
        m_kLink.m_kProfile.KartNumber = static_cast<int>(kName.size());
        m_kDriver.SetLink(&m_kLink);
        m_kDriver.SetLobbyView(&m_kView);
        m_kDriver.Start();
        Session().SetLocalPlayer();
    }
    CMultiSession& Session() { return *m_kDriver.GetSessionController(); }
    CNetClient* Client() { return m_kDriver.GetClient(); }
    CNetServer* Server() { return m_kDriver.GetServer(); }
    NetEndpoint& Endpoint() { return *m_kDriver.GetSession()->GetEndpoint(); }
    CMenuGame* Menu() { return m_kLink.m_pkMenu.get(); }
    CRaceGame* Race() { return m_kLink.m_pkRace.get(); }
    int State() { return Session().GetState(); }

    // One frame: receive, the race's part (loading, clock, menus), send.
    void Step(float fElapsed)
    {
        m_kDriver.Receive(fElapsed);
        if (m_kLink.m_bLoadPending && m_kLink.m_pkMenu) {
            m_kLink.m_bLoadPending = false;
            m_kLink.ToRace();
            Session().OnRaceStart();
        }
        if (CRaceGame* pkRace = Race()) {
            if (pkRace->m_bClockRunning)
                pkRace->m_fRaceClock += fElapsed;
            // The local kart moves, so that its states differ.
            if (CRaceContestant* pkLocal = pkRace->GetContestant(0))
                pkLocal->m_kFrame.m_kPosition.x += fElapsed;
        }
        if (m_kLink.m_bMenuPending) {
            m_kLink.m_bMenuPending = false;
            m_kLink.ToMenu();
            // The multiplayer game type's menu: the lobby while networked.
            if (Session().GetRole() != 0)
                Session().ReturnToLobby();
            else
                Session().SetLocalPlayer();
        }
        m_kDriver.Send(fElapsed);
    }

    TestGameLink m_kLink;
    CRecordingLobbyView m_kView;
    CNetworkDriver m_kDriver;
};

// Steps every machine with the frame time until the condition holds (1 ms of real time
// between rounds for loopback); at most 10 s of real time.
inline bool RunUntil(const std::vector<Machine*>& kMachines, float fElapsed, const std::function<bool()>& kDone)
{
    const auto kEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < kEnd) {
        if (kDone())
            return true;
        for (Machine* pkMachine : kMachines)
            pkMachine->Step(fElapsed);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return kDone();
}

inline void RunFrames(std::initializer_list<Machine*> kMachines, float fElapsed, int iFrames)
{
    for (int i = 0; i < iFrames; ++i) {
        for (Machine* pkMachine : kMachines)
            pkMachine->Step(fElapsed);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

inline CNetServerInfo HostRecord(std::uint16_t usPort, const std::string& kName = "Test host")
{
    CNetServerInfo kHost;
    kHost.m_uiPortOrStamp = usPort;
    kHost.m_kServerName = kName;
    return kHost;
}

inline std::string LoopbackAddress(std::uint16_t usPort)
{
    return "127.0.0.1:" + std::to_string(usPort);
}

inline constexpr float kFrame = 1.0f / 60.0f;

// A host in its lobby on a free port.
inline std::uint16_t HostLobby(Machine& kHost)
{
    const std::uint16_t usPort = nettest::FreePort();
    kHost.Session().HostGame(HostRecord(usPort));
    EXPECT_TRUE(RunUntil({&kHost}, kFrame, [&] { return kHost.State() == CMultiSession::STATE_LOBBY; }));
    return usPort;
}

inline bool Join(Machine& kJoiner, std::uint16_t usPort, const std::vector<Machine*>& kOthers)
{
    kJoiner.Session().JoinAddress(LoopbackAddress(usPort));
    std::vector<Machine*> kAll(kOthers);
    kAll.push_back(&kJoiner);
    const auto kEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < kEnd) {
        // Joined, and every machine has it in its roster.
        bool bDone = kJoiner.State() == CMultiSession::STATE_LOBBY;
        const int iRoster = static_cast<int>(kAll.size());
        for (Machine* pk : kAll)
            bDone = bDone && pk->Menu() && pk->Menu()->GetRosterSize() == iRoster;
        if (bDone)
            return true;
        for (Machine* pk : kAll)
            pk->Step(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The guests join the host's lobby one after another, each seen in the roster of every
// machine in before it.
inline bool JoinInTurn(std::uint16_t usPort, Machine& kHost, std::initializer_list<Machine*> kGuests)
{
    std::vector<Machine*> kIn{&kHost};
    for (Machine* pk : kGuests) {
        if (!Join(*pk, usPort, kIn))
            return false;
        kIn.push_back(pk);
    }
    return true;
}

// Every machine reached the state.
inline bool AllIn(std::initializer_list<Machine*> kMachines, int iState)
{
    for (Machine* pk : kMachines)
        if (pk->State() != iState)
            return false;
    return true;
}

// Host and clients with every machine's race loaded (state 4).
inline bool Loaded(Machine& kHost, std::initializer_list<Machine*> kClients)
{
    std::vector<Machine*> kAll{&kHost};
    kAll.insert(kAll.end(), kClients.begin(), kClients.end());
    for (Machine* pk : kClients)
        pk->Session().SetLocalReady(true);
    const auto kEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool bHostClicked = false;
    while (std::chrono::steady_clock::now() < kEnd) {
        bool bAllLoaded = true;
        bool bOthersReady = true;
        for (Machine* pk : kAll)
            bAllLoaded = bAllLoaded && pk->State() == CMultiSession::STATE_LOADED;
        if (bAllLoaded)
            return true;
        if (kHost.Menu())
            for (const CPilotProfile& kEntry : kHost.Menu()->GetRoster())
                bOthersReady = bOthersReady && (kEntry.PlayerId == 7 || kEntry.ReadyLoadGame);
        if (bOthersReady && !bHostClicked && kHost.State() == CMultiSession::STATE_LOBBY) {
            kHost.Session().SetLocalReady(true);
            bHostClicked = true;
        }
        for (Machine* pk : kAll)
            pk->Step(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace netplay
