// The client and server protocols against peers that speak the wire by hand: the order of
// the join handshake, what each side refuses (wrong token, full game, messages naming
// another kart, the wrong phase, kart numbers outside the race) and what it keeps.
#include "NetPlayTestSupport.h"

#include "game/net/CNetMessageFactory.h"
#include "game/net/NetConnection.h"
#include "game/net/NetFrameReader.h"
#include "game/net/NetGameMessages.h"

using namespace netplay;
using namespace nettest;

namespace {

// Frames read from a raw peer's TCP stream, and its datagrams.
struct PeerReader {
    explicit PeerReader(RawPeer& kPeer) : m_kPeer(kPeer) {}
    // Every message that came so far, as type bytes in order (frames), or datagram types.
    std::vector<std::uint8_t> Frames()
    {
        const std::vector<std::uint8_t> kBytes = m_kPeer.ReadAll();
        m_kReader.Append(kBytes.data(), kBytes.size());
        std::uint8_t aucWork[kNetBufferSize];
        std::uint16_t usLength = 0;
        while (m_kReader.Next(aucWork, usLength) == NetFrameReader::kFrame) {
            m_kTypes.push_back(aucWork[0]);
            m_kBodies.emplace_back(aucWork, aucWork + usLength);
        }
        return m_kTypes;
    }
    std::vector<std::uint8_t> Datagrams()
    {
        for (const auto& kDatagram : m_kPeer.ReadDatagrams())
            m_kDatagramTypes.push_back(kDatagram.first[0]);
        return m_kDatagramTypes;
    }
    RawPeer& m_kPeer;
    NetFrameReader m_kReader;
    std::vector<std::uint8_t> m_kTypes;
    std::vector<std::vector<std::uint8_t>> m_kBodies;
    std::vector<std::uint8_t> m_kDatagramTypes;
};

std::vector<std::uint8_t> HelloFrame(const std::string& kToken, std::uint8_t ucColour = 1)
{
    NetMsgHello kHello;
    kHello.m_kToken = kToken;
    kHello.m_kName = "Raw";
    kHello.m_ucColour = ucColour;
    kHello.m_ucKartNumber = 9;
    return Framed(kHello);
}

std::vector<std::uint8_t> JoinRequestFrame()
{
    NetMsgJoinRequest kRequest;
    return Framed(kRequest);
}

// A raw peer through the handshake to a joined player of the host.
bool JoinRaw(Machine& kHost, std::uint16_t usPort, RawPeer& kPeer, PeerReader& kReader)
{
    if (!kPeer.Connect(usPort) || !kPeer.SendTcp(kPeer.Greeting()))
        return false;
    RunUntil({&kHost}, kFrame, [&] { return kReader.Frames().size() >= 1; }); // 250
    kPeer.SendTcp(JoinRequestFrame());
    kPeer.SendTcp(HelloFrame(GetNetIdentificationToken()));
    return RunUntil({&kHost}, kFrame, [&] { return kHost.Menu()->GetRosterSize() == 2; });
}

TEST(NetProtocolTest, AJoinerHearsGoAheadThenSettingsThenItselfThenTheOthersLowestFirst)
{
    Machine kHost("Host", 1);
    const std::uint16_t usPort = HostLobby(kHost);
    Machine kAnna("Anna");
    ASSERT_TRUE(Join(kAnna, usPort, {&kHost}));

    RawPeer kPeer;
    PeerReader kReader(kPeer);
    ASSERT_TRUE(kPeer.Connect(usPort));
    ASSERT_TRUE(kPeer.SendTcp(kPeer.Greeting()));
    ASSERT_TRUE(RunUntil({&kHost, &kAnna}, kFrame, [&] { return kReader.Frames().size() == 1; }));
    EXPECT_EQ(kReader.Frames()[0], kNetMsgConnectAck);
    // Each join request gets a go-ahead (by datagram, to the port the peer announced).
    kPeer.SendTcp(JoinRequestFrame());
    kPeer.SendTcp(JoinRequestFrame());
    ASSERT_TRUE(RunUntil({&kHost, &kAnna}, kFrame, [&] { return kReader.Datagrams().size() == 2; }));
    EXPECT_EQ(kReader.Datagrams(), (std::vector<std::uint8_t>{kNetMsgJoinGoAhead, kNetMsgJoinGoAhead}));

    kPeer.SendTcp(HelloFrame(GetNetIdentificationToken()));
    ASSERT_TRUE(RunUntil({&kHost, &kAnna}, kFrame, [&] { return kReader.Frames().size() == 5; }));
    EXPECT_EQ(kReader.Frames(), (std::vector<std::uint8_t>{kNetMsgConnectAck, kNetMsgGameSettings, kNetMsgJoinAccepted,
                                                           kNetMsgJoinAccepted, kNetMsgJoinAccepted}));
    // Its own announcement (kart 5), then kart 6, then kart 7.
    EXPECT_EQ(kReader.m_kBodies[2][1], 5);
    EXPECT_EQ(kReader.m_kBodies[3][1], 6);
    EXPECT_EQ(kReader.m_kBodies[4][1], 7);
    ASSERT_TRUE(RunUntil({&kHost, &kAnna}, kFrame, [&] { return kAnna.Menu()->GetRosterSize() == 3; }));
    EXPECT_EQ(kAnna.Menu()->FindEntry(5)->Name, "Raw");
    EXPECT_EQ(kAnna.Menu()->FindEntry(5)->KartNumber, 9);
}

TEST(NetProtocolTest, TheHostRefusesStrangersFullGamesAndRacesUnderWay)
{
    Machine kHost("Host", 1);
    const std::uint16_t usPort = HostLobby(kHost);

    // Another build's token: the connection goes at once, without an answer.
    {
        RawPeer kPeer;
        PeerReader kReader(kPeer);
        ASSERT_TRUE(kPeer.Connect(usPort));
        kPeer.SendTcp(kPeer.Greeting());
        kPeer.SendTcp(JoinRequestFrame());
        std::string kOther = GetNetIdentificationToken();
        kOther[0] = 'k';
        kPeer.SendTcp(HelloFrame(kOther));
        ASSERT_TRUE(RunUntil({&kHost}, kFrame, [&] { return kHost.Server()->GetPendingCount() == 0; }));
        RunFrames({&kHost}, kFrame, 3);
        EXPECT_EQ(kReader.Frames(), (std::vector<std::uint8_t>{kNetMsgConnectAck}));
        EXPECT_EQ(kHost.Menu()->GetRosterSize(), 1);
    }
    // A race set up: the hello is refused with message 3; the connection is closed after the
    // greeting limit unless the joiner goes first.
    kHost.Session().SetLocalReady(true);
    ASSERT_EQ(kHost.State(), CMultiSession::STATE_SETUP);
    kHost.m_kLink.m_bAutoLoad = false;
    {
        RawPeer kPeer;
        PeerReader kReader(kPeer);
        ASSERT_TRUE(kPeer.Connect(usPort));
        kPeer.SendTcp(kPeer.Greeting());
        kPeer.SendTcp(JoinRequestFrame());
        kPeer.SendTcp(HelloFrame(GetNetIdentificationToken()));
        ASSERT_TRUE(RunUntil({&kHost}, kFrame, [&] { return kReader.Frames().size() == 2; }));
        EXPECT_EQ(kReader.Frames()[1], kNetMsgJoinRefused);
        EXPECT_EQ(kHost.Server()->GetPendingCount(), 1u);
        kHost.Step(9.9f);
        EXPECT_EQ(kHost.Server()->GetPendingCount(), 1u);
        kHost.Step(0.2f);
        EXPECT_EQ(kHost.Server()->GetPendingCount(), 0u);
    }
    // A colour out of range is no hello at all.
    {
        kHost.Session().Leave();
        Machine kOther("Other", 1);
        const std::uint16_t usOther = HostLobby(kOther);
        RawPeer kPeer;
        PeerReader kReader(kPeer);
        ASSERT_TRUE(kPeer.Connect(usOther));
        kPeer.SendTcp(kPeer.Greeting());
        kPeer.SendTcp(JoinRequestFrame());
        kPeer.SendTcp(HelloFrame(GetNetIdentificationToken(), 8));
        ASSERT_TRUE(RunUntil({&kOther}, kFrame, [&] { return kOther.m_kDriver.GetDroppedCount() == 1; }));
        EXPECT_EQ(kOther.Menu()->GetRosterSize(), 1);
    }
}

TEST(NetProtocolTest, AJoinedPlayerSpeaksOnlyForItselfAndOnlyInItsPhase)
{
    Machine kHost("Host", 1);
    const std::uint16_t usPort = HostLobby(kHost);
    Machine kAnna("Anna");
    ASSERT_TRUE(Join(kAnna, usPort, {&kHost}));
    RawPeer kPeer;
    PeerReader kReader(kPeer);
    ASSERT_TRUE(JoinRaw(kHost, usPort, kPeer, kReader)); // kart 5

    auto Chat = [&](std::uint8_t ucSlot, const char* pcText) {
        NetMsgChatToServer kChat;
        kChat.m_ucSlot = ucSlot;
        kChat.m_kText = pcText;
        kPeer.SendTcp(Framed(kChat));
    };
    const std::uint32_t uiDropped = kHost.m_kDriver.GetDroppedCount();
    Chat(7, "as the host");
    NetMsgProfileChange kProfile;
    kProfile.m_ucSlot = 6;
    kProfile.m_bReady = true;
    kPeer.SendTcp(Framed(kProfile));
    Chat(5, "mine");
    ASSERT_TRUE(RunUntil({&kHost, &kAnna}, kFrame, [&] { return kAnna.Session().GetChatLines().back().kText == "Raw: mine"; }));
    EXPECT_EQ(kHost.m_kDriver.GetDroppedCount(), uiDropped + 2);
    EXPECT_EQ(kAnna.Session().GetChatLines()[5].kText, "'Raw' has joined.");
    EXPECT_FALSE(kHost.Menu()->FindEntry(6)->ReadyLoadGame);

    // Asking for the host's details does not make a player's connection a passing one.
    NetMsgServerInfoRequest kRequest;
    kRequest.m_uiStamp = 77;
    kPeer.SendTcp(Framed(kRequest));
    ASSERT_TRUE(RunUntil({&kHost, &kAnna}, kFrame, [&] { return kReader.Datagrams().size() >= 1; }));
    kHost.Step(11.0f);
    EXPECT_EQ(kHost.Server()->PlayerCount(), 3);

    // Chat is not relayed while racing; a kart status is taken only then.
    kHost.Server()->EnterRacePhase();
    Chat(5, "racing");
    NetMsgKartStatusToServer kStatus;
    kStatus.m_ucSlot = 5;
    kStatus.m_ucStatus = 0;
    kPeer.SendTcp(Framed(kStatus));
    kStatus.m_ucStatus = 3; // no such status
    kPeer.SendTcp(Framed(kStatus));
    const std::uint32_t uiBefore = kHost.m_kDriver.GetDroppedCount();
    ASSERT_TRUE(RunUntil({&kHost, &kAnna}, kFrame, [&] { return kHost.m_kDriver.GetDroppedCount() == uiBefore + 2; }));
    EXPECT_EQ(kAnna.Session().GetChatLines().back().kText, "Raw: mine");
    EXPECT_EQ(kHost.Endpoint().GetTraffic().auiSent[kNetMsgKartStatus], 2u); // to Anna and the host's client
}

// A scripted host: the transport answers the connection, the test sends what it likes.
struct ScriptedHost {
    ScriptedHost()
    {
        m_kSession.Start(&m_kFactory);
        m_kSession.Open(0);
        m_usPort = FreePort();
        m_kSession.SetHostingPort(m_usPort);
        m_kRecorder.Register(m_kSession, {kNetMsgJoinRequest, kNetMsgHello});
    }
    NetConnection* Connection()
    {
        for (std::size_t i = 0; i < m_kSession.GetEndpoint()->GetConnectionCount(); ++i)
            if (m_kSession.GetEndpoint()->GetConnection(i)->HasUdpAddress())
                return m_kSession.GetEndpoint()->GetConnection(i);
        return nullptr;
    }
    void Send(NetMessage& kMessage) { ASSERT_TRUE(Connection()->Send(&kMessage)); }
    // Steps the client and the host until the condition holds.
    bool Run(Machine& kClient, const std::function<bool()>& kDone)
    {
        const auto kEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < kEnd) {
            if (kDone())
                return true;
            m_kSession.Tick();
            kClient.Step(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return kDone();
    }
    void Accept(int iSlot, const char* pcName)
    {
        NetMsgJoinAccepted kJoined;
        kJoined.m_kEntry.m_kProfile.PlayerId = static_cast<std::uint8_t>(iSlot);
        kJoined.m_kEntry.m_kProfile.Name = pcName;
        Send(kJoined);
    }

    CNetMessageFactory m_kFactory;
    NetGameSession m_kSession;
    std::uint16_t m_usPort = 0;
    Recorder m_kRecorder;
};

TEST(NetProtocolTest, AClientTakesWhatItsPhaseAllowsAndMapsKartNumbersThroughItsRace)
{
    ScriptedHost kHost;
    Machine kAnna("Anna");
    kAnna.Session().JoinAddress(LoopbackAddress(kHost.m_usPort));
    ASSERT_TRUE(kHost.Run(kAnna, [&] { return kHost.m_kRecorder.Count(kNetMsgJoinRequest) > 0; }));
    NetMsgJoinGoAhead kGoAhead;
    kHost.Send(kGoAhead);
    ASSERT_TRUE(kHost.Run(kAnna, [&] { return kHost.m_kRecorder.Count(kNetMsgHello) == 1; }));
    NetMsgGameSettings kSettings;
    kSettings.m_kSettings.m_kCircuits = {{2, 0, 0, 3}};
    kHost.Send(kSettings);
    kHost.Accept(5, "Anna");
    kHost.Accept(7, "Host");
    kHost.Accept(2, "Gus");
    ASSERT_TRUE(kHost.Run(kAnna, [&] { return kAnna.Menu()->GetRosterSize() == 3; }));
    EXPECT_EQ(kAnna.Client()->GetOwnSlot(), 5);
    EXPECT_EQ(kAnna.Menu()->GetDescription()->Circuits[0].TrackIndex, 3);
    const std::uint32_t uiDropped = kAnna.m_kDriver.GetDroppedCount();
    // Settings after the acceptance and a race clock in the lobby are out of phase.
    kHost.Send(kSettings);
    NetMsgRaceClock kClock;
    kClock.m_kClock.m_fClock = 1.0f;
    kHost.Send(kClock);
    ASSERT_TRUE(kHost.Run(kAnna, [&] { return kAnna.m_kDriver.GetDroppedCount() == uiDropped + 1; }));

    // The race setup, then the host's first clock: Anna's race is loaded and counting down.
    NetMsgPlayerList kSetup;
    kSetup.m_kList.FillFromGame(*kAnna.Menu());
    const std::uint8_t aucGrid[3] = {7, 2, 5};
    std::copy(aucGrid, aucGrid + 3, kSetup.m_kList.m_aucStartOrder);
    kHost.Send(kSetup);
    ASSERT_TRUE(kHost.Run(kAnna, [&] { return kAnna.State() == CMultiSession::STATE_LOADED; }));
    kClock.m_kClock.m_fClock = -5.0f;
    kHost.Send(kClock);
    ASSERT_TRUE(kHost.Run(kAnna, [&] { return kAnna.State() == CMultiSession::STATE_COUNTDOWN; }));
    EXPECT_LT(kAnna.Race()->m_fRaceClock, -100.0f); // held until the next clock
    kClock.m_kClock.m_fClock = 0.5f;
    kHost.Send(kClock);
    ASSERT_TRUE(kHost.Run(kAnna, [&] { return kAnna.State() == CMultiSession::STATE_RACING; }));

    // Kart states: one for Anna herself is skipped, the others go to their karts' slots.
    NetMsgAllKartStates kStates;
    CReplayFrame kFrame;
    for (int iKart : {2, 5, 7}) {
        kFrame.m_kPosition.x = static_cast<float>(iKart);
        kStates.AddState(iKart, kFrame);
    }
    kHost.Send(kStates);
    const int iGus = kAnna.Race()->SlotOfKart(2);
    const int iHost = kAnna.Race()->SlotOfKart(7);
    ASSERT_TRUE(kHost.Run(kAnna, [&] { return kAnna.m_kLink.m_aiControls[iHost] == 1; }));
    EXPECT_EQ(kAnna.m_kLink.m_aiControls[iGus], 1);
    EXPECT_EQ(kAnna.m_kLink.m_akLastControls[iGus].m_kPosition.x, 2.0f);
    EXPECT_EQ(kAnna.m_kLink.m_akLastControls[iHost].m_kPosition.x, 7.0f);
    EXPECT_EQ(kAnna.m_kLink.m_aiControls[0], 0);

    // Race ends by status: 0 left, 1 finished (by this machine's slots), 2 disqualified (by
    // kart number); a kart number outside the race is nobody's.
    for (auto [ucSlot, ucStatus] : {std::pair{2, 0}, std::pair{7, 1}, std::pair{7, 2}, std::pair{3, 1}}) {
        NetMsgKartStatus kStatus;
        kStatus.m_ucSlot = static_cast<std::uint8_t>(ucSlot);
        kStatus.m_ucStatus = static_cast<std::uint8_t>(ucStatus);
        kHost.Send(kStatus);
    }
    NetMsgLapEvent kLap;
    kLap.m_ucSlot = 3;
    kHost.Send(kLap);
    ASSERT_TRUE(kHost.Run(kAnna, [&] { return kAnna.m_kDriver.GetDroppedCount() == uiDropped + 3; }));
    EXPECT_EQ(kAnna.m_kLink.Count("status " + std::to_string(iGus) + " 3"), 1u);
    EXPECT_EQ(kAnna.m_kLink.Count("status " + std::to_string(iHost) + " 2"), 1u);
    EXPECT_EQ(kAnna.m_kLink.Count("net end 7"), 1u);
    EXPECT_EQ(kAnna.m_kLink.Count("lap"), 0u);

    // A player cannot join during a race.
    kHost.Accept(1, "Late");
    ASSERT_TRUE(kHost.Run(kAnna, [&] { return kAnna.m_kDriver.GetDroppedCount() == uiDropped + 4; }));
    EXPECT_EQ(kAnna.Race()->GetContestantCount(), 3);
}

} // namespace
