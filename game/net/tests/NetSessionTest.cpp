// The session: handler order and removal, the discovery schedule and discovery on loopback.
#include "NetTestSupport.h"

#include "game/net/NetAddress.h"
#include "platform/winsock/WinsockFaults.h"

#include <algorithm>

using namespace nettest;

namespace {

// Destinations of every datagram the process asks to send while it is installed.
std::vector<std::uint32_t> g_kSentTo;
void RecordSendTo(std::uint32_t uiAddress, std::uint16_t) { g_kSentTo.push_back(uiAddress); }
struct SendToLog {
    SendToLog()
    {
        g_kSentTo.clear();
        ws2::SetSendToWatch(&RecordSendTo);
    }
    ~SendToLog()
    {
        ws2::SetSendToWatch(nullptr);
        ws2::ClearFaults();
    }
};

TEST(NetSessionTest, HandlersSeeAMessageInOrderUntilOneTakesIt)
{
    Node kNode;
    NetSession& kSession = kNode.kSession;
    Recorder kPasses(false);
    Recorder kTakes(true);
    Recorder kLate(true);
    EXPECT_EQ(kSession.AddHandler(kReliableType, &kPasses), 1);
    EXPECT_EQ(kSession.AddHandler(kReliableType, &kTakes), 2);
    EXPECT_EQ(kSession.AddHandler(kReliableType, &kLate), 3);
    EXPECT_EQ(kSession.AddHandler(kFastType, &kLate), 4);

    kSession.Dispatch(kSession.CreateMessage(kReliableType));
    EXPECT_EQ(kPasses.m_kSeen.size(), 1u);
    EXPECT_EQ(kTakes.m_kSeen.size(), 1u);
    EXPECT_EQ(kLate.m_kSeen.size(), 0u);

    // A handler that removes itself and another one while the message is being offered.
    kPasses.m_kOnMessage = [&](NetMessage*) {
        kSession.RemoveHandler(kReliableType, &kPasses);
        kSession.RemoveHandler(kReliableType, &kTakes);
    };
    kSession.Dispatch(kSession.CreateMessage(kReliableType));
    EXPECT_EQ(kPasses.m_kSeen.size(), 2u);
    EXPECT_EQ(kTakes.m_kSeen.size(), 1u);
    EXPECT_EQ(kLate.m_kSeen.size(), 1u);
    EXPECT_EQ(kSession.GetHandlerCount(), 2u);

    // A type with no handler is dropped; the factory has no object for an unknown type.
    kSession.Dispatch(kSession.CreateMessage(kSequencedType));
    EXPECT_EQ(kSession.CreateMessage(77), nullptr);
}

TEST(NetSessionTest, SearchingRemovesEarlierReplyHandlers)
{
    Node kNode;
    Recorder kA;
    Recorder kB;
    kNode.kSession.AddHandler(254, &kA);
    kNode.kSession.AddHandler(254, &kB);
    kNode.kSession.AddHandler(253, &kA);
    kNode.kSession.SetSearching(FreePort());
    EXPECT_EQ(kNode.kSession.GetHandlerCount(), 1u);
    kNode.kSession.SetSearching(0);
    EXPECT_EQ(kNode.kSession.GetDiscoveryPort(), 0);
}

TEST(NetSessionTest, DiscoveryRequestsGoOutEvery100TicksOnOneCounterForTheProgram)
{
    Node kNode;
    NetSession::SetDiscoveryCounter(NetSession::kDiscoveryCounterStart);
    const std::uint16_t usPort = FreePort();
    kNode.kSession.SetSearching(usPort);
    kNode.kSession.Tick();
    EXPECT_EQ(NetSession::GetDiscoveryCounter(), 0); // the first tick sent one
    for (int i = 0; i < 99; ++i)
        kNode.kSession.Tick();
    EXPECT_EQ(NetSession::GetDiscoveryCounter(), 99);
    kNode.kSession.Tick();
    EXPECT_EQ(NetSession::GetDiscoveryCounter(), 0);

    // Stopped after 40 ticks and started again: the next request is 60 ticks away.
    for (int i = 0; i < 40; ++i)
        kNode.kSession.Tick();
    kNode.kSession.SetSearching(0);
    for (int i = 0; i < 25; ++i)
        kNode.kSession.Tick();
    kNode.kSession.SetSearching(usPort);
    for (int i = 0; i < 59; ++i)
        kNode.kSession.Tick();
    EXPECT_EQ(NetSession::GetDiscoveryCounter(), 99);
    kNode.kSession.Tick();
    EXPECT_EQ(NetSession::GetDiscoveryCounter(), 0);
    // Broadcasts that the network cannot carry are not failures of the session.
    EXPECT_LT(kNode.kSession.GetErrorLevel(), kNetErrorUdp);
    EXPECT_TRUE(kNode.Endpoint().IsMainUdpOpen());
}

TEST(NetSessionTest, ASearchingSessionFindsAHostOnLoopbackAndReadsItsAnswer)
{
    Node kHost;
    const std::uint16_t usPort = FreePort();
    kHost.kSession.SetHostingPort(usPort);
    kHost.kRecorder.Register(kHost.kSession, {253});
    Node kSearcher;
    kHost.kSession.Tick();
    NetSession::SetDiscoveryCounter(NetSession::kDiscoveryCounterStart);
    kSearcher.kSession.SetSearching(usPort); // reply handlers are registered after this
    kSearcher.kRecorder.Register(kSearcher.kSession, {254});

    ASSERT_TRUE(TickUntil({&kSearcher.kSession, &kHost.kSession}, [&] { return kSearcher.kRecorder.Count(254) > 0; }));
    const Seen* pReply = kSearcher.kRecorder.Last(254);
    EXPECT_EQ(pReply->pSource, nullptr);
    const std::string kSuffix = ":" + std::to_string(usPort);
    ASSERT_GT(pReply->kSender.size(), kSuffix.size());
    EXPECT_EQ(pReply->kSender.substr(pReply->kSender.size() - kSuffix.size()), kSuffix);
    // The host answered and still offered the request to its own handler.
    EXPECT_GT(kHost.kRecorder.Count(253), 0u);
    const std::string kFrom = kHost.kRecorder.Last(253)->kSender;
    const std::string kSearcherPort = ":" + std::to_string(kSearcher.Endpoint().GetUdpPort());
    EXPECT_EQ(kFrom.substr(kFrom.rfind(':')), kSearcherPort);

    // A session that does not host does not answer.
    kHost.kSession.SetHostingPort(0);
    kSearcher.kRecorder.m_kSeen.clear();
    NetSession::SetDiscoveryCounter(NetSession::kDiscoveryCounterStart);
    TickRounds({&kSearcher.kSession, &kHost.kSession}, 20);
    EXPECT_EQ(kSearcher.kRecorder.Count(254), 0u);
}

TEST(NetSessionTest, ASearchInATestProgramSendsOnlyToLoopback)
{
    // Set for this program before main, like in every test program that links the network.
    EXPECT_EQ(GetNetSearchBroadcast(), kNetLoopbackBroadcast);
    Node kNode;
    SendToLog kLog;
    NetSession::SetDiscoveryCounter(NetSession::kDiscoveryCounterStart);
    kNode.kSession.SetSearching(FreePort());
    for (int i = 0; i < 250; ++i)
        kNode.kSession.Tick();
    kNode.kSession.SetSearching(0);
    ASSERT_EQ(g_kSentTo.size(), 3u);
    for (std::uint32_t uiTarget : g_kSentTo)
        EXPECT_EQ(uiTarget >> 24, 127u) << FormatNetAddress(uiTarget, 0);
}

TEST(NetSessionTest, TheLanSearchGoesToTheLimitedBroadcastAndEachInterfacesOwn)
{
    // Seen at the socket layer with every send failing, so nothing leaves the machine.
    Node kNode;
    SendToLog kLog;
    SetNetSearchBroadcast(kNetLanBroadcast);
    ws2::InjectFault(ws2::FaultCall::SendTo, ws2::WSAENETUNREACH, 1000);
    NetSession::SetDiscoveryCounter(NetSession::kDiscoveryCounterStart);
    kNode.kSession.SetSearching(FreePort());
    kNode.kSession.Tick();
    kNode.kSession.SetSearching(0);
    SetNetSearchBroadcast(kNetLoopbackBroadcast);
    ASSERT_FALSE(g_kSentTo.empty());
    EXPECT_EQ(g_kSentTo.front(), kNetLanBroadcast);
    // Loopback is always up: its directed broadcast follows the limited one.
    EXPECT_NE(std::find(g_kSentTo.begin(), g_kSentTo.end(), kNetLoopbackBroadcast), g_kSentTo.end());
    EXPECT_LT(kNode.kSession.GetErrorLevel(), kNetErrorUdp);
}

TEST(NetSessionTest, StopEndsTheEndpointAndKeepsTheHandlers)
{
    Node kNode;
    Recorder kHandler;
    kNode.kSession.AddHandler(kFastType, &kHandler);
    EXPECT_EQ(kNode.kSession.GetState(), kNetSessionRunning);
    kNode.kSession.Stop();
    EXPECT_EQ(kNode.kSession.GetState(), kNetSessionStopped);
    EXPECT_EQ(kNode.kSession.GetEndpoint(), nullptr);
    EXPECT_EQ(kNode.kSession.CreateMessage(kFastType), nullptr);
    EXPECT_EQ(kNode.kSession.Connect("127.0.0.1:1"), nullptr);
    EXPECT_EQ(kNode.kSession.GetHandlerCount(), 1u);
    kNode.kSession.Tick();

    kNode.kSession.RaiseErrorLevel(4);
    kNode.kSession.RaiseErrorLevel(2);
    EXPECT_EQ(kNode.kSession.GetErrorLevel(), 4);
    kNode.kSession.ClearErrorLevel();
    EXPECT_EQ(kNode.kSession.GetErrorLevel(), 0);
}

TEST(NetSessionTest, LocalAddressesAreAskedOnceAndKept)
{
    Node kNode;
    const std::vector<std::uint32_t>* pFirst = kNode.kSession.GetLocalAddresses();
    ASSERT_NE(pFirst, nullptr);
    const std::vector<std::uint32_t> kCopy = *pFirst;
    EXPECT_EQ(*kNode.kSession.GetLocalAddresses(), kCopy);
    NetSession kBase;
    EXPECT_EQ(kBase.GetLocalAddresses(), nullptr);
}

} // namespace
