// A race of three machines while a hostile peer sends the host random and malformed frames
// and datagrams: nothing breaks, the bad input is dropped and counted, and the race ends
// with the same results everywhere. The closed notice forged on the wire drops nobody, and
// neither does a burst of kart states whose forged sequence numbers walk round the counter;
// kart states forged beside the race, as a forger who cannot see the traffic numbers them,
// are never taken.
#include "NetPlayTestSupport.h"

#include "game/net/CNetServerConnection.h"
#include "game/net/NetConnection.h"
#include "game/net/NetGameMessages.h"
#include "game/net/NetSystemMessages.h"
#include "game/net/tools/ForgedKartStates.h"
#include "game/net/tools/ForgedSequenceWalk.h"
#include "game/net/tools/NetHostilePeer.h"

#include <cstring>

using namespace netplay;
using namespace nettest;

namespace {

// A datagram of any bytes, sent through a machine's own endpoint: from its own address.
class WireBytes : public NetDatagramMessage {
public:
    explicit WireBytes(std::vector<std::uint8_t> kBytes) : NetDatagramMessage(kBytes[0]), m_kBytes(std::move(kBytes)) {}
    std::uint16_t Write(std::uint8_t* pBuffer, std::size_t uiCapacity) override
    {
        const std::size_t uiSize = std::min(uiCapacity, m_kBytes.size());
        std::memcpy(pBuffer, m_kBytes.data(), uiSize);
        return static_cast<std::uint16_t>(uiSize);
    }

private:
    std::vector<std::uint8_t> m_kBytes;
};

// Anna joins the host's lobby and both race for half a second: Anna's slot at the host and
// the connections on which each side's kart states go to the other.
void JoinAndRace(Machine& kHost, std::uint16_t usPort, Machine& kAnna, const CNetPlayerSlot*& rpkAnnaAtHost,
                 NetConnection*& rpToHost, NetConnection*& rpToAnna)
{
    ASSERT_TRUE(Join(kAnna, usPort, {&kHost}));
    const auto All = {&kHost, &kAnna};
    ASSERT_TRUE(Loaded(kHost, {&kAnna}));
    ASSERT_TRUE(RunUntil(All, kFrame, [&] { return AllIn(All, CMultiSession::STATE_RACING); }));
    RunFrames(All, kFrame, 30);
    rpkAnnaAtHost = kHost.Server()->GetPlayer(6);
    ASSERT_NE(rpkAnnaAtHost, nullptr);
    rpToHost = kAnna.Client()->GetConnection();
    rpToAnna = rpkAnnaAtHost->m_pkConnection->GetConnection();
    ASSERT_NE(rpToHost, nullptr);
    ASSERT_NE(rpToAnna, nullptr);
}

TEST(NetHostileTest, ARaceEndsWithTheSameResultsWhileAHostilePeerSendsGarbage)
{
    Machine kHost("Host", 1);
    const std::uint16_t usPort = HostLobby(kHost);
    Machine kAnna("Anna");
    Machine kBert("Bert");
    ASSERT_TRUE(JoinInTurn(usPort, kHost, {&kAnna, &kBert}));
    const auto All = {&kHost, &kAnna, &kBert};

    NetHostilePeer kHostile(usPort, 7, 60, 600);
    double dWorstHostFrame = 0.0;
    auto Run = [&](const std::function<bool()>& kDone, int iMaxFrames = 20000) {
        for (int i = 0; i < iMaxFrames; ++i) {
            if (kDone())
                return true;
            kHostile.Step();
            const auto kStart = std::chrono::steady_clock::now();
            kHost.Step(kFrame);
            dWorstHostFrame =
                std::max(dWorstHostFrame, std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count());
            kAnna.Step(kFrame);
            kBert.Step(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return kDone();
    };

    ASSERT_TRUE(Loaded(kHost, {&kAnna, &kBert}));
    ASSERT_TRUE(Run([&] { return AllIn(All, CMultiSession::STATE_RACING); }));
    // Two seconds of racing under fire, then the host's results.
    Run([] { return false; }, 120);
    EXPECT_TRUE(AllIn(All, CMultiSession::STATE_RACING));
    CNetRaceResults kResults;
    for (int i = 0; i < 8; ++i) {
        kResults.m_afSpeed[i] = 10.0f + i;
        kResults.m_afRaceTime[i] = 100.0f + i;
        kResults.m_aucOrder[i] = static_cast<std::uint8_t>(7 - i);
    }
    kHost.m_kDriver.OnRaceResults(&kResults);
    ASSERT_TRUE(Run([&] {
        return kHost.m_kLink.m_iResults == 1 && kAnna.m_kLink.m_iResults == 1 && kBert.m_kLink.m_iResults == 1;
    }));
    // Member by member: the class is polymorphic, so its bytes include the table pointer.
    for (Machine* pk : All) {
        const CNetRaceResults& kGot = pk->m_kLink.m_kResults;
        EXPECT_EQ(std::memcmp(kGot.m_afSpeed, kResults.m_afSpeed, sizeof kResults.m_afSpeed), 0);
        EXPECT_EQ(std::memcmp(kGot.m_afBestLap, kResults.m_afBestLap, sizeof kResults.m_afBestLap), 0);
        EXPECT_EQ(std::memcmp(kGot.m_afRaceTime, kResults.m_afRaceTime, sizeof kResults.m_afRaceTime), 0);
        EXPECT_EQ(std::memcmp(kGot.m_aucOrder, kResults.m_aucOrder, sizeof kResults.m_aucOrder), 0);
    }
    // Back in the lobby, still three players: the hostile peer never joined.
    kHost.m_kLink.m_bMenuPending = true;
    ASSERT_TRUE(Run([&] { return AllIn(All, CMultiSession::STATE_LOBBY) && kAnna.Menu() && kBert.Menu(); }));
    EXPECT_EQ(kHost.Menu()->GetRosterSize(), 3);
    EXPECT_EQ(kAnna.Menu()->GetRosterSize(), 3);

    while (kHostile.Step())
        kHost.Step(kFrame);
    const std::uint32_t uiDropped = kHost.m_kDriver.GetDroppedCount() + kHost.Endpoint().GetDroppedCount() +
                                    kHost.m_kDriver.GetSession()->GetUnhandledCount();
    EXPECT_GT(uiDropped, 100u);
    EXPECT_EQ(kHostile.GetConnections(), 60);
    EXPECT_EQ(kHostile.GetDatagrams(), 600);
    std::printf("hostile peer: %d connections, %d frames, %d datagrams; host dropped %u; worst host frame %.2f ms\n",
                kHostile.GetConnections(), kHostile.GetFrames(), kHostile.GetDatagrams(), uiDropped,
                dWorstHostFrame * 1000.0);
}

TEST(NetHostileTest, AClosedNoticeFromTheWireDropsNobodyFromARunningRace)
{
    Machine kHost("Host", 1);
    const std::uint16_t usPort = HostLobby(kHost);
    Machine kAnna("Anna");
    ASSERT_TRUE(Join(kAnna, usPort, {&kHost}));
    const auto All = {&kHost, &kAnna};
    ASSERT_TRUE(Loaded(kHost, {&kAnna}));
    ASSERT_TRUE(RunUntil(All, kFrame, [&] { return AllIn(All, CMultiSession::STATE_RACING); }));

    // The one byte of the closed notice, as a datagram from the player's UDP address to the
    // host, as a datagram from the host's port to the player, and as a frame on the player's
    // own connection.
    NetMsgDisconnect kForged;
    const std::string kAnnaUdp = LoopbackAddress(kAnna.Endpoint().GetUdpPort());
    const std::uint32_t uiHostDropped = kHost.Endpoint().GetDroppedCount();
    const std::uint32_t uiAnnaDropped = kAnna.Endpoint().GetDroppedCount();
    ASSERT_TRUE(kAnna.Endpoint().SendDatagram(&kForged, LoopbackAddress(usPort), false));
    ASSERT_TRUE(kHost.Endpoint().SendDatagram(&kForged, kAnnaUdp, true));
    ASSERT_NE(kAnna.Client()->GetConnection(), nullptr);
    ASSERT_TRUE(kAnna.Client()->GetConnection()->Send(&kForged));
    ASSERT_TRUE(RunUntil(All, kFrame, [&] {
        return kHost.Endpoint().GetDroppedCount() >= uiHostDropped + 2 &&
               kAnna.Endpoint().GetDroppedCount() >= uiAnnaDropped + 1;
    }));
    RunFrames(All, kFrame, 30);

    // Both stay in the race, connected, and the host still counts Anna as its player.
    EXPECT_TRUE(AllIn(All, CMultiSession::STATE_RACING));
    EXPECT_NE(kHost.Server()->GetPlayer(6), nullptr);
    EXPECT_FALSE(kHost.Race()->HasKartLeft(6));
    EXPECT_EQ(kHost.m_kLink.Count("race end"), 0u);
    EXPECT_EQ(kAnna.Client()->GetPhase(), CNetClient::PHASE_RACE);
    EXPECT_TRUE(kAnna.Client()->IsConnected());
    EXPECT_EQ(kAnna.m_kLink.Count("menu"), 0u);
}

TEST(NetHostileTest, AForgedSequenceWalkFromAPlayersAddressDropsNobody)
{
    Machine kHost("Host", 1);
    const std::uint16_t usPort = HostLobby(kHost);
    Machine kAnna("Anna");
    const auto All = {&kHost, &kAnna};
    const CNetPlayerSlot* pkAnnaAtHost = nullptr;
    NetConnection* pToHost = nullptr;
    NetConnection* pToAnna = nullptr;
    ASSERT_NO_FATAL_FAILURE(JoinAndRace(kHost, usPort, kAnna, pkAnnaAtHost, pToHost, pToAnna));
    ASSERT_GT(pkAnnaAtHost->m_iStateCount, 0);
    ASSERT_GT(kAnna.Client()->GetKartStatesTaken(), 0);

    // 10,000 kart states from Anna's address to the host and as many from the host's
    // hosting port to Anna, their numbers walking 2^20 at a time round the counter, then
    // running from afar and from 1; the race goes on between every 200 of them.
    const ForgedSequenceWalk kWalk(10000, 3);
    const std::string kAnnaUdp = LoopbackAddress(kAnna.Endpoint().GetUdpPort());
    for (int i = 0; i < kWalk.GetCount(); ++i) {
        WireBytes kToHost(ForgedSequenceWalk::KartState(kWalk.Sequence(i)));
        WireBytes kToAnna(ForgedSequenceWalk::AllKartStates(kWalk.Sequence(i)));
        ASSERT_TRUE(kAnna.Endpoint().SendDatagram(&kToHost, LoopbackAddress(usPort), false));
        ASSERT_TRUE(kHost.Endpoint().SendDatagram(&kToAnna, kAnnaUdp, true));
        if (i % 200 == 199)
            RunFrames(All, kFrame, 1);
    }
    RunFrames(All, kFrame, 1); // what is still queued

    // Each side takes the other's kart states again: at once where the forged numbers took
    // nothing, else once the numbers they left the filter on have gone quiet (the run from 1
    // passes a counter as low as these).
    // (The host's slot of a player it dropped is gone.)
    auto AnnaStatesAtHost = [&] { return kHost.Server()->GetPlayer(6) == pkAnnaAtHost ? pkAnnaAtHost->m_iStateCount : -1; };
    const int iHostCount = AnnaStatesAtHost();
    const int iAnnaCount = kAnna.Client()->GetKartStatesTaken();
    ASSERT_TRUE(RunUntil(All, kFrame, [&] {
        return AnnaStatesAtHost() > iHostCount && kAnna.Client()->GetKartStatesTaken() > iAnnaCount;
    }));

    // And from then on every one: two seconds of racing, nobody dropped.
    RunFrames(All, kFrame, 120);
    EXPECT_TRUE(AllIn(All, CMultiSession::STATE_RACING));
    EXPECT_EQ(kHost.Server()->GetPlayer(6), pkAnnaAtHost);
    EXPECT_FALSE(kHost.Race()->HasKartLeft(6));
    EXPECT_LT(pkAnnaAtHost->m_pkConnection->GetSilence(), 0.5f);
    EXPECT_LT(kAnna.Client()->GetSilence(), 0.5f);
    // Each side's filter stands at the other's counter (less what is still on its way).
    EXPECT_LE(pToHost->GetSendSequence() - pToAnna->GetHighestSequence(), 2u);
    EXPECT_LE(pToAnna->GetSendSequence() - pToHost->GetHighestSequence(), 2u);
    EXPECT_TRUE(kAnna.Client()->IsConnected());
}

TEST(NetHostileTest, KartStatesForgedBesideARaceAreNeverTaken)
{
    Machine kHost("Host", 1);
    const std::uint16_t usPort = HostLobby(kHost);
    Machine kAnna("Anna");
    const auto All = {&kHost, &kAnna};
    const CNetPlayerSlot* pkAnnaAtHost = nullptr;
    NetConnection* pToHost = nullptr;
    NetConnection* pToAnna = nullptr;
    ASSERT_NO_FATAL_FAILURE(JoinAndRace(kHost, usPort, kAnna, pkAnnaAtHost, pToHost, pToAnna));

    // For three seconds: four states every 1/30 s numbered from 0x70000001, six every 0.25 s
    // from 100 behind the peer's numbers, and the peer's own datagrams again a second later,
    // from Anna's address to the host and from the host's hosting port to Anna. Their states
    // carry the top speed of the speed byte, which neither machine's own karts reach here.
    const std::uint16_t usAnnaPort = kAnna.Endpoint().GetUdpPort();
    const std::string kAnnaUdp = LoopbackAddress(usAnnaPort);
    ForgedKartStates kForger(usPort, usAnnaPort, true, true,
                             ForgedKartStates::kFar | ForgedKartStates::kBehind | ForgedKartStates::kReplay);
    const auto kStart = std::chrono::steady_clock::now();
    auto Now = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count(); };
    // What the forger would read off the wire: each side's numbers as they go out.
    auto SeePeers = [&] {
        std::vector<std::uint8_t> kUp = {kNetMsgKartState, 0, 0, 0, 0};
        kUp.resize(5 + kNetKartStateSize, 0);
        std::vector<std::uint8_t> kDown = {kNetMsgAllKartStates, 0, 0, 0, 0, 0x80};
        kDown.resize(6 + kNetKartStateSize, 0);
        for (int i = 0; i < 4; ++i) {
            kUp[1 + i] = static_cast<std::uint8_t>(pToHost->GetSendSequence() >> (24 - 8 * i));
            kDown[1 + i] = static_cast<std::uint8_t>(pToAnna->GetSendSequence() >> (24 - 8 * i));
        }
        kForger.See(usAnnaPort, usPort, kUp, Now());
        kForger.See(usPort, usAnnaPort, kDown, Now());
    };
    const int iAnnaStates = pkAnnaAtHost->m_iStateCount;
    int iForgedAtHost = 0;
    int iForgedAtAnna = 0;
    while (Now() < 3.0) {
        SeePeers();
        for (const ForgedKartStates::Datagram& kDatagram : kForger.Due(Now())) {
            WireBytes kBytes(kDatagram.kPayload);
            if (kDatagram.usFrom == usAnnaPort)
                ASSERT_TRUE(kAnna.Endpoint().SendDatagram(&kBytes, LoopbackAddress(usPort), false));
            else
                ASSERT_TRUE(kHost.Endpoint().SendDatagram(&kBytes, kAnnaUdp, true));
        }
        RunFrames(All, kFrame, 1);
        iForgedAtHost += pkAnnaAtHost->m_aucState[kNetKartStateSize - 1] == 255;
        for (const CReplayFrame& kFrameSeen : kAnna.m_kLink.m_akLastControls)
            iForgedAtAnna += kFrameSeen.m_fSpeed > 40.0f;
    }
    for (const auto eDirection : {ForgedKartStates::kFromPlayer, ForgedKartStates::kToPlayer})
        for (const auto eKind : {ForgedKartStates::kFar, ForgedKartStates::kBehind, ForgedKartStates::kReplay})
            EXPECT_GT(kForger.GetSent(eDirection, eKind), 0) << eDirection << " " << eKind;
    EXPECT_EQ(iForgedAtHost, 0);
    EXPECT_EQ(iForgedAtAnna, 0);
    // Anna's own states went on being taken, and nobody was dropped.
    EXPECT_GT(pkAnnaAtHost->m_iStateCount, iAnnaStates);
    EXPECT_TRUE(AllIn(All, CMultiSession::STATE_RACING));
    EXPECT_EQ(kHost.Server()->GetPlayer(6), pkAnnaAtHost);
    EXPECT_FALSE(kHost.Race()->HasKartLeft(6));
    EXPECT_LE(pToHost->GetSendSequence() - pToAnna->GetHighestSequence(), 2u);
    EXPECT_LE(pToAnna->GetSendSequence() - pToHost->GetHighestSequence(), 2u);
}

} // namespace
