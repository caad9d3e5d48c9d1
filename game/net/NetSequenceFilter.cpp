// NetSequenceFilter: the acceptance rule for sequenced datagrams.
#include "game/net/NetSequenceFilter.h"

static_assert((kNetSequenceWindow & (kNetSequenceWindow - 1)) == 0, "the record is indexed modulo the window");

namespace {

std::size_t Slot(std::uint32_t uiSequence)
{
    return uiSequence & (kNetSequenceWindow - 1);
}

} // namespace

bool NetSequenceFilter::IsInStep(std::uint32_t uiFrom, std::uint32_t uiTo)
{
    const std::uint32_t uiAhead = uiTo - uiFrom;
    return uiAhead != 0 && uiAhead <= kNetSequenceWindow;
}

bool NetSequenceFilter::MayFollow(std::uint32_t uiSequence) const
{
    const std::uint32_t uiBehind = m_uiHighest - uiSequence;
    if (uiBehind == 0)
        return false;
    // Reached by the stream after it was settled: between the two, both ends left out.
    const std::uint32_t uiPastSettled = uiSequence - m_uiSettled;
    if (uiPastSettled != 0 && uiPastSettled < m_uiHighest - m_uiSettled)
        return true;
    // Never taken, and less than a window behind.
    return uiBehind < m_uiRecorded && !m_kTaken[Slot(uiSequence)];
}

void NetSequenceFilter::Take(std::uint32_t uiSequence, std::uint32_t uiNowMs)
{
    if (uiNowMs - m_uiEpochMs >= kNetSequenceQuietMs) {
        m_uiSettled = m_uiEpochHighest;
        m_uiEpochHighest = m_uiHighest;
        m_uiEpochMs = uiNowMs;
    }
    // The numbers skipped on the way were never taken.
    const std::uint32_t uiAhead = uiSequence - m_uiHighest;
    for (std::uint32_t i = 1; i < uiAhead; ++i)
        m_kTaken[Slot(m_uiHighest + i)] = false;
    m_kTaken[Slot(uiSequence)] = true;
    m_uiRecorded = m_uiRecorded + uiAhead < kNetSequenceWindow ? m_uiRecorded + uiAhead : kNetSequenceWindow;
    m_uiHighest = uiSequence;
    m_uiLastTakeMs = uiNowMs;
    m_iStrayRun = 0;
}

bool NetSequenceFilter::Accept(std::uint32_t uiSequence, std::uint32_t uiNowMs)
{
    if (IsInStep(m_uiHighest, uiSequence)) {
        Take(uiSequence, uiNowMs);
        return true;
    }
    // Strays count only once the stream is quiet; the others neither count nor break a run.
    if (uiNowMs - m_uiLastTakeMs < kNetSequenceQuietMs || !MayFollow(uiSequence))
        return false;
    if (m_iStrayRun > 0 && IsInStep(m_uiLastStray, uiSequence)) {
        ++m_iStrayRun;
    } else {
        m_iStrayRun = 1;
        m_uiRunStartMs = uiNowMs;
    }
    m_uiLastStray = uiSequence;
    // A run read all at once, after the receiver itself stalled, is not a stream.
    if (m_iStrayRun < kNetSequenceResyncRun || uiNowMs - m_uiRunStartMs < kNetSequenceRunMs)
        return false;
    // Followed: all behind it counts as settled.
    m_uiHighest = uiSequence;
    m_uiLastTakeMs = uiNowMs;
    m_uiSettled = uiSequence;
    m_uiEpochHighest = uiSequence;
    m_uiEpochMs = uiNowMs;
    m_uiRecorded = 0;
    m_iStrayRun = 0;
    return true;
}
