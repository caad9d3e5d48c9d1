// NetSequenceFilter: which sequenced datagrams of one connection are taken as newer.
//
// A datagram is easily forged from a peer's address, so the filter must not let forged
// numbers shut the real peer out. A number is taken at once when it is ahead of the highest
// one taken by 1 to the window (serial-number arithmetic, so the counter may wrap): a
// forged number can move the filter by one window at most. Any other number is a stray.
// Strays that keep arriving in step (each 1 to the window ahead of the stray before it, with
// nothing taken between them) are a peer whose numbers the filter lost: the last of a run of
// kNetSequenceResyncRun such strays is taken and the filter follows them. However forged
// datagrams left the filter, a peer that keeps sending (losing less than a window's worth in
// a row) is taken again by its kNetSequenceResyncRun-th datagram after them. A late or
// repeated datagram is dropped, unless that many late ones come in a row with nothing newer
// between them: then the last of them is taken, and the peer's next numbers are newer again.
#pragma once

#include <cstdint>

// The farthest ahead of the highest accepted number a datagram is taken at once; also the
// widest step between two strays of one run.
constexpr std::uint32_t kNetSequenceWindow = 1024;
// Strays in step after which the filter follows them.
constexpr int kNetSequenceResyncRun = 4;

class NetSequenceFilter {
public:
    // True when a datagram with this number is taken; it is then the highest accepted.
    bool Accept(std::uint32_t uiSequence);

    std::uint32_t GetHighest() const { return m_uiHighest; }

private:
    // True when uiTo is ahead of uiFrom by 1 to the window, modulo 2^32.
    static bool IsInStep(std::uint32_t uiFrom, std::uint32_t uiTo);

    std::uint32_t m_uiHighest = 0;
    std::uint32_t m_uiLastStray = 0; // the last stray, the end of the run
    int m_iStrayRun = 0;             // strays in step so far; 0 after a number was taken
};
