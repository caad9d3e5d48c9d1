// Fuzz target of a client's side: a client joins a scripted host on loopback and is taken to
// the phase the input's first byte names (hello sent, lobby, race loaded, countdown, race,
// race over), with a race game from the race setup on. The rest of the input comes from the
// host as frames on the connection and datagrams from the hosting port, interleaved with
// frame steps and the host going away. Afterwards it uses what arrived: the roster, the
// circuits, the start order, the kart states through the karts, the results.
//
// Input: the phase byte, then records of an operation byte and its operands:
//   op % 4 == 0: bytes on the TCP connection (count byte, then the bytes)
//   op % 4 == 1: one datagram (count byte, then the bytes) from the hosting port
//   op % 4 == 2: a frame of the given length (byte / 40 seconds)
//   op % 4 == 3: the host's connection is reset
#include "NetFuzzSupport.h"

#include "game/net/CNetPlayerList.h"
#include "game/net/tools/RawNetPeer.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The host's side of the conversation, by hand.
class ScriptedHost {
public:
    explicit ScriptedHost(std::uint16_t usPort) : m_kPeer(usPort), m_usPort(usPort) { m_bOpen = m_kPeer.Listen(usPort); }

    // Accepts, reads and answers the handshake; answers whether the client said hello.
    void Serve()
    {
        if (!m_kPeer.HasTcp())
            m_kPeer.Accept();
        for (const rawnet::Bytes& kFrame : m_kPeer.ReadFrames()) {
            if (kFrame[0] == 249 && kFrame.size() >= 3) {
                m_usClientUdp = static_cast<std::uint16_t>((kFrame[1] << 8) | kFrame[2]);
                m_kPeer.SendTcp(rawnet::Bytes{0, 1, 250});
            } else if (kFrame[0] == kNetMsgHello) {
                m_bHello = true;
            }
        }
        for (const auto& kDatagram : m_kPeer.ReadDatagrams())
            if (kDatagram.first[0] == kNetMsgJoinRequest) {
                NetMsgJoinGoAhead kGoAhead;
                SendDatagram(kGoAhead);
            }
    }
    void SendFrame(NetMessage& kMessage) { m_kPeer.SendTcp(rawnet::Framed(kMessage)); }
    void SendDatagram(NetSequencedMessage& kMessage)
    {
        kMessage.SetSequence(++m_uiSequence);
        if (m_usClientUdp != 0)
            m_kPeer.SendDatagram(rawnet::Encoded(kMessage), m_usClientUdp);
    }
    void SendRaw(bool bTcp, const std::uint8_t* pBytes, std::size_t uiCount)
    {
        if (bTcp)
            m_kPeer.SendTcp(pBytes, uiCount);
        else if (m_usClientUdp != 0)
            m_kPeer.SendDatagram(pBytes, uiCount, m_usClientUdp);
    }
    void Accept(int iSlot, const char* pcName)
    {
        NetMsgJoinAccepted kJoined;
        kJoined.m_kEntry.m_kProfile.PlayerId = static_cast<std::uint8_t>(iSlot);
        kJoined.m_kEntry.m_kProfile.Name = pcName;
        SendFrame(kJoined);
    }
    void Reset() { m_kPeer.CloseTcp(); }

    rawnet::Peer m_kPeer;
    std::uint16_t m_usPort;
    std::uint16_t m_usClientUdp = 0;
    std::uint32_t m_uiSequence = 0;
    bool m_bOpen = false;
    bool m_bHello = false;
};

bool RunUntil(netfuzz::FuzzMachine& kClient, ScriptedHost& kHost, const std::function<bool()>& kDone)
{
    for (int i = 0; i < 300; ++i) {
        if (kDone())
            return true;
        kClient.Step(kFrame);
        kHost.Serve();
    }
    return kDone();
}

// Takes the client to the phase; false when it could not get there.
bool Reach(int iPhase, netfuzz::FuzzMachine& kClient, ScriptedHost& kHost)
{
    CNetClient* pkClient = kClient.m_kDriver.GetClient();
    if (!RunUntil(kClient, kHost, [&] { return kHost.m_bHello; }) || iPhase == 0)
        return true;
    NetMsgGameSettings kSettings;
    kSettings.m_kSettings.m_kCircuits = {{2, 0, 1, 4}, {2, 1, 0, 7}};
    kHost.SendFrame(kSettings);
    kHost.Accept(5, "Anna");
    kHost.Accept(2, "Gus");
    kHost.Accept(7, "Host");
    if (!RunUntil(kClient, kHost, [&] { return pkClient->GetPhase() == CNetClient::PHASE_LOBBY; }) || iPhase == 1)
        return pkClient->GetPhase() == CNetClient::PHASE_LOBBY;
    NetMsgPlayerList kSetup;
    CMenuGame* pkMenu = GetCurrentMenuGame();
    kSetup.m_kList.FillFromGame(*pkMenu);
    for (int i = 0; i < pkMenu->GetRosterSize(); ++i)
        kSetup.m_kList.m_aucStartOrder[i] = pkMenu->GetEntry(pkMenu->GetRosterSize() - 1 - i).PlayerId;
    kHost.SendFrame(kSetup);
    if (!RunUntil(kClient, kHost, [&] { return kClient.Session().GetState() == CMultiSession::STATE_LOADED; }) ||
        iPhase == 2)
        return kClient.Session().GetState() == CMultiSession::STATE_LOADED;
    NetMsgRaceClock kClock;
    kClock.m_kClock.m_fClock = -4.0f;
    kHost.SendDatagram(kClock);
    if (!RunUntil(kClient, kHost, [&] { return kClient.Session().GetState() == CMultiSession::STATE_COUNTDOWN; }) ||
        iPhase == 3)
        return kClient.Session().GetState() == CMultiSession::STATE_COUNTDOWN;
    kClock.m_kClock.m_fClock = 0.5f;
    kHost.SendDatagram(kClock);
    if (!RunUntil(kClient, kHost, [&] { return kClient.Session().GetState() == CMultiSession::STATE_RACING; }) ||
        iPhase == 4)
        return kClient.Session().GetState() == CMultiSession::STATE_RACING;
    NetMsgRaceResults kResults;
    for (int i = 0; i < MAX_KARTS; ++i)
        kResults.m_kResults.m_aucOrder[i] = static_cast<std::uint8_t>(7 - i);
    kHost.SendFrame(kResults);
    return RunUntil(kClient, kHost, [&] { return pkClient->GetPhase() == CNetClient::PHASE_RESULTS; });
}

void UseResults(netfuzz::FuzzMachine& kClient)
{
    if (!kClient.m_kLink.m_bHasResults)
        return;
    // The results name karts by number: each place is looked up in this machine's game.
    const CNetRaceResults& kResults = kClient.m_kLink.m_kResults;
    CGame* pkGame = GetCurrentGame();
    for (int i = 0; i < MAX_KARTS && pkGame; ++i) {
        const int iSlot = pkGame->SlotOfKart(kResults.m_aucOrder[i]);
        NET_FUZZ_CHECK(iSlot < MAX_KARTS);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize)
{
    if (uiSize == 0)
        return 0;
    const std::uint16_t usPort = rawnet::FreePort();
    if (usPort == 0)
        return 0;
    ScriptedHost kHost(usPort);
    if (!kHost.m_bOpen)
        return 0;
    netfuzz::FuzzMachine kClient("Anna", 0);
    kClient.Session().JoinAddress("127.0.0.1:" + std::to_string(usPort));
    if (!Reach(pData[0] % 6, kClient, kHost))
        return 0;

    std::size_t uiAt = 1;
    while (uiAt < uiSize) {
        const std::uint8_t ucOp = pData[uiAt++];
        const std::size_t uiCount = uiAt < uiSize ? pData[uiAt] : 0;
        switch (ucOp % 4) {
        case 0:
        case 1: {
            ++uiAt;
            const std::size_t uiTake = std::min(uiCount, uiSize - std::min(uiAt, uiSize));
            kHost.SendRaw(ucOp % 4 == 0, pData + uiAt, uiTake);
            uiAt += uiTake;
            break;
        }
        case 2:
            ++uiAt;
            kClient.Step(static_cast<float>(uiCount) / 40.0f);
            break;
        default:
            kHost.Reset();
            break;
        }
        kClient.Step(kFrame);
    }
    for (int i = 0; i < 4; ++i)
        kClient.Step(kFrame);
    netfuzz::UseGame(GetCurrentGame());
    // The results reach the game type when the menus come back, as after any race.
    if (GetCurrentRaceGame())
        kClient.ToMenus();
    netfuzz::UseGame(GetCurrentGame());
    netfuzz::UseLobby(kClient);
    UseResults(kClient);
    return 0;
}
