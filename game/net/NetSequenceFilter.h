// NetSequenceFilter: which sequenced datagrams of one connection are taken as newer.
//
// A datagram is easily forged from a peer's address, so the filter must neither take forged
// numbers while the peer keeps sending nor let them shut the real peer out for long.
//
// A number is taken at once when it is ahead of the highest one taken by 1 to the window
// (serial-number arithmetic, so the counter may wrap): a forger who cannot see the traffic
// almost never lands there, and one forged number moves the filter by a window at most.
// Every other number is a stray and is dropped. (Taking any number greater than the
// highest would let one forged number near the top of the counter shut the peer out for
// good, and taking strays in step wherever they stand let forged streams take its place.)
//
// Strays move the filter only once the stream it follows has gone quiet: nothing taken for
// kNetSequenceQuietMs. From then on, a run of strays behind the highest that the stream did
// not settle, that is numbers it never took (less than a window behind) or numbers it
// reached in its last second or so, is taken once it holds kNetSequenceResyncRun strays in
// step (each 1 to the window ahead of the one before) that came over kNetSequenceRunMs at
// least: the filter follows its last stray. Those are the numbers of a peer whose numbers the
// filter lost when it took forged ones ahead of them. Numbers the stream took earlier
// (replays, numbers a little behind the peer's) and numbers far from it neither count nor
// break a run, and never move the filter: a peer that keeps sending keeps the filter on its
// own numbers, and one that goes quiet for a while finds it where it left it. A run read in
// one go (the receiver stalled, then read everything that waited) does not move it either.
#pragma once

#include <bitset>
#include <cstdint>

// The farthest ahead of the highest accepted number a datagram is taken at once; also how
// far behind it never-taken numbers may lead the filter, and the widest step within a run.
constexpr std::uint32_t kNetSequenceWindow = 1024;
// Strays in step after which the filter follows them, once the stream it follows is quiet.
constexpr int kNetSequenceResyncRun = 4;
// How long nothing is taken before strays may move the filter (milliseconds); the numbers
// the stream took before its last this long (at least) are settled.
constexpr std::uint32_t kNetSequenceQuietMs = 1000;
// How long a run of strays must have been coming before it moves the filter (milliseconds).
constexpr std::uint32_t kNetSequenceRunMs = 50;

class NetSequenceFilter {
public:
    // True when a datagram with this number, arriving at uiNowMs (a millisecond clock that
    // may wrap), is taken; it is then the highest accepted.
    bool Accept(std::uint32_t uiSequence, std::uint32_t uiNowMs);

    std::uint32_t GetHighest() const { return m_uiHighest; }

private:
    // True when uiTo is ahead of uiFrom by 1 to the window, modulo 2^32.
    static bool IsInStep(std::uint32_t uiFrom, std::uint32_t uiTo);
    // A stray the filter may follow once the stream is quiet (see above).
    bool MayFollow(std::uint32_t uiSequence) const;
    void Take(std::uint32_t uiSequence, std::uint32_t uiNowMs);

    std::uint32_t m_uiHighest = 0;
    std::uint32_t m_uiLastTakeMs = 0;
    // The stream's numbers up to m_uiSettled are settled: it is the highest as it stood when
    // the previous epoch began (an epoch begins at the first take a quiet time after the
    // start of the one before), so at least kNetSequenceQuietMs before the last take.
    std::uint32_t m_uiSettled = 0;
    std::uint32_t m_uiEpochHighest = 0;
    std::uint32_t m_uiEpochMs = 0;
    // Which of the last m_uiRecorded numbers up to the highest were taken (index: number
    // modulo the window); those farther behind count as taken. 0 after following strays.
    std::uint32_t m_uiRecorded = 0;
    std::bitset<kNetSequenceWindow> m_kTaken;
    std::uint32_t m_uiLastStray = 0;  // the last stray of the run
    std::uint32_t m_uiRunStartMs = 0; // when its first came
    int m_iStrayRun = 0;              // strays in step so far; 0 after a number was taken
};
