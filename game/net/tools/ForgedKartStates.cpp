// ForgedKartStates: the kart-state forgers' numbers, schedules and datagrams.
#include "game/net/tools/ForgedKartStates.h"

#include "game/net/NetGameMessages.h"
#include "game/net/tools/WireNumbers.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int kHostKart = 7;
constexpr std::size_t kSequenceEnd = 5; // type byte and number
constexpr double kFarInterval = 1.0 / 30.0;
constexpr double kQuarter = 0.25;
constexpr double kReplayAge = 1.0;
constexpr double kKeepFor = 2.0;
// How far ahead of the highest seen a peer's next number may be (its own steps are small).
constexpr std::uint32_t kPeerStep = 1024;

int KindIndex(ForgedKartStates::Kind eKind)
{
    return std::countr_zero(static_cast<unsigned>(eKind));
}

} // namespace

ForgedKartStates::ForgedKartStates(std::uint16_t usHostPort, std::uint16_t usPlayerPort, bool bFromPlayer,
                                   bool bToPlayer, unsigned uiKinds)
    : m_uiKinds(uiKinds)
{
    Stream& kUp = m_akStreams[kFromPlayer];
    kUp.bForged = bFromPlayer;
    kUp.usFrom = usPlayerPort;
    kUp.usTo = usHostPort;
    kUp.ucType = kNetMsgKartState;
    Stream& kDown = m_akStreams[kToPlayer];
    kDown.bForged = bToPlayer;
    kDown.usFrom = usHostPort;
    kDown.usTo = usPlayerPort;
    kDown.ucType = kNetMsgAllKartStates;
    // Until a state is seen: at the origin, upright, standing.
    for (Stream& kStream : m_akStreams) {
        const std::uint8_t aucUpright[4] = {0x3F, 0x80, 0x00, 0x00}; // 1.0f
        std::copy(aucUpright, aucUpright + 4, kStream.aucLastState + 12);
        kStream.aucLastState[32] = 127;
        kStream.aucLastState[33] = 127;
    }
}

bool ForgedKartStates::IsOwnNumber(const Stream& kStream, std::uint32_t uiSequence) const
{
    if (uiSequence - kFarStart < kStream.uiNextFar - kFarStart)
        return true;
    return kStream.bAheadSent && uiSequence == kStream.uiAheadNumber;
}

void ForgedKartStates::See(std::uint16_t usFrom, std::uint16_t usTo, const std::vector<std::uint8_t>& kPayload,
                           double dNow)
{
    for (Stream& kStream : m_akStreams) {
        if (usFrom != kStream.usFrom || usTo != kStream.usTo || kPayload.size() < kSequenceEnd ||
            kPayload[0] != kStream.ucType)
            continue;
        const std::uint32_t uiSequence = wire::Read32(kPayload.data() + 1);
        if (IsOwnNumber(kStream, uiSequence))
            return;
        // Only the peer's newer numbers: not the forgeries behind it, nor replays.
        if (kStream.bPeerSeen && uiSequence - kStream.uiPeerHighest - 1 >= kPeerStep)
            return;
        kStream.bPeerSeen = true;
        kStream.uiPeerHighest = uiSequence;
        // The last state of the sender's kart: a player's one state, or kart 7's of the host's.
        std::size_t uiState = kSequenceEnd;
        if (kStream.ucType == kNetMsgAllKartStates) {
            const std::uint8_t ucMask = kPayload.size() > kSequenceEnd ? kPayload[kSequenceEnd] : 0;
            uiState = (ucMask >> kHostKart) & 1
                          ? kSequenceEnd + 1 + kNetKartStateSize * static_cast<std::size_t>(std::popcount(ucMask) - 1)
                          : kPayload.size();
        }
        if (uiState + kNetKartStateSize <= kPayload.size())
            std::copy(kPayload.begin() + static_cast<std::ptrdiff_t>(uiState),
                      kPayload.begin() + static_cast<std::ptrdiff_t>(uiState + kNetKartStateSize), kStream.aucLastState);
        kStream.kKept.emplace_back(dNow, kPayload);
        while (!kStream.kKept.empty() && kStream.kKept.front().first < dNow - kKeepFor)
            kStream.kKept.pop_front();
        return;
    }
}

std::vector<std::uint8_t> ForgedKartStates::Forged(const Stream& kStream, std::uint32_t uiSequence, bool bTopSpeed) const
{
    std::vector<std::uint8_t> k = {kStream.ucType};
    wire::Append32(k, uiSequence);
    if (kStream.ucType == kNetMsgAllKartStates)
        k.push_back(1u << kHostKart);
    k.insert(k.end(), kStream.aucLastState, kStream.aucLastState + kNetKartStateSize);
    if (bTopSpeed)
        k.back() = 255; // the speed byte at its top
    return k;
}

std::vector<ForgedKartStates::Datagram> ForgedKartStates::Due(double dNow)
{
    if (!m_bStarted) {
        m_bStarted = true;
        m_dNextFar = dNow;
        m_dNextQuarter = dNow;
    }
    std::vector<Datagram> kDue;
    auto Send = [&](Stream& kStream, Kind eKind, std::vector<std::uint8_t> kPayload) {
        kDue.push_back({kStream.usFrom, kStream.usTo, std::move(kPayload)});
        ++kStream.aiSent[KindIndex(eKind)];
    };
    const bool bFar = (m_uiKinds & kFar) && dNow >= m_dNextFar;
    const bool bQuarter = dNow >= m_dNextQuarter;
    for (Stream& kStream : m_akStreams) {
        if (!kStream.bForged)
            continue;
        if (bFar)
            for (int i = 0; i < 4; ++i)
                Send(kStream, kFar, Forged(kStream, kStream.uiNextFar++, true));
        if (bQuarter && (m_uiKinds & kBehind) && kStream.bPeerSeen)
            for (std::uint32_t i = 0; i < 6; ++i)
                Send(kStream, kBehind, Forged(kStream, kStream.uiPeerHighest - kBehindBy + i, true));
        if (bQuarter && (m_uiKinds & kReplay)) {
            // The peer's datagrams of the last quarter that ended a second ago, not yet replayed.
            const double dFrom = std::max(kStream.dReplayedUpTo, dNow - kReplayAge - kQuarter);
            for (const auto& kKept : kStream.kKept)
                if (kKept.first >= dFrom && kKept.first < dNow - kReplayAge)
                    Send(kStream, kReplay, kKept.second);
            kStream.dReplayedUpTo = dNow - kReplayAge;
        }
        if ((m_uiKinds & kAhead) && kStream.bPeerSeen && !kStream.bAheadSent) {
            kStream.bAheadSent = true;
            kStream.uiAheadNumber = kStream.uiPeerHighest + kAheadBy;
            Send(kStream, kAhead, Forged(kStream, kStream.uiAheadNumber, false));
        }
    }
    // After a pause, the schedules go on from now rather than catching up in a burst.
    if (bFar)
        m_dNextFar = std::max(m_dNextFar + kFarInterval, dNow);
    if (bQuarter)
        m_dNextQuarter = std::max(m_dNextQuarter + kQuarter, dNow);
    return kDue;
}

int ForgedKartStates::GetSent(Direction eDirection, Kind eKind) const
{
    return m_akStreams[eDirection].aiSent[KindIndex(eKind)];
}

bool ForgedKartStates::GetPeerHighest(Direction eDirection, std::uint32_t& uiHighest) const
{
    uiHighest = m_akStreams[eDirection].uiPeerHighest;
    return m_akStreams[eDirection].bPeerSeen;
}

bool ForgedKartStates::IsAheadDone() const
{
    for (const Stream& kStream : m_akStreams)
        if (kStream.bForged && !kStream.bAheadSent)
            return false;
    return true;
}
