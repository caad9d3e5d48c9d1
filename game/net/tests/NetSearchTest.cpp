// The server search on loopback: one row per host with its round-trip time, the search's
// end after five seconds, and no datagram off this machine.
#include "NetPlayTestSupport.h"

#include "game/net/CNetServerSearch.h"
#include "platform/winsock/WinsockFaults.h"

using namespace netplay;
using namespace nettest;

namespace {

std::vector<std::uint32_t> g_kDestinations;

void Watch(std::uint32_t uiAddress, std::uint16_t)
{
    g_kDestinations.push_back(uiAddress);
}

TEST(NetSearchTest, EachHostAnsweringGivesOneRowWithItsRoundTripTimeAndTheSearchEndsAfterFiveSeconds)
{
    g_kDestinations.clear();
    ws2::SetSendToWatch(&Watch);
    Machine kHost("Host", 1);
    const std::uint16_t usPort = HostLobby(kHost);
    Machine kAnna("Anna");
    ASSERT_TRUE(Join(kAnna, usPort, {&kHost}));

    Machine kSearcher("Bert");
    NetSession::SetDiscoveryCounter(NetSession::kDiscoveryCounterStart);
    kSearcher.Session().SearchServers(usPort);
    EXPECT_TRUE(kSearcher.Session().IsSearching());
    std::vector<std::string> kRowsAt1s;
    for (int i = 0; i < 330; ++i) { // 5.5 s of frames
        kSearcher.Step(kFrame);
        kHost.Step(kFrame);
        kAnna.Step(kFrame);
        if (i == 60)
            kRowsAt1s = kSearcher.m_kView.m_kServerRows;
        // Replies to later discovery requests come from the same host: no second query.
        if (CNetServerSearch* pkSearch = kSearcher.m_kDriver.GetServerSearch())
        {
            EXPECT_LE(pkSearch->GetHosts().size(), 1u);
        }
        if (i == 290)
        {
            EXPECT_TRUE(kSearcher.Session().IsSearching());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ws2::SetSendToWatch(nullptr);
    // One frame from the question to the answer: 16 ms.
    EXPECT_EQ(kRowsAt1s, (std::vector<std::string>{"Test host|2/8|16|ready"}));
    EXPECT_EQ(kSearcher.m_kView.m_kServerRows.size(), 1u);
    ASSERT_EQ(kSearcher.Session().GetServerList().size(), 1u);
    EXPECT_EQ(kSearcher.Session().GetServerList()[0].m_kAddress.substr(0, 10), "127.0.0.1:");
    EXPECT_FALSE(kSearcher.Session().IsSearching());
    EXPECT_EQ(kSearcher.m_kDriver.GetServerSearch(), nullptr);
    // Several discovery requests went out, every datagram of the three to loopback.
    EXPECT_GE(kSearcher.Endpoint().GetTraffic().auiSent[253], 2u);
    ASSERT_FALSE(g_kDestinations.empty());
    for (std::uint32_t uiAddress : g_kDestinations)
        EXPECT_EQ(uiAddress >> 24, 127u) << std::hex << uiAddress;

    // The row leads to the host.
    kSearcher.m_kView.m_iSelectedServer = 0;
    kSearcher.Session().JoinSelectedServer();
    ASSERT_TRUE(RunUntil({&kSearcher, &kHost, &kAnna}, kFrame,
                         [&] { return kSearcher.State() == CMultiSession::STATE_LOBBY; }));
    EXPECT_EQ(kSearcher.Client()->GetOwnSlot(), 5);
}

} // namespace
