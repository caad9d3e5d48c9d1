// The acceptance rule of sequenced datagrams: newer numbers within the window are taken,
// late, repeated and far numbers are not; strays move the filter only after the stream it
// follows has been quiet for a while, and only numbers that stream did not settle. With the
// forgers of a player's kart states beside a peer that keeps sending, nothing forged is
// taken; a peer the filter lost to forged numbers ahead of it is followed again within two
// seconds of the forged stream going quiet. Times are the filter's own clock, in ms.
#include "game/net/NetSequenceFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kW = kNetSequenceWindow;
constexpr std::uint32_t kQuiet = kNetSequenceQuietMs;
constexpr std::uint32_t kTick = 33; // a peer's kart state every 1/30 s

// Arrivals of consecutive numbers from uiFirst, one every uiStepMs from uiStartMs; pcTaken
// is one 'T' (taken) or '-' (dropped) per arrival, or one for all of them.
struct Arrivals {
    std::uint32_t uiFirst;
    int iCount;
    std::uint32_t uiStartMs;
    std::uint32_t uiStepMs;
    const char* pcTaken;
};

struct FilterCase {
    const char* pcName;
    std::vector<Arrivals> kArrivals;
    std::uint32_t uiHighest; // afterwards
};

TEST(NetSequenceFilterTest, TakesNewerNumbersAndFollowsStraysOnlyWhenTheStreamWentQuiet)
{
    static_assert(kNetSequenceResyncRun == 4 && kQuiet == 1000, "the cases below are written for these");
    const std::uint32_t uiFar = 0x70000001u;
    const FilterCase akCases[] = {
        {"in order, a gap, the edge of the window, one past it",
         {{1, 3, 0, kTick, "T"}, {10, 1, 100, 0, "T"}, {10 + kW, 1, 133, 0, "T"}, {11 + 2 * kW, 1, 166, 0, "-"}},
         10 + kW},
        {"older, repeated, then newer", {{9, 1, 0, 0, "T"}, {7, 1, 1, 0, "-"}, {9, 1, 2, 0, "-"}, {8, 1, 3, 0, "-"}, {10, 1, 4, 0, "T"}}, 10},
        {"number 0 at the start is a repeat", {{0, 1, 0, 0, "-"}, {1, 1, 1, 0, "T"}}, 1},
        {"forged far numbers alone", {{5, 1, 0, 0, "T"}, {0xFFFFFFFFu, 1, 1, 0, "-"}, {0x80000000u, 1, 2, 0, "-"}, {6, 1, 3, 0, "T"}}, 6},
        {"late datagrams between newer ones", {{10, 1, 0, 0, "T"}, {8, 1, 1, 0, "-"}, {11, 1, 2, 0, "T"}, {9, 1, 3, 0, "-"}, {12, 1, 4, 0, "T"}}, 12},
        // Strays in step while the stream goes on are dropped, however many.
        {"a run of late ones while the stream goes on", {{20, 1, 0, 0, "T"}, {12, 8, 10, 20, "-"}, {21, 1, 900, 0, "T"}}, 21},
        // The peer's numbers, lost to one forged number a window ahead: dropped until the
        // filter has taken nothing for a second (from 1960 ms); from then on (1980 ms) the
        // fourth in step is taken (2079 ms), and the peer is followed again.
        {"a peer lost to one number a window ahead",
         {{1, 30, 0, kTick, "T"}, {30 + kW, 1, 960, 0, "T"}, {31, 33, 990, kTick, "-"}, {64, 3, 990 + 33 * kTick, kTick, "T"}},
         66},
        // ... and to a burst ahead that ran past the window (numbers the stream reached in
        // its last second are not settled).
        {"a peer lost to a burst far ahead",
         {{1, 90, 0, kTick, "T"}, {91, 5000, 2940, 0, "T"}, {91, 33, 2970, kTick, "-"}, {124, 2, 2970 + 33 * kTick, kTick, "T"}},
         125},
        // A peer that went quiet for seconds: replays of its old numbers and numbers 100
        // behind its own, six in step every 0.25 s, never move the filter; its next number
        // is taken as usual.
        {"replays and numbers behind a quiet peer",
         {{1, 300, 0, kTick, "T"},
          {200, 6, 12000, 1, "-"}, {150, 30, 12100, kTick, "-"}, {200, 6, 13250, 1, "-"}, {225, 20, 13300, 5, "-"},
          {301, 2, 15000, kTick, "T"}},
         302},
        // Numbers far from the highest, in step, never move it, quiet or not.
        {"far numbers in step", {{1, 30, 0, kTick, "T"}, {uiFar, 60, 5000, kTick, "-"}, {31, 1, 8000, 0, "T"}}, 31},
        // Once the stream is quiet, a run of strays needs four in step: a far one between
        // them neither counts nor breaks it; a step back starts it again.
        {"a run with a far number and a step back in it",
         {{1, 10, 0, kTick, "T"}, {10 + kW, 1, 400, 0, "T"},
          {20, 2, 2000, kTick, "-"}, {uiFar, 1, 2070, 0, "-"}, {22, 1, 2080, 0, "-"}, {21, 3, 2100, kTick, "-"},
          {24, 1, 2199, 0, "T"}, {25, 1, 2232, 0, "T"}},
         25},
        // A run read in one go, after the receiver stalled, is no stream; the peer's next
        // number, behind it in the queue, is taken.
        {"a run read in one go", {{1, 10, 0, kTick, "T"}, {10 + kW, 1, 400, 0, "T"}, {20, 8, 3000, 0, "-"}, {11 + kW, 1, 3000, 0, "T"}},
         11 + kW},
    };
    for (const FilterCase& kCase : akCases) {
        NetSequenceFilter kFilter;
        std::string kSeen;
        std::string kExpected;
        for (const Arrivals& kRun : kCase.kArrivals) {
            for (int i = 0; i < kRun.iCount; ++i) {
                const std::uint32_t uiSequence = kRun.uiFirst + static_cast<std::uint32_t>(i);
                kSeen += kFilter.Accept(uiSequence, kRun.uiStartMs + kRun.uiStepMs * static_cast<std::uint32_t>(i)) ? 'T' : '-';
                kExpected += kRun.pcTaken[kRun.pcTaken[1] == '\0' ? 0 : i];
            }
        }
        EXPECT_EQ(kSeen, kExpected) << kCase.pcName;
        EXPECT_EQ(kFilter.GetHighest(), kCase.uiHighest) << kCase.pcName;
    }
}

// xorshift32: the same seed gives the same forgeries.
struct Dice {
    std::uint32_t uiState;
    std::uint32_t Next()
    {
        uiState ^= uiState << 13;
        uiState ^= uiState >> 17;
        uiState ^= uiState << 5;
        return uiState;
    }
    std::uint32_t Below(std::uint32_t uiLimit) { return Next() % uiLimit; }
};

// One datagram on the wire: when it arrives, its number, and whether the peer sent it.
struct Arrival {
    std::uint32_t uiMs;
    std::uint32_t uiSequence;
    bool bPeer;
};

// The forgers of a player's kart states that cannot see the traffic, beside the peer.
enum ForgerKinds : unsigned { kFarForger = 1, kBehindForger = 2, kReplayForger = 4 };

// 60 s of a peer sending every 1/30 s (losing every 13th datagram; quiet for 3 s from 20 s,
// as while loading, and for 1.5 s from 40 s) and the forgers: four in a row every 1/30 s
// numbered from 0x70000001; six in step every 0.25 s numbered from 100 behind the peer's
// highest; every 0.25 s the peer's datagrams of the quarter that ended a second before.
// With bReceiverPause the receiver reads nothing from 50 s to 52 s, then all at once.
std::vector<Arrival> PeerBesideForgers(unsigned uiKinds, bool bReceiverPause)
{
    std::vector<Arrival> kArrivals;
    std::map<std::uint32_t, std::uint32_t> kSentAt; // the peer's number of each send time
    std::uint32_t uiPeer = 0;
    for (std::uint32_t uiMs = 0; uiMs < 60000; uiMs += kTick) {
        if ((uiMs >= 20000 && uiMs < 23000) || (uiMs >= 40000 && uiMs < 41500))
            continue;
        ++uiPeer;
        kSentAt[uiMs] = uiPeer;
        if (uiPeer % 13 != 0)
            kArrivals.push_back({uiMs, uiPeer, true});
    }
    std::uint32_t uiFar = 0x70000001u;
    for (std::uint32_t uiMs = 0; uiMs < 60000; uiMs += kTick)
        for (int i = 0; (uiKinds & kFarForger) && i < 4; ++i)
            kArrivals.push_back({uiMs, uiFar++, false});
    for (std::uint32_t uiMs = 250; uiMs < 60000; uiMs += 250) {
        const auto kLatest = kSentAt.upper_bound(uiMs);
        const std::uint32_t uiHighest = kLatest == kSentAt.begin() ? 0 : std::prev(kLatest)->second;
        for (std::uint32_t i = 0; (uiKinds & kBehindForger) && i < 6; ++i)
            kArrivals.push_back({uiMs, uiHighest - 100 + i, false});
        if (uiKinds & kReplayForger)
            for (auto it = kSentAt.lower_bound(uiMs >= 1250 ? uiMs - 1250 : 0); it != kSentAt.lower_bound(uiMs >= 1000 ? uiMs - 1000 : 0); ++it)
                kArrivals.push_back({uiMs, it->second, false});
    }
    std::stable_sort(kArrivals.begin(), kArrivals.end(), [](const Arrival& a, const Arrival& b) { return a.uiMs < b.uiMs; });
    if (bReceiverPause)
        for (Arrival& k : kArrivals)
            if (k.uiMs >= 50000 && k.uiMs < 52000)
                k.uiMs = 52000;
    return kArrivals;
}

TEST(NetSequenceFilterTest, ForgersThatCannotSeeTheTrafficTakeNothingBesideAPeerThatKeepsSending)
{
    const unsigned auiKinds[] = {kFarForger, kBehindForger, kReplayForger, kFarForger | kBehindForger | kReplayForger};
    for (const unsigned uiKinds : auiKinds) {
        for (const bool bReceiverPause : {false, true}) {
            NetSequenceFilter kFilter;
            int iForgedTaken = 0;
            int iPeerDropped = 0;
            for (const Arrival& k : PeerBesideForgers(uiKinds, bReceiverPause)) {
                const bool bTaken = kFilter.Accept(k.uiSequence, k.uiMs);
                iForgedTaken += bTaken && !k.bPeer;
                iPeerDropped += !bTaken && k.bPeer;
            }
            EXPECT_EQ(iForgedTaken, 0) << "forgers " << uiKinds << ", receiver pause " << bReceiverPause;
            EXPECT_EQ(iPeerDropped, 0) << "forgers " << uiKinds << ", receiver pause " << bReceiverPause;
        }
    }
}

// What a forger may send ahead of the peer, then stop. Most know the peer's counter (a
// forger on the same machine can read it off the wire); each is one burst, within 0.1 s.
enum Forgery {
    kOneJustAhead,         // a single number 1 ahead of the peer's next
    kOneAWindowAhead,      // a single number the window ahead of the peer's highest
    kRunFromOne,           // consecutive numbers from 1, past a peer whose counter is low
    kRunAheadOfThePeer,    // consecutive numbers from the peer's next one
    kWalkOfTheWindow,      // the largest step the filter takes, from the peer's next number
    kRandomNumbers,        // numbers a forger who cannot see the traffic may pick
    kWalkOfTwoToTheTwenty, // one window of the old filter per datagram, round the 32-bit space
    kForgeryCount
};

std::uint32_t Forge(Forgery eForgery, int i, std::uint32_t uiPeer, Dice& kDice)
{
    const std::uint32_t n = static_cast<std::uint32_t>(i);
    switch (eForgery) {
    case kOneJustAhead: return uiPeer + 1;
    case kOneAWindowAhead: return uiPeer + kW;
    case kRunFromOne: return 1 + n;
    case kRunAheadOfThePeer: return uiPeer + 1 + n;
    case kWalkOfTheWindow: return uiPeer + 1 + n * kW;
    case kRandomNumbers: return kDice.Next();
    default: return n << 20;
    }
}

TEST(NetSequenceFilterTest, APeerLostToForgedNumbersAheadIsFollowedAgainWithinTwoSecondsOfThemGoingQuiet)
{
    int iBursts = 0;
    std::uint32_t uiSlowest = 0;
    for (int iForgery = 0; iForgery < kForgeryCount; ++iForgery) {
        const Forgery eForgery = static_cast<Forgery>(iForgery);
        const bool bOne = eForgery == kOneJustAhead || eForgery == kOneAWindowAhead;
        for (const std::uint32_t uiPeerCount : {40u, 300u, 3000u}) {
            for (const int iCount : {bOne ? 1 : 4, bOne ? 1 : 10000}) {
                for (const bool bBlindForgers : {false, true}) {
                    Dice kDice{0x9E3779B9u ^ static_cast<std::uint32_t>(++iBursts)};
                    NetSequenceFilter kFilter;
                    // The peer's datagrams so far, taken as usual.
                    std::uint32_t uiPeer = 0;
                    std::uint32_t uiMs = 0;
                    for (; uiPeer < uiPeerCount; uiMs += kTick)
                        ASSERT_TRUE(kFilter.Accept(++uiPeer, uiMs));
                    // The burst, 100 datagrams a millisecond, between two of the peer's.
                    std::uint32_t uiLastForgedTake = uiMs;
                    for (int i = 0; i < iCount; ++i)
                        if (kFilter.Accept(Forge(eForgery, i, uiPeer, kDice), uiMs + static_cast<std::uint32_t>(i / 100)))
                            uiLastForgedTake = uiMs + static_cast<std::uint32_t>(i / 100);
                    // The peer goes on, now and then losing a datagram; with bBlindForgers the
                    // forgers that cannot see the traffic send between its datagrams. Its
                    // datagrams are taken again within two seconds of the last forged one
                    // taken, and every one after it; nothing forged after the burst is.
                    std::uint32_t uiFirstTakenMs = 0;
                    bool bFollowed = false;
                    std::uint32_t uiFar = 0x70000001u;
                    for (int i = 0; i < 150; ++i, uiMs += kTick) {
                        uiPeer += kDice.Below(8) == 0 ? 2 : 1;
                        if (bBlindForgers) {
                            for (int j = 0; j < 4; ++j)
                                EXPECT_FALSE(kFilter.Accept(uiFar++, uiMs));
                            for (std::uint32_t j = 0; j < 6 && i % 8 == 0; ++j)
                                EXPECT_FALSE(kFilter.Accept(uiPeer - 100 + j, uiMs));
                        }
                        const bool bTaken = kFilter.Accept(uiPeer, uiMs);
                        if (!bFollowed && bTaken) {
                            bFollowed = true;
                            uiFirstTakenMs = uiMs;
                        }
                        if (bFollowed && !bTaken) {
                            ADD_FAILURE() << "forgery " << iForgery << ", " << iCount << " datagrams: the peer's datagram " << i
                                          << " after the burst was dropped";
                            break;
                        }
                    }
                    ASSERT_TRUE(bFollowed) << "forgery " << iForgery << ", peer at " << uiPeerCount << ", " << iCount;
                    EXPECT_LE(uiFirstTakenMs - uiLastForgedTake, 2000u)
                        << "forgery " << iForgery << ", peer at " << uiPeerCount << ", " << iCount << " datagrams";
                    EXPECT_EQ(kFilter.GetHighest(), uiPeer);
                    uiSlowest = std::max(uiSlowest, uiFirstTakenMs - uiLastForgedTake);
                }
            }
        }
    }
    // The time a peer lost to them waited: a second of quiet and four of its datagrams.
    std::printf("a peer lost to forged numbers was followed again at most %u ms after the last forged one\n", uiSlowest);
    EXPECT_EQ(iBursts, kForgeryCount * 3 * 2 * 2);
}

TEST(NetSequenceFilterTest, TheWalkOfTheOldWindowNeverTouchesThePeersNumbers)
{
    // About 8,000 datagrams stepping 2^20 round the 32-bit space, twice, between the
    // peer's own: each of the peer's is taken, none of the forger's.
    NetSequenceFilter kFilter;
    std::uint32_t uiPeer = 0;
    int iForgedTaken = 0;
    int iPeerDropped = 0;
    for (int i = 0; i < 8192; ++i) {
        const std::uint32_t uiMs = static_cast<std::uint32_t>(i) * 4;
        iForgedTaken += kFilter.Accept(static_cast<std::uint32_t>(i) << 20, uiMs);
        if (i % 8 == 0)
            iPeerDropped += !kFilter.Accept(++uiPeer, uiMs);
    }
    EXPECT_EQ(iForgedTaken, 0);
    EXPECT_EQ(iPeerDropped, 0);
    EXPECT_EQ(kFilter.GetHighest(), uiPeer);
}

} // namespace
