// NetSequenceFilter: the acceptance rule for sequenced datagrams.
#include "game/net/NetSequenceFilter.h"

bool NetSequenceFilter::IsInStep(std::uint32_t uiFrom, std::uint32_t uiTo)
{
    const std::uint32_t uiAhead = uiTo - uiFrom;
    return uiAhead != 0 && uiAhead <= kNetSequenceWindow;
}

bool NetSequenceFilter::Accept(std::uint32_t uiSequence)
{
    if (IsInStep(m_uiHighest, uiSequence)) {
        m_uiHighest = uiSequence;
        m_iStrayRun = 0;
        return true;
    }
    m_iStrayRun = m_iStrayRun > 0 && IsInStep(m_uiLastStray, uiSequence) ? m_iStrayRun + 1 : 1;
    m_uiLastStray = uiSequence;
    if (m_iStrayRun < kNetSequenceResyncRun)
        return false;
    m_uiHighest = uiSequence;
    m_iStrayRun = 0;
    return true;
}
