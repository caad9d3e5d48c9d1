// ForgedSequenceWalk: a forger's sequence numbers and its kart-state datagrams.
#include "game/net/tools/ForgedSequenceWalk.h"

#include "game/net/NetGameMessages.h"
#include "game/net/NetKartState.h"
#include "game/net/tools/WireNumbers.h"

namespace {

// A kart state whose position is not a number (a quiet NaN in its first float).
void PutUnreadableState(std::vector<std::uint8_t>& k)
{
    wire::Append32(k, 0x7FC00000u);
    k.insert(k.end(), kNetKartStateSize - 4, 0);
}

} // namespace

ForgedSequenceWalk::ForgedSequenceWalk(int iCount, std::uint32_t uiSeed) : m_iCount(iCount)
{
    // One step of xorshift32 from the seed: a start far from the small numbers.
    std::uint32_t x = uiSeed ? uiSeed : 1;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_uiFarStart = x | 0x40000000u;
}

std::uint32_t ForgedSequenceWalk::Sequence(int i) const
{
    const int iWalk = m_iCount * 8 / 10;
    const int iFar = m_iCount * 9 / 10;
    if (i < iWalk)
        return static_cast<std::uint32_t>(i) << 20;
    if (i < iFar)
        return m_uiFarStart + static_cast<std::uint32_t>(i - iWalk);
    return 1 + static_cast<std::uint32_t>(i - iFar);
}

std::vector<std::uint8_t> ForgedSequenceWalk::KartState(std::uint32_t uiSequence)
{
    std::vector<std::uint8_t> k = {kNetMsgKartState};
    wire::Append32(k, uiSequence);
    PutUnreadableState(k);
    return k;
}

std::vector<std::uint8_t> ForgedSequenceWalk::AllKartStates(std::uint32_t uiSequence)
{
    std::vector<std::uint8_t> k = {kNetMsgAllKartStates};
    wire::Append32(k, uiSequence);
    k.push_back(0x80); // kart 7's state only
    PutUnreadableState(k);
    return k;
}
