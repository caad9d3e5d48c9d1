// The acceptance rule of sequenced datagrams: newer numbers within the window are taken,
// late, repeated and far numbers are not, a run of strays in step moves the filter; and
// whatever a forger sends from a peer's address, up to 10,000 datagrams of any numbers, the
// peer that keeps sending is taken again within a few of its datagrams.
#include "game/net/NetSequenceFilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kW = kNetSequenceWindow;
constexpr int kRun = kNetSequenceResyncRun;

struct Arrival {
    std::uint32_t uiSequence;
    bool bTaken;
};

struct FilterCase {
    const char* pcName;
    std::vector<Arrival> kArrivals;
    std::uint32_t uiHighest; // afterwards
};

TEST(NetSequenceFilterTest, TakesNewerNumbersDropsLateOnesAndFollowsARunOfStrays)
{
    static_assert(kRun == 4, "the cases below are written for runs of four");
    const FilterCase akCases[] = {
        {"in order from the start", {{1, true}, {2, true}, {3, true}}, 3},
        {"a gap of lost datagrams", {{1, true}, {5, true}, {5 + kW, true}}, 5 + kW},
        {"one past the window", {{1, true}, {2 + kW, false}}, 1},
        {"older, repeated, then newer", {{9, true}, {7, false}, {9, false}, {8, false}, {10, true}}, 10},
        {"number 0 at the start is a repeat", {{0, false}, {1, true}}, 1},
        {"a forged far number alone", {{5, true}, {0xFFFFFFFFu, false}, {0x80000000u, false}, {6, true}}, 6},
        {"late datagrams between newer ones", {{10, true}, {8, false}, {11, true}, {9, false}, {12, true}}, 12},
        // Four strays in step (each 1 .. the window after the one before): the fourth moves
        // the filter, and the next number after it is newer again.
        {"a run of strays", {{1, true}, {5000, false}, {5001, false}, {5003, false}, {5003 + kW, true}, {5004 + kW, true}},
         5004 + kW},
        {"a run across the wrap",
         {{0xFFFFFFFCu, false}, {0xFFFFFFFDu, false}, {0xFFFFFFFEu, false}, {0xFFFFFFFFu, true}, {0, true}, {1, true}},
         1},
        // Repeats, steps past the window and steps back are not in step: each starts a run.
        {"repeats are no run", {{1, true}, {9000, false}, {9000, false}, {9000, false}, {9000, false}}, 1},
        {"steps past the window are no run",
         {{1, true}, {9000, false}, {9001 + kW, false}, {9002 + 2 * kW, false}, {9003 + 3 * kW, false}}, 1},
        {"a run broken by a far number",
         {{1, true}, {9000, false}, {9001, false}, {9002, false}, {70000, false}, {9003, false}}, 1},
        // A number taken between strays ends their run.
        {"a run broken by a newer number",
         {{1, true}, {9000, false}, {9001, false}, {9002, false}, {2, true}, {9003, false}, {9004, false}}, 2},
        // Four late datagrams in a row with nothing newer between them are followed too:
        // the numbers after them are newer again.
        {"four late ones in a row", {{20, true}, {15, false}, {16, false}, {17, false}, {18, true}, {21, true}}, 21},
        // The walk of one window per datagram from a far start never comes near the peer's
        // numbers, and never forms a run.
        {"a walk of 2^20 steps", {{3, true}, {0, false}, {1u << 20, false}, {2u << 20, false}, {3u << 20, false},
                                  {4u << 20, false}, {4, true}},
         4},
    };
    for (const FilterCase& kCase : akCases) {
        NetSequenceFilter kFilter;
        std::string kSeen;
        std::string kExpected;
        for (const Arrival& kArrival : kCase.kArrivals) {
            kSeen += kFilter.Accept(kArrival.uiSequence) ? 'T' : '-';
            kExpected += kArrival.bTaken ? 'T' : '-';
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

// What a forger may send. Those that know the peer's counter are the worst case: a forger
// on the same machine can read it off the wire.
enum Forgery {
    kWalkOfTwoToTheTwenty, // one window of the old filter per datagram, round the 32-bit space
    kWalkOfTheWindow,      // the largest step the filter takes, from the peer's next number
    kRunFromAnywhere,      // a run of consecutive numbers from a random start
    kRunAheadOfThePeer,    // consecutive numbers from the peer's next one
    kJustBehindThePeer,    // consecutive numbers a little behind the peer
    kRandomNumbers,
    kShortRuns,            // runs one short of moving the filter, from random starts
    kParkJustAhead,        // consecutive numbers, ending a few ahead of the peer's next
    kMixed,                // any of the above, chosen per datagram
    kForgeryCount
};

std::uint32_t Forge(Forgery eForgery, int i, int iCount, std::uint32_t uiPeer, std::uint32_t uiStart, Dice& kDice)
{
    const std::uint32_t n = static_cast<std::uint32_t>(i);
    switch (eForgery) {
    case kWalkOfTwoToTheTwenty: return uiStart + (n << 20);
    case kWalkOfTheWindow: return uiPeer + 1 + n * kW;
    case kRunFromAnywhere: return uiStart + n;
    case kRunAheadOfThePeer: return uiPeer + 1 + n;
    case kJustBehindThePeer: return uiPeer - 3 * kW + n % (3 * kW);
    case kRandomNumbers: return kDice.Next();
    case kShortRuns: return i % (kRun - 1) == 0 ? kDice.Next() : uiStart + n; // breaks in the run
    case kParkJustAhead: return uiPeer + 6 - static_cast<std::uint32_t>(iCount) + n;
    default: return Forge(static_cast<Forgery>(kDice.Below(kMixed)), i, iCount, uiPeer, uiStart, kDice);
    }
}

TEST(NetSequenceFilterTest, APeerThatKeepsSendingIsTakenAgainWithinAFewDatagramsOfAnyForgedBurst)
{
    const std::uint32_t auiPeerStarts[] = {0, 120, 0x7FFFFF00u, 0xFFFFFF80u};
    int iBursts = 0;
    for (int iForgery = 0; iForgery < kForgeryCount; ++iForgery) {
        for (const std::uint32_t uiPeerStart : auiPeerStarts) {
            for (const int iCount : {kRun, 100, 10000}) {
                for (const bool bPeerDuringBurst : {false, true}) {
                    const Forgery eForgery = static_cast<Forgery>(iForgery);
                    Dice kDice{0x9E3779B9u ^ static_cast<std::uint32_t>(iBursts + 1)};
                    NetSequenceFilter kFilter;
                    // The peer's first datagrams, taken as usual.
                    std::uint32_t uiPeer = uiPeerStart;
                    std::uint32_t uiTaken = 0;
                    if (uiPeerStart == 0) {
                        for (int i = 0; i < 3; ++i)
                            uiTaken += kFilter.Accept(++uiPeer);
                        ASSERT_EQ(uiTaken, 3u);
                    } else {
                        for (int i = 0; i < kRun; ++i)
                            kFilter.Accept(++uiPeer);
                        ASSERT_EQ(kFilter.GetHighest(), uiPeer);
                    }
                    // The burst; the peer keeps sending a datagram now and then, sometimes
                    // losing one.
                    const std::uint32_t uiStart = kDice.Next();
                    for (int i = 0; i < iCount; ++i) {
                        kFilter.Accept(Forge(eForgery, i, iCount, uiPeer, uiStart, kDice));
                        if (bPeerDuringBurst && i % 30 == 29) {
                            uiPeer += 1 + kDice.Below(2);
                            kFilter.Accept(uiPeer);
                        }
                    }
                    // After it: the peer alone, with a datagram lost now and then. Its
                    // kRun-th datagram at the latest is taken, and every one after it.
                    int iFirstTaken = -1;
                    for (int i = 0; i < 60; ++i) {
                        uiPeer += kDice.Below(8) == 0 ? 2 : 1;
                        const bool bTaken = kFilter.Accept(uiPeer);
                        if (iFirstTaken < 0 && bTaken)
                            iFirstTaken = i;
                        if (iFirstTaken >= 0 && !bTaken) {
                            ADD_FAILURE() << "forgery " << iForgery << ", peer from " << uiPeerStart << ", " << iCount
                                          << " datagrams: the peer's datagram " << i << " after the burst was dropped";
                            break;
                        }
                    }
                    EXPECT_GE(iFirstTaken, 0) << "forgery " << iForgery << ", peer from " << uiPeerStart;
                    EXPECT_LT(iFirstTaken, kRun) << "forgery " << iForgery << ", peer from " << uiPeerStart << ", "
                                                 << iCount << " datagrams";
                    EXPECT_EQ(kFilter.GetHighest(), uiPeer);
                    ++iBursts;
                }
            }
        }
    }
    EXPECT_EQ(iBursts, kForgeryCount * 4 * 3 * 2);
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
        iForgedTaken += kFilter.Accept(static_cast<std::uint32_t>(i) << 20);
        if (i % 8 == 0)
            iPeerDropped += !kFilter.Accept(++uiPeer);
    }
    EXPECT_EQ(iForgedTaken, 0);
    EXPECT_EQ(iPeerDropped, 0);
    EXPECT_EQ(kFilter.GetHighest(), uiPeer);
}

} // namespace
