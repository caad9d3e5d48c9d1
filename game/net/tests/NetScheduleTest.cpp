// The network's schedules with an injected clock: join requests, the client's kart-state
// sender, the host's race clock and kart-state fan-out, and the loaded report.
#include "NetPlayTestSupport.h"

#include "game/net/CNetMessageFactory.h"
#include "game/net/CSessionLobbyListener.h"
#include "game/net/NetGameMessages.h"

using namespace netplay;
using namespace nettest;

namespace {

// Messages of the type the machine's endpoint handed to its sockets so far.
std::uint32_t Sent(Machine& k, std::uint8_t ucType)
{
    return k.Endpoint().GetTraffic().auiSent[ucType];
}

TEST(NetScheduleTest, ThirtyJoinRequestsFifthOfASecondApartThenFailure)
{
    // A host that acknowledges connections and takes join requests, and never answers them.
    CNetMessageFactory kFactory;
    NetGameSession kServer;
    kServer.Start(&kFactory);
    kServer.Open(0);
    const std::uint16_t usPort = FreePort();
    kServer.SetHostingPort(usPort);
    Recorder kRequests;
    kRequests.Register(kServer, {kNetMsgJoinRequest});

    Machine kClient("Anna");
    kClient.Session().JoinAddress(LoopbackAddress(usPort));
    // The connection comes up while no time passes for the client.
    const auto kEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (kClient.Client()->GetPhase() != CNetClient::PHASE_JOINING && std::chrono::steady_clock::now() < kEnd) {
        kServer.Tick();
        kClient.Step(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(kClient.Client()->GetPhase(), CNetClient::PHASE_JOINING);

    struct Row {
        int iStep; // of 0.05 s
        int iRequests;
        bool bFailed;
    };
    // The first request left with the acknowledgement's receive step, then one goes every
    // 0.2 s; after the 30th the client gives up at the first step 0.2 s later.
    const Row akRows[] = {{0, 1, false},    {3, 1, false},    {4, 2, false},  {8, 3, false},
                          {116, 30, false}, {119, 30, false}, {120, 30, true}};
    int iStep = 0;
    for (const Row& r : akRows) {
        while (iStep < r.iStep) {
            kClient.Step(0.05f);
            kServer.Tick();
            ++iStep;
        }
        SCOPED_TRACE(r.iStep);
        if (r.bFailed) {
            // The failure took the client away and showed why.
            EXPECT_EQ(kClient.Client(), nullptr);
            EXPECT_EQ(kClient.m_kView.m_iAlertCode, 11); // joined by a typed address
            EXPECT_EQ(kClient.m_kView.m_kAlertTexts[0], "Could not join that game.");
            EXPECT_EQ(kClient.State(), CMultiSession::STATE_IDLE);
        } else {
            ASSERT_NE(kClient.Client(), nullptr);
            EXPECT_EQ(kClient.Client()->GetJoinRequestsSent(), r.iRequests);
            EXPECT_EQ(kClient.Client()->GetPhase(), CNetClient::PHASE_JOINING);
        }
    }
    ASSERT_TRUE(TickUntil({&kServer}, [&] { return kRequests.Count(kNetMsgJoinRequest) == 30; }));
}

TEST(NetScheduleTest, KartStatesLeaveThirtyTimesASecondWithoutCatchUpBursts)
{
    Machine kHost("Host", 1);
    const std::uint16_t usPort = HostLobby(kHost);
    Machine kAnna("Anna");
    ASSERT_TRUE(Join(kAnna, usPort, {&kHost}));
    ASSERT_TRUE(Loaded(kHost, {&kAnna}));

    // A stall first: one state, and the schedule starts again from that moment.
    struct Row {
        float fElapsed;
        int iFrames;
        const char* pcSends; // per frame
    };
    const Row akRows[] = {
        {0.5f, 1, "1"},
        {1.0f / 60.0f, 8, "01010101"},
        {0.5f, 1, "1"},
        {1.0f / 100.0f, 10, "0001001001"},
        {1.0f / 30.0f, 4, "1111"},
    };
    for (const Row& r : akRows) {
        std::string kSends;
        for (int i = 0; i < r.iFrames; ++i) {
            const std::uint32_t uiBefore = Sent(kAnna, kNetMsgKartState);
            kAnna.Step(r.fElapsed);
            kSends += std::to_string(Sent(kAnna, kNetMsgKartState) - uiBefore);
        }
        EXPECT_EQ(kSends, r.pcSends) << r.fElapsed;
    }
    // Over a second of fast frames: 30 states, never two in one frame.
    std::uint32_t uiStart = Sent(kAnna, kNetMsgKartState);
    for (int i = 0; i < 250; ++i) {
        const std::uint32_t uiBefore = Sent(kAnna, kNetMsgKartState);
        kAnna.Step(1.0f / 250.0f);
        ASSERT_LE(Sent(kAnna, kNetMsgKartState) - uiBefore, 1u);
    }
    EXPECT_NEAR(static_cast<int>(Sent(kAnna, kNetMsgKartState) - uiStart), 30, 1);

    // A kart that has ended its race sends nothing more.
    kAnna.Race()->GetContestant(0)->GetKartRecord()->Activity = ACTIVITY_FINISHED;
    uiStart = Sent(kAnna, kNetMsgKartState);
    kAnna.Step(0.5f);
    kAnna.Step(0.5f);
    EXPECT_EQ(Sent(kAnna, kNetMsgKartState), uiStart);
}

// Counts the loaded reports and passes everything on to the session controller.
class CountingListener : public CSessionLobbyListener {
public:
    using CSessionLobbyListener::CSessionLobbyListener;
    void OnPlayerLoaded(int iKartNumber) override
    {
        ++m_aiLoaded[iKartNumber & 7];
        CSessionLobbyListener::OnPlayerLoaded(iKartNumber);
    }
    int m_aiLoaded[8] = {};
};

TEST(NetScheduleTest, HostSendsItsClockAndTheStatesAtTheRatesOfCountdownAndRace)
{
    Machine kHost("Host", 1);
    const std::uint16_t usPort = HostLobby(kHost);
    CountingListener kCounting(&kHost.Session());
    kHost.m_kDriver.SetLobbyListener(&kCounting);
    Machine kAnna("Anna");
    ASSERT_TRUE(Join(kAnna, usPort, {&kHost}));
    // No race start yet: the countdown stays while the host's schedules are measured.
    kHost.m_kLink.m_bStartRace = false;
    ASSERT_TRUE(Loaded(kHost, {&kAnna}));
    ASSERT_TRUE(RunUntil({&kHost, &kAnna}, kFrame, [&] { return kHost.State() == CMultiSession::STATE_COUNTDOWN; }));
    // The 20th state of each player reported it loaded, once.
    EXPECT_EQ(kCounting.m_aiLoaded[7], 1);
    EXPECT_EQ(kCounting.m_aiLoaded[6], 1);

    struct Row {
        float fElapsed;
        int iFrames;
        const char* pcClocks; // message 16 per frame
    };
    // Anna is not stepped: her clock messages arrive, and her states would be stale anyway.
    auto Measure = [&](const Row& r, std::string& kStates) {
        std::string kClocks;
        for (int i = 0; i < r.iFrames; ++i) {
            const std::uint32_t uiClocks = Sent(kHost, kNetMsgRaceClock);
            const std::uint32_t uiStates = Sent(kHost, kNetMsgAllKartStates);
            kHost.Step(r.fElapsed);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            kClocks += std::to_string(Sent(kHost, kNetMsgRaceClock) - uiClocks);
            kStates += std::to_string(Sent(kHost, kNetMsgAllKartStates) - uiStates);
        }
        return kClocks;
    };
    std::string kStates;
    // Countdown: the clock every 0.1 s (after a 0.3 s stall: once, then 0.2 s later), the
    // states at most every 0.05 s.
    const Row akCountdown[] = {{0.3f, 1, "1"}, {0.05f, 4, "0001"}, {0.05f, 4, "0101"}};
    for (const Row& r : akCountdown)
        EXPECT_EQ(Measure(r, kStates), r.pcClocks) << r.fElapsed;
    kStates.clear();
    Measure({1.0f / 60.0f, 60, ""}, kStates);
    EXPECT_EQ(kStates.find("11"), std::string::npos) << kStates;
    EXPECT_NEAR(std::count(kStates.begin(), kStates.end(), '1'), 20, 1) << kStates;

    // The race: the clock every 0.5 s (after a 1.0 s stall: once, then 1.0 s later), the
    // states every 1/30 s.
    kHost.m_kLink.m_bStartRace = true;
    ASSERT_TRUE(RunUntil({&kHost, &kAnna}, kFrame, [&] { return kHost.State() == CMultiSession::STATE_RACING; }));
    const Row akRace[] = {{1.0f, 1, "1"}, {0.25f, 4, "0001"}, {0.25f, 2, "01"}};
    for (const Row& r : akRace)
        EXPECT_EQ(Measure(r, kStates), r.pcClocks) << r.fElapsed;
    kStates.clear();
    Measure({1.0f / 60.0f, 60, ""}, kStates);
    EXPECT_EQ(kStates.find("11"), std::string::npos) << kStates;
    EXPECT_NEAR(std::count(kStates.begin(), kStates.end(), '1'), 30, 1) << kStates;
    // Still one report per player however many states followed.
    EXPECT_EQ(kCounting.m_aiLoaded[7], 1);
    EXPECT_EQ(kCounting.m_aiLoaded[6], 1);
}

} // namespace
