// netbench: the network's traffic during a race of eight karts on loopback, eight machines
// (a host and seven clients) in one process, each with its own network session. After the
// lobby, the race setup and the countdown it runs the race for a while of 60 frames a second
// and prints, per machine, the bytes per second it sent and received over UDP and TCP
// (message bytes and frames' count bytes, without the system's packet headers); then the
// host's and a client's figures per kart.
//
//   netbench [seconds of race, default 20]
#include "game/career/CGame.h"
#include "game/career/CPlayerProfile.h"
#include "game/net/CMultiSession.h"
#include "game/net/CNetClient.h"
#include "game/net/CNetworkDriver.h"
#include "game/net/ILobbyView.h"
#include "game/net/INetGameLink.h"
#include "game/net/NetAddress.h"
#include "game/net/NetEndpoint.h"
#include "game/net/NetSession.h"
#include "game/net/tools/RawNetPeer.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kKarts = 8;

// The race around the network: each machine's own kart drives a circle; remote karts take
// what arrives.
class BenchLink : public INetGameLink {
public:
    CGame* GetGame() override
    {
        if (m_pkRace)
            return m_pkRace.get();
        return m_pkMenu.get();
    }
    float GetTopSpeedScale() override { return 90.0f; }
    CPlayerProfile& GetPlayerProfile() override { return m_kProfile; }
    void TakeProfileFromLocalPlayer() override {}
    ILobbyListener* GetApplicationLobbyListener() override { return nullptr; }
    void SetKartControls(int iSlot, const CReplayFrame& kFrame) override { m_pkRace->SetKartFrame(iSlot, kFrame); }
    void OnKartStatus(int, int) override {}
    void OnNetKartEnd(int) override {}
    void OnKartLap(int, int, float, bool) override {}
    void OnRaceResults(const CNetRaceResults&) override {}
    void OnPilotEvent(int, int) override {}
    void OnPilotSignal(int) override {}
    void SetAspiration(int, bool) override {}
    int GetRaceState() override { return m_iRaceState; }
    void OnStartSignal() override
    {
        m_pkRace->m_bClockRunning = true;
        m_pkRace->m_fRaceClock = m_bHost ? -6.0f : -10000.0f;
    }
    void OnCountdown(float fClock) override
    {
        if (fClock > 0.0f)
            m_iRaceState = 1;
    }
    void OnKartRaceEnd(int, int) override {}
    void RequestMenu() override {}
    void SetStartOrder() override
    {
        for (int i = 0; i < m_pkMenu->GetRosterSize(); ++i)
            m_pkMenu->GetDescription()->Ranking[i] = m_pkMenu->GetEntry(i).PlayerId;
    }
    void StartRace() override { m_bLoad = true; }

    std::unique_ptr<CMenuGame> m_pkMenu;
    std::unique_ptr<CRaceGame> m_pkRace;
    CPlayerProfile m_kProfile;
    int m_iRaceState = 0;
    bool m_bLoad = false;
    bool m_bHost = false;
};

struct Machine {
    explicit Machine(int iIndex)
    {
        m_kLink.m_pkMenu = std::make_unique<CMenuGame>();
        m_kLink.m_pkMenu->NewGame(GAME_MULTIPLAYER);
        CircuitInstance kCircuit;
        kCircuit.TrackIndex = 2;
        m_kLink.m_pkMenu->GetDescription()->Circuits.push_back(kCircuit);
        m_kLink.m_kProfile.UserName = "Driver " + std::to_string(iIndex);
        m_kLink.m_kProfile.KartNumber = 10 + iIndex;
        m_kDriver.SetLink(&m_kLink);
        m_kDriver.SetLobbyView(&m_kView);
        m_kDriver.Start();
        Session().SetLocalPlayer();
        m_fAngle = static_cast<float>(iIndex);
    }
    CMultiSession& Session() { return *m_kDriver.GetSessionController(); }
    void Step()
    {
        m_kDriver.Receive(kFrame);
        if (m_kLink.m_bLoad) {
            m_kLink.m_bLoad = false;
            m_kLink.m_pkRace = std::make_unique<CRaceGame>(*m_kLink.m_pkMenu);
            m_kLink.m_pkMenu.reset();
            Session().OnRaceStart();
        }
        if (CRaceGame* pkRace = m_kLink.m_pkRace.get()) {
            if (pkRace->m_bClockRunning)
                pkRace->m_fRaceClock += kFrame;
            // The local kart goes round a circle of 100 m at 20 m/s.
            m_fAngle += 0.2f * kFrame;
            CReplayFrame& kOwn = pkRace->GetContestant(0)->m_kFrame;
            kOwn.m_kPosition = NiVec3(100.0f * std::cos(m_fAngle), 0.0f, 100.0f * std::sin(m_fAngle));
            kOwn.m_kVelocity = NiVec3(-20.0f * std::sin(m_fAngle), 0.0f, 20.0f * std::cos(m_fAngle));
            kOwn.m_fSpeed = 20.0f;
            kOwn.m_fRpm = 60.0f;
        }
        m_kDriver.Send(kFrame);
    }
    NetTrafficStats Traffic() { return m_kDriver.GetSession()->GetEndpoint()->GetTraffic(); }

    BenchLink m_kLink;
    CRecordingLobbyView m_kView;
    CNetworkDriver m_kDriver;
    float m_fAngle = 0.0f;
};

bool RunUntil(std::vector<std::unique_ptr<Machine>>& kMachines, int iFrames, bool (*pfnDone)(std::vector<std::unique_ptr<Machine>>&))
{
    for (int i = 0; i < iFrames; ++i) {
        if (pfnDone(kMachines))
            return true;
        for (auto& pk : kMachines)
            pk->Step();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return pfnDone(kMachines);
}

bool AllJoined(std::vector<std::unique_ptr<Machine>>& k)
{
    for (auto& pk : k)
        if (pk->Session().GetState() != CMultiSession::STATE_LOBBY || !pk->m_kLink.m_pkMenu ||
            pk->m_kLink.m_pkMenu->GetRosterSize() != static_cast<int>(k.size()))
            return false;
    return true;
}

bool AllRacing(std::vector<std::unique_ptr<Machine>>& k)
{
    for (auto& pk : k)
        if (pk->Session().GetState() != CMultiSession::STATE_RACING)
            return false;
    return true;
}

bool OthersReady(std::vector<std::unique_ptr<Machine>>& k)
{
    for (const CPilotProfile& kEntry : k[0]->m_kLink.m_pkMenu->GetRoster())
        if (kEntry.PlayerId != 7 && !kEntry.ReadyLoadGame)
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const float fSeconds = argc > 1 ? static_cast<float>(std::atof(argv[1])) : 20.0f;
    SetNetSearchBroadcast(kNetLoopbackBroadcast);
    const std::uint16_t usPort = rawnet::FreePort();
    std::vector<std::unique_ptr<Machine>> kMachines;
    for (int i = 0; i < kKarts; ++i)
        kMachines.push_back(std::make_unique<Machine>(i));
    kMachines[0]->m_kLink.m_bHost = true;
    CNetServerInfo kHost;
    kHost.m_uiPortOrStamp = usPort;
    kHost.m_kServerName = "netbench";
    kMachines[0]->Session().HostGame(kHost);
    for (int i = 1; i < kKarts; ++i)
        kMachines[static_cast<std::size_t>(i)]->Session().JoinAddress("127.0.0.1:" + std::to_string(usPort));
    if (!RunUntil(kMachines, 3000, AllJoined)) {
        std::fprintf(stderr, "netbench: the players did not all join\n");
        return 1;
    }
    for (int i = 1; i < kKarts; ++i)
        kMachines[static_cast<std::size_t>(i)]->Session().SetLocalReady(true);
    if (!RunUntil(kMachines, 3000, OthersReady)) {
        std::fprintf(stderr, "netbench: the ready flags did not arrive\n");
        return 1;
    }
    kMachines[0]->Session().SetLocalReady(true);
    if (!RunUntil(kMachines, 6000, AllRacing)) {
        std::fprintf(stderr, "netbench: the race did not start\n");
        return 1;
    }

    std::vector<NetTrafficStats> kBefore;
    for (auto& pk : kMachines)
        kBefore.push_back(pk->Traffic());
    const int iFrames = static_cast<int>(fSeconds / kFrame);
    const auto kStart = std::chrono::steady_clock::now();
    for (int i = 0; i < iFrames; ++i) {
        for (auto& pk : kMachines)
            pk->Step();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double dWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count();
    const double dRace = iFrames * static_cast<double>(kFrame);

    std::printf("netbench: race of %d karts on loopback, %.1f s of race at 60 frames/s (computed in %.1f s)\n", kKarts,
                dRace, dWall);
    std::printf("bytes per second: message bytes and TCP count bytes, without packet headers\n");
    std::printf("%-10s %12s %12s %12s %12s\n", "machine", "UDP sent", "UDP recv", "TCP sent", "TCP recv");
    double adClient[4] = {};
    double adHost[4] = {};
    for (int i = 0; i < kKarts; ++i) {
        const NetTrafficStats kNow = kMachines[static_cast<std::size_t>(i)]->Traffic();
        const NetTrafficStats& kThen = kBefore[static_cast<std::size_t>(i)];
        const double ad[4] = {(kNow.uiUdpBytesSent - kThen.uiUdpBytesSent) / dRace,
                              (kNow.uiUdpBytesReceived - kThen.uiUdpBytesReceived) / dRace,
                              (kNow.uiTcpBytesSent - kThen.uiTcpBytesSent) / dRace,
                              (kNow.uiTcpBytesReceived - kThen.uiTcpBytesReceived) / dRace};
        std::printf("%-10s %12.0f %12.0f %12.0f %12.0f\n", i == 0 ? "host" : ("client " + std::to_string(i)).c_str(),
                    ad[0], ad[1], ad[2], ad[3]);
        for (int k = 0; k < 4; ++k)
            (i == 0 ? adHost : adClient)[k] += i == 0 ? ad[k] : ad[k] / (kKarts - 1);
    }
    // The host machine also carries its own client's traffic to its server (loopback).
    std::printf("per kart: host   UDP %.0f sent %.0f received, TCP %.0f sent %.0f received\n", adHost[0] / kKarts,
                adHost[1] / kKarts, adHost[2] / kKarts, adHost[3] / kKarts);
    std::printf("per kart: client UDP %.0f sent %.0f received, TCP %.0f sent %.0f received (mean of %d)\n",
                adClient[0], adClient[1], adClient[2], adClient[3], kKarts - 1);
    return 0;
}
