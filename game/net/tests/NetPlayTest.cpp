// Network play between machines in one process on loopback: joining and kart numbers, the
// lobby, a race from setup to results and back to the lobby, players who leave.
#include "NetPlayTestSupport.h"

#include "game/net/NetGameMessages.h"

#include <cstring>

using namespace netplay;
using namespace nettest;

namespace {

std::vector<int> KartNumbers(Machine& k)
{
    std::vector<int> kNumbers;
    for (const CPilotProfile& kEntry : k.Menu()->GetRoster())
        kNumbers.push_back(kEntry.PlayerId);
    return kNumbers;
}

TEST(NetPlayTest, PlayersGetKartNumbersFromSevenDownAndAFreedOneIsReused)
{
    Machine kHost("Host", 2);
    const std::uint16_t usPort = HostLobby(kHost);
    EXPECT_EQ(kHost.Client()->GetOwnSlot(), 7);
    EXPECT_EQ(KartNumbers(kHost), (std::vector<int>{7}));

    Machine kAnna("Anna");
    Machine kBert("Bert");
    ASSERT_TRUE(JoinInTurn(usPort, kHost, {&kAnna, &kBert}));
    EXPECT_EQ(kAnna.Client()->GetOwnSlot(), 6);
    EXPECT_EQ(kBert.Client()->GetOwnSlot(), 5);
    // Each machine's roster starts with its own player; the others follow in the order
    // the server announced them.
    EXPECT_EQ(KartNumbers(kHost), (std::vector<int>{7, 6, 5}));
    EXPECT_EQ(KartNumbers(kAnna), (std::vector<int>{6, 7, 5}));
    EXPECT_EQ(KartNumbers(kBert), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(kBert.Menu()->FindEntry(6)->Name, "Anna");
    // The joiners took the host's circuits.
    ASSERT_NE(kBert.Menu()->GetDescription(), nullptr);
    EXPECT_EQ(kBert.Menu()->GetDescription()->CircuitCount(), 2);
    EXPECT_EQ(kBert.Menu()->GetDescription()->Circuits[1].TrackIndex, 1);

    // Chat goes to everybody, the sender included, with the sender's name.
    kAnna.m_kDriver.SendChat("hello");
    ASSERT_TRUE(RunUntil({&kHost, &kAnna, &kBert}, kFrame, [&] {
        return kHost.Session().GetChatLines().back().kText == "Anna: hello" &&
               kAnna.Session().GetChatLines().back().kText == "Anna: hello" &&
               kBert.Session().GetChatLines().back().kText == "Anna: hello";
    }));
    EXPECT_EQ(kBert.Session().GetChatLines().back().iSender, 6);

    // Anna leaves: the others drop her, and the next player gets her kart number.
    kAnna.Session().Leave();
    ASSERT_TRUE(RunUntil({&kHost, &kBert}, kFrame, [&] {
        return kHost.Menu()->GetRosterSize() == 2 && kBert.Menu()->GetRosterSize() == 2;
    }));
    EXPECT_EQ(kHost.Session().GetChatLines().back().kText, "'Anna' has left.");
    Machine kCarl("Carl");
    ASSERT_TRUE(Join(kCarl, usPort, {&kHost, &kBert}));
    EXPECT_EQ(kCarl.Client()->GetOwnSlot(), 6);
}

TEST(NetPlayTest, ARaceGoesFromReadyFlagsToResultsAndBackToTheLobbyTwice)
{
    Machine kHost("Host", 2);
    const std::uint16_t usPort = HostLobby(kHost);
    Machine kAnna("Anna");
    Machine kBert("Bert");
    ASSERT_TRUE(JoinInTurn(usPort, kHost, {&kAnna, &kBert}));
    const auto All = {&kHost, &kAnna, &kBert};

    for (int iRace = 0; iRace < 2; ++iRace) {
        SCOPED_TRACE(iRace);
        // Ready flags reach the others with the lobby's profile messages (every 0.5 s).
        kAnna.Session().SetLocalReady(true);
        kBert.Session().SetLocalReady(true);
        float fWaited = 0.0f;
        ASSERT_TRUE(RunUntil(All, kFrame, [&] {
            fWaited += kFrame;
            return kHost.Menu()->FindEntry(6)->ReadyLoadGame && kHost.Menu()->FindEntry(5)->ReadyLoadGame &&
                   kBert.Menu()->FindEntry(6)->ReadyLoadGame && kAnna.Menu()->FindEntry(5)->ReadyLoadGame;
        }));
        EXPECT_LE(fWaited, 0.6f);
        EXPECT_EQ(kHost.State(), CMultiSession::STATE_LOBBY); // the host is not ready yet

        // The host's click sends the race setup; every machine loads its race and starts
        // sending its kart's state.
        kHost.Session().SetLocalReady(true);
        EXPECT_FALSE(kHost.Session().IsLocalPlayerReady());
        ASSERT_TRUE(RunUntil(All, kFrame, [&] { return AllIn(All, CMultiSession::STATE_LOADED); }));
        for (Machine* pk : All) {
            EXPECT_EQ(pk->m_kLink.Count("start race"), static_cast<std::size_t>(iRace + 1));
            EXPECT_EQ(pk->Race()->GetContestantCount(), 3);
            // The host's start order reached everybody.
            EXPECT_EQ(pk->Race()->GetDescription()->Ranking[0], 7);
            EXPECT_EQ(pk->Race()->GetDescription()->Ranking[2], 5);
        }
        EXPECT_EQ(kHost.m_kLink.Count("start order"), static_cast<std::size_t>(iRace + 1));

        // The host counts a player loaded at its 20th state and starts the countdown when all
        // are; the clients start theirs at the host's first clock, whose clocks then only move
        // forward.
        ASSERT_TRUE(RunUntil(All, kFrame, [&] { return kHost.State() == CMultiSession::STATE_COUNTDOWN; }));
        for (int iKart : {5, 6, 7})
            EXPECT_TRUE(kHost.Session().IsSlotLoaded(iKart));
        EXPECT_EQ(kHost.Server()->GetPlayer(6)->m_iStateCount, CNetServer::kLoadedStateCount);
        float afLastClock[3] = {-1e9f, -1e9f, -1e9f};
        bool bBackwards = false;
        ASSERT_TRUE(RunUntil(All, kFrame, [&] {
            int i = 0;
            for (Machine* pk : {&kAnna, &kBert}) {
                if (pk->State() >= CMultiSession::STATE_COUNTDOWN && pk->Race()->m_fRaceClock > -100.0f) {
                    bBackwards = bBackwards || pk->Race()->m_fRaceClock < afLastClock[i];
                    afLastClock[i] = pk->Race()->m_fRaceClock;
                }
                ++i;
            }
            return AllIn(All, CMultiSession::STATE_RACING);
        }));
        EXPECT_FALSE(bBackwards);
        // A client's clock follows the host's within the clock messages' interval.
        EXPECT_NEAR(kAnna.Race()->m_fRaceClock, kHost.Race()->m_fRaceClock, 0.2f);
        EXPECT_EQ(kAnna.Client()->GetPhase(), CNetClient::PHASE_RACE);
        EXPECT_EQ(kHost.Server()->GetRacePhase(), CNetServer::PHASE_RACE);
        // Other karts move by the states relayed through the host, never by one's own.
        EXPECT_GT(kBert.m_kLink.m_aiControls[kBert.Race()->SlotOfKart(6)], 0);
        EXPECT_EQ(kBert.m_kLink.m_aiControls[0], 0);

        // The host's laps and finished karts reach the others by kart number. The lap comes
        // through the driver's lap call, as the race's track followers give it.
        const int iAnnaOnHost = kHost.Race()->SlotOfKart(6);
        static_cast<CDriver&>(kHost.m_kDriver).OnKartLap(iAnnaOnHost, 1, 61.25f, true);
        kHost.m_kDriver.OnKartStatus(iAnnaOnHost, 2);
        const std::string kAnnaOnBert = std::to_string(kBert.Race()->SlotOfKart(6));
        ASSERT_TRUE(RunUntil(All, kFrame, [&] {
            return kBert.m_kLink.Count("lap " + kAnnaOnBert + " 1 61.25 1") == 1 &&
                   kAnna.m_kLink.Count("lap 0 1 61.25 1") == 1 &&
                   kHost.m_kLink.Count("lap " + std::to_string(iAnnaOnHost) + " 1 61.25 1") == 1 &&
                   kBert.m_kLink.Count("status " + kAnnaOnBert + " 2") == 1;
        }));
        EXPECT_EQ(kHost.m_kLink.Count("status"), 0u); // the host's own status does not come back

        // The host's results go to every machine, which then ends its network race.
        CNetRaceResults kResults;
        for (int i = 0; i < 8; ++i) {
            kResults.m_afSpeed[i] = 20.0f + i;
            kResults.m_afRaceTime[i] = i >= 5 ? 120.0f + i : 0.0f;
            kResults.m_aucOrder[i] = static_cast<std::uint8_t>(i < 3 ? 7 - i : 0);
        }
        kHost.m_kDriver.OnRaceResults(&kResults);
        ASSERT_TRUE(RunUntil(All, kFrame, [&] {
            return kHost.m_kLink.m_iResults == iRace + 1 && kAnna.m_kLink.m_iResults == iRace + 1 &&
                   kBert.m_kLink.m_iResults == iRace + 1;
        }));
        for (Machine* pk : All) {
            EXPECT_EQ(std::memcmp(&pk->m_kLink.m_kResults.m_afSpeed, &kResults.m_afSpeed, sizeof kResults.m_afSpeed), 0);
            EXPECT_EQ(std::memcmp(pk->m_kLink.m_kResults.m_aucOrder, kResults.m_aucOrder, 8), 0);
            EXPECT_EQ(pk->Client()->GetPhase(), CNetClient::PHASE_RESULTS);
        }
        EXPECT_EQ(kHost.Server()->GetRacePhase(), CNetServer::PHASE_LOBBY);

        // The host's menus come back: it returns to the lobby and takes the others there.
        kHost.m_kLink.m_bMenuPending = true;
        ASSERT_TRUE(RunUntil(All, kFrame, [&] { return AllIn(All, CMultiSession::STATE_LOBBY) && kAnna.Menu() && kBert.Menu(); }));
        for (Machine* pk : All) {
            EXPECT_EQ(pk->Client()->GetPhase(), CNetClient::PHASE_LOBBY);
            EXPECT_EQ(pk->Menu()->GetRosterSize(), 3);
        }
    }
    EXPECT_EQ(kHost.m_kDriver.GetDroppedCount() + kAnna.m_kDriver.GetDroppedCount() + kBert.m_kDriver.GetDroppedCount(), 0u);
}

} // namespace
