// NetHostilePeer: the hostile traffic's generator.
#include "game/net/tools/NetHostilePeer.h"

#include "game/net/NetGameMessages.h"
#include "game/net/tools/WireNumbers.h"

#include <bit>
#include <cstring>
#include <limits>

namespace {

struct Builder {
    rawnet::Bytes k;
    Builder& U8(unsigned v)
    {
        k.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Builder& U32(std::uint32_t v)
    {
        wire::Append32(k, v);
        return *this;
    }
    Builder& F32(float f) { return U32(std::bit_cast<std::uint32_t>(f)); }
    Builder& Text(std::size_t uiLength, char c)
    {
        k.insert(k.end(), uiLength, static_cast<std::uint8_t>(c));
        return U8(0);
    }
    Builder& Str(const std::string& kText)
    {
        k.insert(k.end(), kText.begin(), kText.end());
        return U8(0);
    }
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

NetHostilePeer::NetHostilePeer(std::uint16_t usHostPort, std::uint32_t uiSeed, int iMaxConnections, int iMaxDatagrams)
    : m_usHostPort(usHostPort), m_uiState(uiSeed ? uiSeed : 1), m_iMaxConnections(iMaxConnections),
      m_iMaxDatagrams(iMaxDatagrams)
{
}

std::uint32_t NetHostilePeer::Next()
{
    // xorshift32: the same seed gives the same traffic.
    m_uiState ^= m_uiState << 13;
    m_uiState ^= m_uiState >> 17;
    m_uiState ^= m_uiState << 5;
    return m_uiState;
}

rawnet::Bytes NetHostilePeer::MakeMessage()
{
    const std::uint32_t uiSequence = Below(4) == 0 ? 0xFFFFFFFFu : Next();
    const unsigned uiBadSlot = 8 + static_cast<unsigned>(Below(248));
    const unsigned uiSlot = static_cast<unsigned>(Below(2) ? Below(8) : static_cast<int>(uiBadSlot));
    Builder b;
    switch (Below(16)) {
    case 0: {
        // A hello that cannot be accepted: a token a character off or too long, or a colour
        // out of range, with a long name.
        std::string kToken = GetNetIdentificationToken();
        const int iHow = Below(3);
        if (iHow == 0)
            kToken[static_cast<std::size_t>(Below(16))] ^= 0x20;
        else if (iHow == 1)
            kToken += "X";
        b.U8(kNetMsgHello).Str(kToken).Text(static_cast<std::size_t>(Below(3000)), 'n');
        b.U8(iHow == 2 ? 8 + static_cast<unsigned>(Below(200)) : 1).U8(iHow == 2 ? 5 : 120 + static_cast<unsigned>(Below(100)));
        break;
    }
    case 1: b.U8(kNetMsgServerInfoRequest).U32(uiSequence).F32(kNaN); break;
    case 2: b.U8(kNetMsgJoinRequest).U32(uiSequence); break;
    case 3: b.U8(kNetMsgChatToServer).U8(uiSlot).Text(static_cast<std::size_t>(Below(4000)), '|'); break;
    case 4: {
        b.U8(kNetMsgKartState).U32(uiSequence);
        for (int i = 0; i < 7; ++i)
            b.F32(Below(3) == 0 ? kNaN : static_cast<float>(Below(2000)) - 1000.0f);
        for (int i = 0; i < 7; ++i)
            b.U8(static_cast<unsigned>(Below(256)));
        break;
    }
    case 5: {
        b.U8(kNetMsgAllKartStates).U32(uiSequence).U8(0xFF);
        for (int i = 0; i < 3 * 35; ++i)
            b.U8(static_cast<unsigned>(Below(256)));
        break;
    }
    case 6: {
        b.U8(kNetMsgGameSettings).U8(static_cast<unsigned>(Below(256))).U8(0).U8(200).U8(0).U8(255);
        for (int i = 0; i < 30; ++i)
            b.U8(static_cast<unsigned>(Below(256)));
        break;
    }
    case 7: b.U8(kNetMsgProfileChange).U32(uiSequence).U8(uiSlot).U8(1).U8(200).U8(250); break;
    case 8: {
        b.U8(kNetMsgPlayerList).U8(9 + static_cast<unsigned>(Below(240)));
        for (int i = 0; i < 60; ++i)
            b.U8(static_cast<unsigned>(Below(256)));
        break;
    }
    case 9: b.U8(kNetMsgRaceClock).U32(uiSequence).F32(Below(2) ? kNaN : std::numeric_limits<float>::infinity()); break;
    case 10: b.U8(kNetMsgPilotEventToServer).U32(uiSequence).U8(uiSlot).U8(1).U8(9).U8(1).U8(1).U8(1); break;
    case 11: b.U8(kNetMsgKartStatusToServer).U8(uiSlot).F32(kNaN).U8(static_cast<unsigned>(Below(256))); break;
    case 12: b.U8(kNetMsgLapEvent).U8(uiSlot).U8(200).F32(kNaN).U8(1); break;
    case 13: {
        b.U8(kNetMsgRaceResults);
        for (int i = 0; i < 8; ++i)
            b.F32(kNaN).F32(-1.0f).F32(1e38f).U8(255);
        break;
    }
    case 14: b.U8(static_cast<unsigned>(24 + Below(225))).U32(uiSequence); break; // types nobody has
    default:
        for (int i = Below(64); i >= 0; --i)
            b.U8(static_cast<unsigned>(Below(256)));
        break;
    }
    return b.k;
}

bool NetHostilePeer::Step()
{
    const bool bConnectionsLeft = m_iConnections < m_iMaxConnections;
    const bool bDatagramsLeft = m_iDatagrams < m_iMaxDatagrams;
    if (!bConnectionsLeft && !bDatagramsLeft)
        return false;

    // Now and then a connection: with or without its port announcement, some left hanging.
    if (bConnectionsLeft && Below(10) == 0) {
        auto pkPeer = std::make_unique<rawnet::Peer>();
        ++m_iConnections;
        if (pkPeer->Connect(m_usHostPort)) {
            if (Below(4) != 0)
                pkPeer->SendTcp(pkPeer->Greeting());
            m_kPeers.push_back(std::move(pkPeer));
        }
        if (m_kPeers.size() > 4)
            m_kPeers.erase(m_kPeers.begin());
    }
    // Frames on the open connections: whole ones, cut ones, empty and oversized counts.
    for (auto& pkPeer : m_kPeers) {
        if (Below(3) != 0)
            continue;
        rawnet::Bytes kFrame;
        switch (Below(8)) {
        case 0: kFrame = {0, 0}; break;                 // a frame of no bytes
        case 1: kFrame = {0x13, 0x88, 1, 2, 3}; break;  // a count of 5000
        case 2: kFrame = pkPeer->Greeting(); break;      // a second port announcement
        default: {
            kFrame = rawnet::Framed(MakeMessage());
            if (Below(4) == 0)
                kFrame.resize(kFrame.size() / 2 + 1);     // cut short
            break;
        }
        }
        pkPeer->SendTcp(kFrame);
        pkPeer->ReadFrames(); // what the host answers is read and dropped
        ++m_iFrames;
    }
    // Datagrams to the hosting port, from the open connections' ports (matched to them) and
    // from strangers'.
    for (int i = 0; i < 2 && m_iDatagrams < m_iMaxDatagrams; ++i) {
        const rawnet::Bytes kDatagram = MakeMessage();
        if (!m_kPeers.empty() && Below(2))
            m_kPeers[static_cast<std::size_t>(Below(static_cast<int>(m_kPeers.size())))]->SendDatagram(kDatagram, m_usHostPort);
        else {
            rawnet::Peer kStranger;
            kStranger.SendDatagram(kDatagram, m_usHostPort);
        }
        ++m_iDatagrams;
    }
    return true;
}
