// Fuzz target of the server search: a machine searches for hosts on a loopback port (its
// discovery goes to 127.0.0.1 alone), where a scripted host replies as a host does; the
// search connects to it and asks for its details. From there what the search takes comes
// from the input, from the host and from any other sender: the search connects to each
// sender that replies to its discovery; the host completes the connection's handshake and
// may answer the query. Afterwards the machine uses what it found: the rows of the server
// list, each server selected, the last one joined for a few frames and left.
//
// Input: records of an operation byte and its operands:
//   op % 5 == 0: a datagram from the host's port (count byte, then the bytes)
//   op % 5 == 1: a datagram from another sender (count byte, then the bytes)
//   op % 5 == 2: bytes on the host's side of the search's TCP connection (count, bytes)
//   op % 5 == 3: a frame of the given length (byte / 40 seconds)
//   op % 5 == 4: the host answers the last query (a datagram from its port): player count
//                byte, name length byte and the name's bytes, the stamp the query sent
#include "NetFuzzSupport.h"

#include "game/net/CNetServerSearch.h"
#include "game/net/NetSystemMessages.h"
#include "game/net/tools/RawNetPeer.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The host's side: it learns the searcher's port from the discovery and replies, completes
// the query's TCP handshake and remembers the stamp of the last query (a sequenced
// message: queries and answers travel as datagrams).
class SearchedHost {
public:
    explicit SearchedHost(std::uint16_t usPort) : m_kPeer(usPort) { m_bOpen = m_kPeer.Listen(usPort); }

    void Serve()
    {
        if (!m_kPeer.HasTcp())
            m_kPeer.Accept();
        for (const rawnet::Bytes& kFrame : m_kPeer.ReadFrames())
            if (kFrame[0] == kNetMsgUdpPort)
                m_kPeer.SendTcp(rawnet::Bytes{0, 1, kNetMsgConnectAck});
        for (const auto& [kBytes, usPort] : m_kPeer.ReadDatagrams()) {
            if (kBytes.empty())
                continue;
            if (kBytes[0] == kNetMsgDiscoveryRequest) {
                m_usSearcher = usPort;
                NetMsgDiscoveryReply kReply;
                m_kPeer.SendDatagram(rawnet::Encoded(kReply), m_usSearcher);
            } else if (kBytes[0] == kNetMsgServerInfoRequest) {
                NetMsgServerInfoRequest kRequest;
                if (kRequest.Read(kBytes.data(), kBytes.size()) != 0) {
                    m_uiStamp = kRequest.m_uiStamp;
                    m_bAsked = true;
                }
            }
        }
    }
    void Answer(std::uint8_t ucPlayers, const std::string& kName)
    {
        NetMsgServerInfo kAnswer;
        kAnswer.m_kInfo.m_uiPortOrStamp = m_uiStamp;
        kAnswer.m_kInfo.m_ucPlayerCount = ucPlayers;
        kAnswer.m_kInfo.m_kServerName = kName;
        kAnswer.m_kInfo.m_bJoinable = ucPlayers < 8;
        // Sequenced: a number older than the last one the connection took is dropped.
        kAnswer.SetSequence(++m_uiSequence);
        m_kPeer.SendDatagram(rawnet::Encoded(kAnswer), m_usSearcher);
    }

    rawnet::Peer m_kPeer;
    std::uint16_t m_usSearcher = 0;
    std::uint32_t m_uiStamp = 0;
    std::uint32_t m_uiSequence = 0;
    bool m_bAsked = false;
    bool m_bOpen = false;
};

void Step(netfuzz::FuzzMachine& kSeeker, SearchedHost& kHost, float fElapsed)
{
    kSeeker.Step(fElapsed);
    kHost.Serve();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize)
{
    const std::uint16_t usPort = rawnet::FreePort();
    if (usPort == 0)
        return 0;
    SearchedHost kHost(usPort);
    rawnet::Peer kOther;
    if (!kHost.m_bOpen)
        return 0;
    netfuzz::FuzzMachine kSeeker("Seeker", 0);
    // Unicast on loopback: the host is the only one asked.
    SetNetSearchBroadcast(0x7F000001u);
    kSeeker.Session().SearchServers(usPort);
    // The discovery, the host's reply, the query's connection and its first request.
    for (int i = 0; i < 300 && !kHost.m_bAsked; ++i)
        Step(kSeeker, kHost, kFrame);
    if (!kHost.m_bAsked)
        return 0;

    std::size_t uiAt = 0;
    while (uiAt < uiSize) {
        const std::uint8_t ucOp = pData[uiAt++];
        const std::size_t uiCount = uiAt < uiSize ? pData[uiAt++] : 0;
        const std::size_t uiTake = std::min(uiCount, uiSize - uiAt);
        switch (ucOp % 5) {
        case 0:
            kHost.m_kPeer.SendDatagram(pData + uiAt, uiTake, kHost.m_usSearcher);
            uiAt += uiTake;
            break;
        case 1:
            kOther.SendDatagram(pData + uiAt, uiTake, kHost.m_usSearcher);
            uiAt += uiTake;
            break;
        case 2:
            kHost.m_kPeer.SendTcp(pData + uiAt, uiTake);
            uiAt += uiTake;
            break;
        case 3:
            Step(kSeeker, kHost, static_cast<float>(uiCount) / 40.0f);
            break;
        default: {
            // The count byte is the player count; a name follows.
            const std::size_t uiName = uiAt < uiSize ? pData[uiAt++] : 0;
            const std::size_t uiNameTake = std::min(uiName, uiSize - uiAt);
            kHost.Answer(static_cast<std::uint8_t>(uiCount),
                         std::string(reinterpret_cast<const char*>(pData + uiAt), uiNameTake));
            uiAt += uiNameTake;
            break;
        }
        }
        Step(kSeeker, kHost, kFrame);
    }
    // The search ends.
    for (int i = 0; i < 8; ++i)
        Step(kSeeker, kHost, 1.0f);

    // Every row is a server found, every name fit for the list.
    CMultiSession& kSession = kSeeker.Session();
    const std::vector<CNetServerInfo>& kServers = kSession.GetServerList();
    NET_FUZZ_CHECK(kSeeker.m_kView.m_kServerRows.size() == kServers.size());
    for (std::size_t i = 0; i < kServers.size(); ++i) {
        netfuzz::CheckName(kServers[i].m_kServerName);
        NET_FUZZ_CHECK(kServers[i].m_ucPlayerCount <= 8 && kServers[i].m_fTime >= 0.0f);
        kSeeker.m_kView.m_iSelectedServer = static_cast<int>(i);
        SessionServer kSelected;
        NET_FUZZ_CHECK(kSession.GetSelectedServer(kSelected));
    }
    // The last one found is joined (it is this loopback host or another loopback sender).
    if (!kServers.empty()) {
        kSession.JoinSelectedServer();
        for (int i = 0; i < 10; ++i)
            Step(kSeeker, kHost, kFrame);
        kSession.Leave();
        Step(kSeeker, kHost, kFrame);
    }
    return 0;
}
