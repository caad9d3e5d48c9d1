// The transport end to end on loopback: a host and clients in one process, connections by
// address and by host name, the port handshake, every delivery class, disconnects, the
// sequence filter, TCP framing and the failure paths.
#include "NetTestSupport.h"

#include "game/net/NetHostLookup.h"
#include "platform/winsock/WinsockFaults.h"

using namespace nettest;

namespace {

class NetTransportTest : public ::testing::Test {
protected:
    void TearDown() override { ws2::ClearFaults(); }

    // A hosting node on a free port, recording everything a server sees.
    void Host(Node& kHost)
    {
        m_usPort = FreePort();
        kHost.kSession.SetHostingPort(m_usPort);
        kHost.kRecorder.Register(kHost.kSession, {249, 251, kFastType, kSequencedType, kReliableType, kDatagramType,
                                                  kOtherSequencedType});
        kHost.kSession.Tick(); // the hosting sockets open
        ASSERT_TRUE(kHost.Endpoint().IsListening());
    }
    std::string HostAddress() const { return "127.0.0.1:" + std::to_string(m_usPort); }

    std::uint16_t m_usPort = 0;
};

// The server-side connection of a raw peer, once its greeting is through.
NetConnection* GreetedConnection(Node& kHost, RawPeer& kPeer)
{
    for (std::size_t i = 0; i < kHost.Endpoint().GetConnectionCount(); ++i)
        if (kHost.Endpoint().GetConnection(i)->GetUdpAddress() == kPeer.UdpAddress())
            return kHost.Endpoint().GetConnection(i);
    return nullptr;
}

TEST_F(NetTransportTest, HostAndTwoClientsHandshakeExchangeEveryClassAndDisconnect)
{
    Node kHost;
    Host(kHost);
    Node kByAddress;
    Node kByName;
    for (Node* pClient : {&kByAddress, &kByName})
        pClient->kRecorder.Register(pClient->kSession, {250, 251, kSequencedType, kReliableType, kDatagramType});
    NetConnection* pToHostA = kByAddress.kSession.Connect(HostAddress());
    NetConnection* pToHostB = kByName.kSession.Connect("localhost:" + std::to_string(m_usPort));

    // Handshake: each client announces its UDP port (249), the server acknowledges (250).
    ASSERT_TRUE(TickUntil({&kHost.kSession, &kByAddress.kSession, &kByName.kSession}, [&] {
        return kHost.kRecorder.Count(249) == 2 && kByAddress.kRecorder.Count(250) == 1 &&
               kByName.kRecorder.Count(250) == 1;
    }));
    EXPECT_EQ(pToHostB->GetAddress(), HostAddress()); // the name was looked up
    EXPECT_EQ(kByAddress.kRecorder.Last(250)->pSource, pToHostA);
    ASSERT_EQ(kHost.Endpoint().GetConnectionCount(), 2u);
    NetConnection* pToA = nullptr;
    for (std::size_t i = 0; i < 2; ++i) {
        NetConnection* pConnection = kHost.Endpoint().GetConnection(i);
        ASSERT_TRUE(pConnection->HasUdpAddress());
        if (pConnection->GetUdpAddress() == "127.0.0.1:" + std::to_string(kByAddress.Endpoint().GetUdpPort()))
            pToA = pConnection;
    }
    ASSERT_NE(pToA, nullptr);
    EXPECT_EQ(kHost.kSession.GetErrorLevel(), 0);

    // Client to host, one message of each connection class.
    FastMessage kFast;
    kFast.m_uiValue = 1;
    SequencedMessage kSequenced;
    kSequenced.m_uiValue = 2;
    ReliableMessage kReliable;
    kReliable.m_uiValue = 3;
    kReliable.m_kText = "hello";
    DatagramMessage kDatagram;
    EXPECT_TRUE(pToHostA->Send(&kFast));
    EXPECT_TRUE(pToHostA->Send(&kSequenced));
    EXPECT_TRUE(pToHostA->Send(&kReliable));
    EXPECT_FALSE(pToHostA->Send(&kDatagram)); // datagrams never go through a connection
    EXPECT_EQ(kSequenced.GetSequence(), 1u);
    ASSERT_TRUE(TickUntil({&kHost.kSession, &kByAddress.kSession, &kByName.kSession}, [&] {
        return kHost.kRecorder.Count(kFastType) == 1 && kHost.kRecorder.Count(kSequencedType) == 1 &&
               kHost.kRecorder.Count(kReliableType) == 1;
    }));
    for (std::uint8_t ucType : {kFastType, kSequencedType, kReliableType}) {
        const Seen* pSeen = kHost.kRecorder.Last(ucType);
        EXPECT_EQ(pSeen->pSource, pToA) << int(ucType);
        EXPECT_EQ(pSeen->kSender, pToA->GetAddress()) << int(ucType);
    }
    EXPECT_EQ(kHost.kRecorder.Last(kReliableType)->kText, "hello");
    EXPECT_EQ(kHost.kRecorder.Last(kSequencedType)->uiSequence, 1u);
    EXPECT_EQ(pToA->GetHighestSequence(), 1u); // it came as a datagram

    // Host to every client: reliable by TCP, sequenced by datagram from the hosting socket.
    ReliableMessage kToAll;
    kToAll.m_kText = "all";
    EXPECT_TRUE(kHost.kSession.GetEndpoint()->SendToAll(&kToAll));
    SequencedMessage kState;
    kState.m_uiValue = 77;
    EXPECT_TRUE(kHost.kSession.GetEndpoint()->SendToAll(&kState));
    ASSERT_TRUE(TickUntil({&kHost.kSession, &kByAddress.kSession, &kByName.kSession}, [&] {
        return kByAddress.kRecorder.Count(kReliableType) == 1 && kByName.kRecorder.Count(kReliableType) == 1 &&
               kByAddress.kRecorder.Count(kSequencedType) == 1 && kByName.kRecorder.Count(kSequencedType) == 1;
    }));
    EXPECT_EQ(kByName.kRecorder.Last(kSequencedType)->uiValue, 77u);
    EXPECT_EQ(kByName.kRecorder.Last(kSequencedType)->pSource, pToHostB);
    EXPECT_EQ(pToHostB->GetHighestSequence(), 1u);

    // A datagram-class message to an address reaches the handlers without a connection.
    kDatagram.m_uiValue = 5;
    EXPECT_TRUE(kHost.Endpoint().SendDatagram(&kDatagram, pToA->GetUdpAddress(), true));
    ASSERT_TRUE(TickUntil({&kByAddress.kSession}, [&] { return kByAddress.kRecorder.Count(kDatagramType) == 1; }));
    EXPECT_EQ(kByAddress.kRecorder.Last(kDatagramType)->pSource, nullptr);
    EXPECT_EQ(kByAddress.kRecorder.Last(kDatagramType)->kSender, HostAddress());

    // Disconnect: both ends get the local notice naming the connection, then it is deleted.
    kByAddress.kSession.CloseAllConnections();
    ASSERT_TRUE(TickUntil({&kHost.kSession, &kByAddress.kSession, &kByName.kSession}, [&] {
        return kHost.kRecorder.Count(251) == 1 && kByAddress.kRecorder.Count(251) == 1;
    }));
    EXPECT_EQ(kByAddress.kRecorder.Last(251)->pSource, pToHostA);
    EXPECT_EQ(kByAddress.Endpoint().GetConnectionCount(), 0u);
    TickRounds({&kHost.kSession}, 1);
    EXPECT_EQ(kHost.Endpoint().GetConnectionCount(), 1u);
    EXPECT_EQ(kByName.kRecorder.Count(251), 0u);
    EXPECT_EQ(kHost.kSession.GetErrorLevel(), 0);
}

TEST_F(NetTransportTest, AHostsOwnClientTalksToItThroughOneEndpoint)
{
    Node kHost;
    Host(kHost);
    kHost.kRecorder.Register(kHost.kSession, {250});
    NetConnection* pClientSide = kHost.kSession.Connect(HostAddress());
    ASSERT_TRUE(TickUntil({&kHost.kSession}, [&] { return kHost.kRecorder.Count(250) == 1; }));
    ASSERT_EQ(kHost.Endpoint().GetConnectionCount(), 2u);
    NetConnection* pServerSide = kHost.Endpoint().GetConnection(1);
    EXPECT_EQ(pServerSide->GetUdpAddress(), "127.0.0.1:" + std::to_string(kHost.Endpoint().GetUdpPort()));

    // Each side's datagrams are matched to the other side's connection by their source.
    SequencedMessage kUp;
    kUp.m_uiValue = 1;
    SequencedMessage kDown;
    kDown.m_uiValue = 2;
    EXPECT_TRUE(pClientSide->Send(&kUp));
    EXPECT_TRUE(pServerSide->Send(&kDown));
    ASSERT_TRUE(TickUntil({&kHost.kSession}, [&] { return kHost.kRecorder.Count(kSequencedType) == 2; }));
    for (const Seen& k : kHost.kRecorder.m_kSeen) {
        if (k.ucType == kSequencedType) {
            EXPECT_EQ(k.pSource, k.uiValue == 1 ? pServerSide : pClientSide);
        }
    }
    EXPECT_EQ(pServerSide->GetHighestSequence(), 1u);
    EXPECT_EQ(pClientSide->GetHighestSequence(), 1u);
}

TEST_F(NetTransportTest, SequenceFilterDropsStaleAndForgedNumbersButNotTcpCopies)
{
    Node kHost;
    Host(kHost);
    RawPeer kPeer;
    ASSERT_TRUE(kPeer.Connect(m_usPort));
    ASSERT_TRUE(kPeer.SendTcp(kPeer.Greeting()));
    ASSERT_TRUE(TickUntil({&kHost.kSession}, [&] { return kHost.kRecorder.Count(249) == 1; }));
    NetConnection* pConnection = GreetedConnection(kHost, kPeer);
    ASSERT_NE(pConnection, nullptr);
    EXPECT_EQ(kPeer.ReadAll(), (std::vector<std::uint8_t>{0, 1, 250})); // the acknowledgement

    struct Step {
        std::vector<std::uint8_t> kDatagram;
        bool bTaken;
    };
    const Step akSteps[] = {
        {SequencedBytes(9, 1), true},
        {SequencedBytes<OtherSequencedMessage>(7, 2), false}, // older, though of another type
        {SequencedBytes(9, 3), false},                        // a repeat
        {SequencedBytes(0xFFFFFFFFu, 4), false},              // forged far ahead
        {SequencedBytes<OtherSequencedMessage>(10, 5), true}, // the real peer goes on
        {SequencedBytes(10 + kNetSequenceWindow, 6), true},   // the edge of the window
    };
    std::size_t uiTaken = 0;
    for (const Step& kStep : akSteps) {
        ASSERT_TRUE(kPeer.SendDatagram(kStep.kDatagram, m_usPort));
        uiTaken += kStep.bTaken;
        const std::uint32_t uiDropped = kHost.Endpoint().GetDroppedCount();
        ASSERT_TRUE(TickUntil({&kHost.kSession}, [&] {
            const std::size_t uiSeen =
                kHost.kRecorder.Count(kSequencedType) + kHost.kRecorder.Count(kOtherSequencedType);
            return uiSeen == uiTaken && (kStep.bTaken || kHost.Endpoint().GetDroppedCount() > uiDropped);
        }));
    }
    EXPECT_EQ(pConnection->GetHighestSequence(), 10 + kNetSequenceWindow);

    // A sequenced copy that comes as a TCP frame is neither checked nor counted.
    SequencedMessage kOld;
    kOld.SetSequence(3);
    kOld.m_uiValue = 99;
    ASSERT_TRUE(kPeer.SendTcp(Framed(kOld)));
    ASSERT_TRUE(TickUntil({&kHost.kSession}, [&] { return kHost.kRecorder.Last(kSequencedType)->uiValue == 99; }));
    EXPECT_EQ(pConnection->GetHighestSequence(), 10 + kNetSequenceWindow);
}

TEST_F(NetTransportTest, DatagramsFromStrangersAreDroppedUnlessTheyNeedNoConnection)
{
    Node kHost;
    Host(kHost);
    RawPeer kStranger;
    FastMessage kFast;
    DatagramMessage kDatagram;
    kDatagram.m_uiValue = 8;
    ASSERT_TRUE(kStranger.SendDatagram(Encoded(kFast), m_usPort));
    ASSERT_TRUE(kStranger.SendDatagram({200, 1, 2, 3}, m_usPort)); // a type nobody has
    ASSERT_TRUE(kStranger.SendDatagram(std::vector<std::uint8_t>(5000, kFastType), m_usPort)); // too long
    ASSERT_TRUE(kStranger.SendDatagram({}, m_usPort));                      // empty
    ASSERT_TRUE(kStranger.SendDatagram(Encoded(kDatagram), m_usPort));
    // Everything queued is handled in one tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kHost.kSession.Tick();
    EXPECT_EQ(kHost.kRecorder.Count(kDatagramType), 1u);
    EXPECT_EQ(kHost.kRecorder.Count(kFastType), 0u);
    EXPECT_EQ(kHost.Endpoint().GetDroppedCount(), 4u);
    EXPECT_EQ(kHost.kRecorder.Last(kDatagramType)->kSender, kStranger.UdpAddress());
    EXPECT_TRUE(kHost.Endpoint().IsHostingUdpOpen());
    EXPECT_EQ(kHost.kSession.GetErrorLevel(), 0);
}

TEST_F(NetTransportTest, APeerAnnouncingPortZeroIsServedByTcp)
{
    Node kHost;
    Host(kHost);
    RawPeer kPeer;
    ASSERT_TRUE(kPeer.Connect(m_usPort));
    ASSERT_TRUE(kPeer.SendTcp({0, 3, 249, 0, 0}));
    ASSERT_TRUE(TickUntil({&kHost.kSession}, [&] { return kHost.kRecorder.Count(249) == 1; }));
    NetConnection* pConnection = kHost.Endpoint().GetConnection(0);
    EXPECT_EQ(pConnection->GetUdpAddress(), "127.0.0.1:0");
    SequencedMessage kState;
    kState.m_uiValue = 0x0A0B0C0Du;
    EXPECT_TRUE(pConnection->Send(&kState));
    EXPECT_EQ(kHost.kSession.GetErrorLevel(), 0);
    EXPECT_TRUE(kHost.Endpoint().IsHostingUdpOpen());
    // The acknowledgement, then the sequenced message as a TCP frame.
    std::vector<std::uint8_t> kExpected = {0, 1, 250};
    const std::vector<std::uint8_t> kFrame = Framed(kState);
    kExpected.insert(kExpected.end(), kFrame.begin(), kFrame.end());
    std::vector<std::uint8_t> kReceived;
    for (int i = 0; i < 500 && kReceived.size() < kExpected.size(); ++i) {
        const std::vector<std::uint8_t> kMore = kPeer.ReadAll();
        kReceived.insert(kReceived.end(), kMore.begin(), kMore.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(kReceived, kExpected);
}

TEST_F(NetTransportTest, FramesAreDecodedWholeHoweverTheStreamIsCut)
{
    Node kHost;
    Host(kHost);
    RawPeer kPeer;
    ASSERT_TRUE(kPeer.Connect(m_usPort));
    ASSERT_TRUE(kPeer.SendTcp(kPeer.Greeting()));
    ASSERT_TRUE(TickUntil({&kHost.kSession}, [&] { return kHost.kRecorder.Count(249) == 1; }));

    // One frame, one byte per tick: decoded once, when its last byte is in.
    ReliableMessage kSlow;
    kSlow.m_uiValue = 0x01020304u;
    kSlow.m_kText = "slow";
    const std::vector<std::uint8_t> kFrame = Framed(kSlow);
    for (std::size_t i = 0; i < kFrame.size(); ++i) {
        ASSERT_TRUE(kPeer.SendTcp({kFrame[i]}));
        if (i + 1 < kFrame.size()) {
            TickRounds({&kHost.kSession}, 3);
            ASSERT_EQ(kHost.kRecorder.Count(kReliableType), 0u) << "byte " << i;
        }
    }
    ASSERT_TRUE(TickUntil({&kHost.kSession}, [&] { return kHost.kRecorder.Count(kReliableType) == 1; }));
    EXPECT_EQ(kHost.kRecorder.Last(kReliableType)->kText, "slow");
    EXPECT_EQ(kHost.kRecorder.Last(kReliableType)->uiValue, 0x01020304u);

    // Three frames and an empty one in a single send: each decoded in order, the empty one
    // dropped without harm.
    std::vector<std::uint8_t> kMerged;
    for (const char* pcText : {"one", "two", "three"}) {
        ReliableMessage kMessage;
        kMessage.m_kText = pcText;
        const std::vector<std::uint8_t> kOne = Framed(kMessage);
        kMerged.insert(kMerged.end(), kOne.begin(), kOne.end());
        if (std::string(pcText) == "one")
            kMerged.insert(kMerged.end(), {0, 0});
    }
    ASSERT_TRUE(kPeer.SendTcp(kMerged));
    ASSERT_TRUE(TickUntil({&kHost.kSession}, [&] { return kHost.kRecorder.Count(kReliableType) == 4; }));
    std::vector<std::string> kTexts;
    for (const Seen& k : kHost.kRecorder.m_kSeen)
        if (k.ucType == kReliableType)
            kTexts.push_back(k.kText);
    EXPECT_EQ(kTexts, (std::vector<std::string>{"slow", "one", "two", "three"}));
    EXPECT_EQ(kHost.kRecorder.Count(0), 0u); // the empty frame is no message of type 0

    // A count that can never complete closes the connection, with the notice.
    ASSERT_TRUE(kPeer.SendTcp({0x13, 0x88, kReliableType, 0, 0}));
    ASSERT_TRUE(TickUntil({&kHost.kSession}, [&] { return kHost.kRecorder.Count(251) == 1; }));
    TickRounds({&kHost.kSession}, 1);
    EXPECT_EQ(kHost.Endpoint().GetConnectionCount(), 0u);
}

TEST_F(NetTransportTest, ASecondPortAnnouncementClosesTheConnection)
{
    Node kHost;
    Host(kHost);
    RawPeer kPeer;
    ASSERT_TRUE(kPeer.Connect(m_usPort));
    std::vector<std::uint8_t> kTwice = kPeer.Greeting();
    const std::vector<std::uint8_t> kAgain = kPeer.Greeting();
    kTwice.insert(kTwice.end(), kAgain.begin(), kAgain.end());
    ASSERT_TRUE(kPeer.SendTcp(kTwice));
    ASSERT_TRUE(TickUntil({&kHost.kSession}, [&] { return kHost.kRecorder.Count(251) == 1; }));
    EXPECT_EQ(kHost.kRecorder.Count(249), 1u);
}

TEST_F(NetTransportTest, AnAcceptedPeerThatNeverAnnouncesItsPortIsClosed)
{
    Node kHost;
    Host(kHost);
    kHost.Endpoint().SetGreetingLimit(50);
    RawPeer kSilent;
    ASSERT_TRUE(kSilent.Connect(m_usPort));
    ASSERT_TRUE(TickUntil({&kHost.kSession}, [&] { return kHost.Endpoint().GetConnectionCount() == 1; }));
    ASSERT_TRUE(TickUntil({&kHost.kSession}, [&] { return kHost.kRecorder.Count(251) == 1; }));
    TickRounds({&kHost.kSession}, 1);
    EXPECT_EQ(kHost.Endpoint().GetConnectionCount(), 0u);
}

TEST_F(NetTransportTest, NoMoreConnectionsAreAcceptedThanTheCap)
{
    Node kHost;
    Host(kHost);
    kHost.Endpoint().SetMaxConnections(1);
    RawPeer kFirst;
    RawPeer kSecond;
    ASSERT_TRUE(kFirst.Connect(m_usPort));
    ASSERT_TRUE(kSecond.Connect(m_usPort)); // waits in the system's backlog
    TickRounds({&kHost.kSession}, 20);
    EXPECT_EQ(kHost.Endpoint().GetConnectionCount(), 1u);

    // Once the first one has gone, the waiting one is taken.
    kFirst.CloseTcp();
    ASSERT_TRUE(TickUntil({&kHost.kSession}, [&] { return kHost.kRecorder.Count(251) == 1; }));
    ASSERT_TRUE(kSecond.SendTcp(kSecond.Greeting()));
    ASSERT_TRUE(TickUntil({&kHost.kSession}, [&] { return kHost.kRecorder.Count(249) == 1; }));
    EXPECT_NE(GreetedConnection(kHost, kSecond), nullptr);
}

TEST_F(NetTransportTest, AddressesWithoutANameNeverLookUpAndDefaultToPort33300)
{
    Node kClient;
    NetConnection* pDotted = kClient.kSession.Connect("127.0.0.1:" + std::to_string(FreePort()));
    NetConnection* pNoPort = kClient.kSession.Connect("127.0.0.1");
    EXPECT_EQ(pDotted->GetState(), kNetConnAddressSet);
    kClient.kSession.Tick();
    EXPECT_EQ(pDotted->GetState(), kNetConnResolved);
    EXPECT_EQ(pNoPort->GetAddress(), "127.0.0.1:33300");
    EXPECT_EQ(NetHostLookup::GetRunningCount(), 0);

    // SetAddress works only once, on a new connection.
    pDotted->SetAddress("10.0.0.1:1");
    EXPECT_NE(pDotted->GetAddress(), "10.0.0.1:1");
}

TEST_F(NetTransportTest, FailuresCloseTheConnectionThroughTheNoticeWithTheirLevel)
{
    // A port nobody listens on: the connect fails (level 4).
    Node kClient;
    kClient.kRecorder.Register(kClient.kSession, {251});
    NetConnection* pRefused = kClient.kSession.Connect("127.0.0.1:" + std::to_string(FreePort()));
    ASSERT_TRUE(TickUntil({&kClient.kSession}, [&] { return kClient.kRecorder.Count(251) == 1; }));
    EXPECT_EQ(kClient.kRecorder.Last(251)->pSource, pRefused);
    EXPECT_EQ(kClient.kSession.GetErrorLevel(), kNetErrorTcp);
    EXPECT_EQ(kClient.Endpoint().GetConnectionCount(), 0u);

    // A name that does not resolve: level 3, the notice, then the deletion.
    kClient.kSession.ClearErrorLevel();
    NetConnection* pUnknown = kClient.kSession.Connect("no-such-host.invalid:5");
    std::vector<int> kStates;
    kClient.kRecorder.m_kOnMessage = [&](NetMessage* pMessage) {
        kStates.push_back(pMessage->GetSource()->GetState());
        EXPECT_EQ(kClient.kSession.GetErrorLevel(), kNetErrorLookup);
    };
    const auto kEnd = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (kClient.kRecorder.Count(251) < 2 && std::chrono::steady_clock::now() < kEnd) {
        kClient.kSession.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(kClient.kRecorder.Count(251), 2u);
    EXPECT_EQ(kClient.kRecorder.Last(251)->pSource, pUnknown);
    EXPECT_EQ(kStates, std::vector<int>{kNetConnClosing});
    EXPECT_EQ(kClient.Endpoint().GetConnectionCount(), 0u);
}

TEST_F(NetTransportTest, AConnectionDeletedDuringItsLookupLeavesTheLookupToFinishAlone)
{
    {
        Node kClient;
        kClient.kSession.Connect("localhost:1");
        kClient.kSession.Tick(); // the lookup thread starts
        kClient.kSession.Stop(); // deletes the connection while the lookup may still run
    }
    const auto kEnd = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (NetHostLookup::GetRunningCount() > 0 && std::chrono::steady_clock::now() < kEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(NetHostLookup::GetRunningCount(), 0);
}

TEST_F(NetTransportTest, AFailedDatagramSendDoesNotSilenceTheConnection)
{
    Node kHost;
    Host(kHost);
    Node kClient;
    kClient.kRecorder.Register(kClient.kSession, {250});
    NetConnection* pToHost = kClient.kSession.Connect(HostAddress());
    ASSERT_TRUE(TickUntil({&kHost.kSession, &kClient.kSession}, [&] { return kClient.kRecorder.Count(250) == 1; }));
    const std::uint16_t usUdpPort = kClient.Endpoint().GetUdpPort();
    NetConnection* pToClient = kHost.Endpoint().GetConnection(0);

    struct Case {
        int iError;
        int iLevel;
    };
    // A full buffer is passing; an unknown failure closes the socket (level 8), which then
    // comes back on the same port at the next tick. Either way the message goes by TCP.
    const Case akCases[] = {{ws2::WSAENOBUFS, 0}, {ws2::WSAEWOULDBLOCK, 0}, {ws2::WSAEINVAL, kNetErrorUdp}};
    std::uint32_t uiValue = 0;
    for (const Case& c : akCases) {
        kClient.kSession.ClearErrorLevel();
        ws2::InjectFault(ws2::FaultCall::SendTo, c.iError, 1);
        SequencedMessage kMessage;
        kMessage.m_uiValue = ++uiValue;
        const std::uint32_t uiHighest = pToClient->GetHighestSequence();
        EXPECT_TRUE(pToHost->Send(&kMessage));
        EXPECT_EQ(kClient.kSession.GetErrorLevel(), c.iLevel);
        ASSERT_TRUE(TickUntil({&kHost.kSession, &kClient.kSession},
                              [&] { return kHost.kRecorder.Count(kSequencedType) == uiValue; }));
        EXPECT_EQ(pToClient->GetHighestSequence(), uiHighest); // it came by TCP

        // The next one goes by datagram again, from the same port.
        TickRounds({&kClient.kSession}, 1);
        EXPECT_TRUE(kClient.Endpoint().IsMainUdpOpen());
        EXPECT_EQ(kClient.Endpoint().GetUdpPort(), usUdpPort);
        SequencedMessage kNext;
        kNext.m_uiValue = ++uiValue;
        EXPECT_TRUE(pToHost->Send(&kNext));
        ASSERT_TRUE(TickUntil({&kHost.kSession, &kClient.kSession},
                              [&] { return kHost.kRecorder.Count(kSequencedType) == uiValue; }));
        EXPECT_EQ(pToClient->GetHighestSequence(), kNext.GetSequence());
    }
}

TEST_F(NetTransportTest, FramesTheSocketCannotTakeYetWaitInOrderUpToABound)
{
    Node kHost;
    Host(kHost);
    Node kClient;
    kClient.kRecorder.Register(kClient.kSession, {250, 251});
    NetConnection* pToHost = kClient.kSession.Connect(HostAddress());
    ASSERT_TRUE(TickUntil({&kHost.kSession, &kClient.kSession}, [&] { return kClient.kRecorder.Count(250) == 1; }));
    auto* pTcp = static_cast<NetTcpConnection*>(pToHost);

    // The socket takes nothing for a moment: both frames wait and then arrive in order.
    ws2::InjectFault(ws2::FaultCall::Send, ws2::WSAEWOULDBLOCK, 1);
    ReliableMessage kFirst;
    kFirst.m_kText = "first";
    ReliableMessage kSecond;
    kSecond.m_kText = "second";
    EXPECT_TRUE(pToHost->Send(&kFirst));
    EXPECT_GT(pTcp->GetQueuedBytes(), 0u);
    ws2::InjectFault(ws2::FaultCall::Send, ws2::WSAEWOULDBLOCK, 1);
    EXPECT_TRUE(pToHost->Send(&kSecond));
    ASSERT_TRUE(TickUntil({&kHost.kSession, &kClient.kSession},
                          [&] { return kHost.kRecorder.Count(kReliableType) == 2; }));
    EXPECT_EQ(pTcp->GetQueuedBytes(), 0u);
    EXPECT_EQ(kHost.kRecorder.m_kSeen[kHost.kRecorder.m_kSeen.size() - 2].kText, "first");
    EXPECT_EQ(kHost.kRecorder.Last(kReliableType)->kText, "second");
    EXPECT_EQ(kClient.kSession.GetErrorLevel(), 0);

    // A peer that never takes anything: past the bound the connection ends (level 6).
    ws2::InjectFault(ws2::FaultCall::Send, ws2::WSAEWOULDBLOCK, 100000);
    ReliableMessage kBulk;
    kBulk.m_kText = std::string(1000, 'b');
    int iSent = 0;
    while (pToHost->Send(&kBulk) && iSent < 1000)
        ++iSent;
    EXPECT_EQ(iSent, static_cast<int>(NetTcpConnection::kMaxQueuedBytes / 1008));
    EXPECT_EQ(pToHost->GetState(), kNetConnClosing);
    EXPECT_EQ(kClient.kSession.GetErrorLevel(), kNetErrorSend);
    ws2::ClearFaults();
    ASSERT_TRUE(TickUntil({&kClient.kSession}, [&] { return kClient.kRecorder.Count(251) == 1; }));
}

TEST_F(NetTransportTest, SocketErrorsOnAConnectionCloseItWithTheirLevel)
{
    Node kHost;
    Host(kHost);
    struct Case {
        ws2::FaultCall eCall;
        int iError;
        int iLevel;
    };
    const Case akCases[] = {
        {ws2::FaultCall::Send, ws2::WSAECONNRESET, kNetErrorSend},
        {ws2::FaultCall::Recv, ws2::WSAECONNABORTED, kNetErrorReceive},
    };
    for (const Case& c : akCases) {
        Node kClient;
        kClient.kRecorder.Register(kClient.kSession, {250, 251});
        NetConnection* pToHost = kClient.kSession.Connect(HostAddress());
        ASSERT_TRUE(TickUntil({&kHost.kSession, &kClient.kSession}, [&] { return kClient.kRecorder.Count(250) == 1; }));
        ws2::InjectFault(c.eCall, c.iError, 1);
        ReliableMessage kMessage;
        const bool bSent = pToHost->Send(&kMessage);
        kClient.kSession.Tick();
        EXPECT_EQ(bSent, c.eCall != ws2::FaultCall::Send);
        EXPECT_EQ(kClient.kSession.GetErrorLevel(), c.iLevel);
        ASSERT_TRUE(TickUntil({&kClient.kSession}, [&] { return kClient.kRecorder.Count(251) == 1; }));
        EXPECT_EQ(kClient.Endpoint().GetConnectionCount(), 0u);
        ws2::ClearFaults();
    }
}

TEST_F(NetTransportTest, ReceiveErrorsOfEarlierSendsLeaveTheSocketOpen)
{
    Node kHost;
    Host(kHost);
    kHost.kSession.Tick();
    ASSERT_TRUE(kHost.Endpoint().IsHostingUdpOpen());
    ws2::InjectFault(ws2::FaultCall::RecvFrom, ws2::WSAECONNRESET, 2);
    TickRounds({&kHost.kSession}, 2);
    EXPECT_TRUE(kHost.Endpoint().IsHostingUdpOpen());
    EXPECT_TRUE(kHost.Endpoint().IsMainUdpOpen());
    EXPECT_EQ(kHost.kSession.GetErrorLevel(), 0);

    // Any other receive error closes that socket with level 5; the hosting one comes back.
    ws2::InjectFault(ws2::FaultCall::RecvFrom, ws2::WSAENETDOWN, 1);
    kHost.kSession.Tick();
    EXPECT_EQ(kHost.kSession.GetErrorLevel(), kNetErrorReceive);
    EXPECT_FALSE(kHost.Endpoint().IsHostingUdpOpen());
    kHost.kSession.Tick();
    EXPECT_TRUE(kHost.Endpoint().IsHostingUdpOpen());
}

TEST_F(NetTransportTest, HostingSocketsFollowTheHostingPort)
{
    Node kHost;
    const std::uint16_t usPort = FreePort();
    kHost.kSession.SetHostingPort(usPort);
    EXPECT_FALSE(kHost.Endpoint().IsListening());
    kHost.kSession.Tick();
    EXPECT_TRUE(kHost.Endpoint().IsListening());
    EXPECT_TRUE(kHost.Endpoint().IsHostingUdpOpen());
    // An accept that fails (not for want of a connection) raises level 4 and keeps listening.
    ws2::InjectFault(ws2::FaultCall::Accept, ws2::WSAEMFILE, 1);
    kHost.kSession.Tick();
    EXPECT_EQ(kHost.kSession.GetErrorLevel(), kNetErrorTcp);
    EXPECT_TRUE(kHost.Endpoint().IsListening());
    kHost.kSession.ClearErrorLevel();
    kHost.kSession.SetHostingPort(0);
    EXPECT_FALSE(kHost.Endpoint().IsListening());
    EXPECT_FALSE(kHost.Endpoint().IsHostingUdpOpen());
    kHost.kSession.Tick();
    EXPECT_FALSE(kHost.Endpoint().IsListening());

    // A port another program already listens on: every tick fails with level 4 and tries anew.
    ws2::SOCKET hSquatter = ws2::socket(ws2::AF_INET, ws2::SOCK_STREAM, ws2::IPPROTO_TCP);
    ws2::sockaddr_in kAddr{};
    kAddr.sin_family = ws2::AF_INET;
    kAddr.sin_port = ws2::htons(usPort);
    ASSERT_EQ(ws2::bind(hSquatter, reinterpret_cast<ws2::sockaddr*>(&kAddr), sizeof(kAddr)), 0);
    ASSERT_EQ(ws2::listen(hSquatter, 4), 0);
    kHost.kSession.SetHostingPort(usPort);
    for (int i = 0; i < 2; ++i) {
        kHost.kSession.ClearErrorLevel();
        kHost.kSession.Tick();
        EXPECT_EQ(kHost.kSession.GetErrorLevel(), kNetErrorTcp);
        EXPECT_FALSE(kHost.Endpoint().IsListening());
    }
    ws2::closesocket(hSquatter);
}

TEST_F(NetTransportTest, WinsockStartFailuresRaiseLevel9OnlyForTheirOwnCodes)
{
    struct Case {
        int iError;
        int iLevel;
    };
    const Case akCases[] = {{ws2::WSASYSNOTREADY, kNetErrorStartup}, {ws2::WSAEPROCLIM, kNetErrorStartup},
                            {ws2::WSANOTINITIALISED, 0}};
    for (const Case& c : akCases) {
        ws2::InjectFault(ws2::FaultCall::Startup, c.iError, 1);
        TestFactory kFactory;
        NetGameSession kSession;
        kSession.Start(&kFactory);
        EXPECT_EQ(kSession.GetEndpoint()->GetState(), kNetEndpointNew);
        EXPECT_EQ(kSession.GetErrorLevel(), c.iLevel);
        kSession.Tick(); // does nothing while the endpoint is not running
    }
}

TEST_F(NetTransportTest, StoppingTheSessionFromAHandlerIsSafe)
{
    Node kHost;
    Host(kHost);
    Node kClient;
    kClient.kRecorder.Register(kClient.kSession, {250});
    kClient.kRecorder.m_kOnMessage = [&](NetMessage*) { kClient.kSession.Stop(); };
    kClient.kSession.Connect(HostAddress());
    ASSERT_TRUE(TickUntil({&kHost.kSession, &kClient.kSession}, [&] { return kClient.kRecorder.Count(250) == 1; }));
    EXPECT_EQ(kClient.kSession.GetEndpoint(), nullptr);
    EXPECT_EQ(kClient.kSession.GetState(), kNetSessionStopped);
    ASSERT_TRUE(TickUntil({&kHost.kSession}, [&] { return kHost.kRecorder.Count(251) == 1; }));
}

} // namespace
