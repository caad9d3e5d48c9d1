// Fuzz target of the host's side: a hosting machine with a lobby game (its own client
// joined) takes the input as frames on a TCP connection and as datagrams from a peer on
// loopback, interleaved with frame steps and the phases of a race. Afterwards it uses what
// arrived: the roster, its names, colours and numbers, the circuits, the start order, the
// race setup and settings it would send, the lobby's chat.
//
// Input: a sequence of records, each an operation byte and its operands:
//   op % 4 == 0: bytes on the TCP connection (count byte, then the bytes; frames may be cut
//                anywhere)
//   op % 4 == 1: one datagram (count byte, then the bytes) to the hosting port
//   op % 4 == 2: a frame of the given length (byte / 40 seconds)
//   op % 4 == 3: by (op / 4) % 6: loading, countdown, race, race over, a new connection,
//                the host's ready click
#include "NetFuzzSupport.h"

#include "game/net/CNetGameSettings.h"
#include "game/net/CNetPlayerList.h"
#include "game/net/tools/RawNetPeer.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void UseServer(netfuzz::FuzzMachine& kHost)
{
    CNetServer* pkServer = kHost.m_kDriver.GetServer();
    if (!pkServer)
        return;
    NET_FUZZ_CHECK(pkServer->PlayerCount() <= MAX_KARTS);
    for (int i = 0; i < MAX_KARTS; ++i)
        if (const CNetPlayerSlot* pkSlot = pkServer->GetPlayer(i)) {
            NET_FUZZ_CHECK(pkSlot->m_kProfile.PlayerId == i);
            NET_FUZZ_CHECK(pkSlot->m_kProfile.TypeSkin >= 0 && pkSlot->m_kProfile.TypeSkin < COLOUR_COUNT);
            netfuzz::CheckName(pkSlot->m_kProfile.Name);
        }
    CGame* pkGame = GetCurrentGame();
    if (auto* pkMenu = dynamic_cast<CMenuGame*>(pkGame)) {
        // What the host would send next: the race setup and the settings of a joiner.
        NetMsgPlayerList kList;
        kList.m_kList.FillFromGame(*pkMenu);
        NET_FUZZ_CHECK(!rawnet::Encoded(kList).empty());
        NetMsgGameSettings kSettings;
        kSettings.m_kSettings.FillFromRace(*pkMenu);
        NET_FUZZ_CHECK(kSettings.IsValid());
        CMenuGame kCopy;
        kCopy.NewGame(GAME_MULTIPLAYER);
        kSettings.m_kSettings.ApplyToRace(kCopy);
        netfuzz::UseGame(&kCopy);
    }
    netfuzz::UseGame(pkGame);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize)
{
    const std::uint16_t usPort = rawnet::FreePort();
    if (usPort == 0)
        return 0;
    netfuzz::FuzzMachine kHost("Host", 2);
    CNetServerInfo kRecord;
    kRecord.m_uiPortOrStamp = usPort;
    kRecord.m_kServerName = "Fuzz";
    kHost.Session().HostGame(kRecord);
    for (int i = 0; i < 200 && kHost.Session().GetState() != CMultiSession::STATE_LOBBY; ++i)
        kHost.Step(kFrame);
    if (kHost.Session().GetState() != CMultiSession::STATE_LOBBY)
        return 0; // the machine is out of sockets: nothing to learn from this run

    rawnet::Peer kPeer;
    auto Reconnect = [&] {
        if (kPeer.Connect(usPort))
            kPeer.SendTcp(kPeer.Greeting());
    };
    Reconnect();
    int iConnections = 1;
    std::size_t uiAt = 0;
    while (uiAt < uiSize) {
        const std::uint8_t ucOp = pData[uiAt++];
        const std::size_t uiCount = uiAt < uiSize ? pData[uiAt] : 0;
        switch (ucOp % 4) {
        case 0:
        case 1: {
            ++uiAt;
            const std::size_t uiTake = std::min(uiCount, uiSize - std::min(uiAt, uiSize));
            if (ucOp % 4 == 0)
                kPeer.SendTcp(pData + uiAt, uiTake);
            else
                kPeer.SendDatagram(pData + uiAt, uiTake, usPort);
            uiAt += uiTake;
            break;
        }
        case 2:
            ++uiAt;
            kHost.Step(static_cast<float>(uiCount) / 40.0f);
            break;
        default:
            switch ((ucOp / 4) % 6) {
            case 0: kHost.m_kDriver.EnterLoading(); break;
            case 1: kHost.m_kDriver.BeginRacePhase(); break;
            case 2: kHost.m_kDriver.EnterRaceEnd(); break;
            case 3: kHost.m_kDriver.EnterRaceOver(nullptr); break;
            case 4:
                if (iConnections++ < 8)
                    Reconnect();
                break;
            default: kHost.Session().SetLocalReady(true); break;
            }
            break;
        }
        kHost.Step(kFrame);
    }
    for (int i = 0; i < 4; ++i)
        kHost.Step(kFrame);
    UseServer(kHost);
    if (GetCurrentRaceGame())
        kHost.ToMenus();
    netfuzz::UseGame(GetCurrentGame());
    netfuzz::UseLobby(kHost);
    return 0;
}
