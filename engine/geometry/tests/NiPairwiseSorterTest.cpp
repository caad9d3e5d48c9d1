// NiPairwiseSorter ordering by pairwise comparisons; NiSortRecordPool block and free-list
// reuse.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/geometry/NiPairwiseSorter.h"
#include "engine/geometry/NiSortRecordPool.h"

namespace {
// Items are small integers carried in the pointers; the context is a rule table:
// rule[a][b] = the comparison of a with b (antisymmetric by construction below).
struct Rules {
    int aiRule[32][32] = {};
    int iCalls = 0;
    void Before(int a, int b) {
        aiRule[a][b] = -1;
        aiRule[b][a] = 1;
    }
};

int CompareByRules(void* pA, void* pB, void* pContext) {
    Rules* pkRules = static_cast<Rules*>(pContext);
    ++pkRules->iCalls;
    return pkRules->aiRule[reinterpret_cast<intptr_t>(pA)][reinterpret_cast<intptr_t>(pB)];
}

std::vector<void*> Items(std::initializer_list<int> kValues) {
    std::vector<void*> kItems;
    for (int v : kValues) kItems.push_back(reinterpret_cast<void*>(static_cast<intptr_t>(v)));
    return kItems;
}

std::vector<int> Values(const std::vector<void*>& kItems) {
    std::vector<int> kValues;
    for (void* p : kItems) kValues.push_back(static_cast<int>(reinterpret_cast<intptr_t>(p)));
    return kValues;
}
}  // namespace

TEST(NiPairwiseSorterTest, OrdersBySmallSetsOfComparisons) {
    struct Case {
        const char* pcName;
        std::vector<std::pair<int, int>> kBefore;  // (a, b): a must come before b
        std::vector<int> kExpected;
        bool bCycle;
    };
    const Case akCases[] = {
        // No constraint: taken in index order and placed from the back.
        {"all zero reverses", {}, {4, 3, 2, 1, 0}, false},
        {"consistent chain keeps order", {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4},
                                           {2, 3}, {2, 4}, {3, 4}},
         {0, 1, 2, 3, 4}, false},
        {"reverse chain", {{4, 3}, {3, 2}, {2, 1}, {1, 0}, {4, 0}}, {4, 3, 2, 1, 0}, false},
        // 2 before 0 and 3 before 1; the rest free.
        {"partial constraints", {{2, 0}, {3, 1}}, {4, 3, 2, 1, 0}, false},
        {"one pair forced", {{0, 4}}, {0, 4, 3, 2, 1}, false},
    };
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.pcName);
        Rules kRules;
        for (auto [a, b] : c.kBefore) kRules.Before(a, b);
        NiPairwiseSorter kSorter(16);
        std::vector<void*> kItems = Items({0, 1, 2, 3, 4});
        EXPECT_EQ(kSorter.Sort(kItems.data(), 5, CompareByRules, &kRules), c.bCycle);
        EXPECT_EQ(Values(kItems), c.kExpected);
        EXPECT_EQ(kRules.iCalls, 10);  // once per unordered pair
        // Every non-zero comparison is respected without cycles.
        std::vector<int> kPos(5);
        for (int i = 0; i < 5; ++i) kPos[Values(kItems)[i]] = i;
        for (auto [a, b] : c.kBefore) EXPECT_LT(kPos[a], kPos[b]);
    }
}

TEST(NiPairwiseSorterTest, BreaksACycleAndReportsIt) {
    Rules kRules;
    kRules.Before(0, 1);
    kRules.Before(1, 2);
    kRules.Before(2, 0);
    kRules.Before(3, 0);  // item 3 comes before the cycle's item 0
    NiPairwiseSorter kSorter(16);
    std::vector<void*> kItems = Items({0, 1, 2, 3});
    EXPECT_TRUE(kSorter.Sort(kItems.data(), 4, CompareByRules, &kRules));
    // Predecessor counts 1, 1, 1, 1; successor counts 2, 1, 1, 0: item 0 is taken out
    // last (placed at the back), then 2, 1 follow the chain, and 3 comes first.
    EXPECT_EQ(Values(kItems), (std::vector<int>{3, 1, 2, 0}));
}

TEST(NiPairwiseSorterTest, GrowsPastItsCapacity) {
    Rules kRules;
    std::vector<void*> kItems;
    for (int i = 0; i < 20; ++i) kItems.push_back(reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    for (int i = 0; i + 1 < 20; ++i) kRules.Before(i, i + 1);
    NiPairwiseSorter kSorter(16);
    EXPECT_FALSE(kSorter.Sort(kItems.data(), 20, CompareByRules, &kRules));
    EXPECT_EQ(kSorter.GetCapacity(), 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Values(kItems)[i], i);
    // A smaller sort afterwards reuses the grown buffers.
    std::vector<void*> kFew = Items({0, 1, 2});
    EXPECT_FALSE(kSorter.Sort(kFew.data(), 3, CompareByRules, &kRules));
    EXPECT_EQ(Values(kFew), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(kSorter.GetCapacity(), 20);
}

TEST(NiSortRecordPoolTest, HandsOutBlocksOfFourAndReusesFreedRecords) {
    NiSortRecordPool::FreeAll();
    constexpr size_t SIZE = NiSortRecordPool::RECORD_SIZE;
    unsigned char* apRecord[5];
    for (auto& p : apRecord) p = static_cast<unsigned char*>(NiSortRecordPool::Allocate(40));
    // Records 0-3 of the first block in order, then record 0 of a second block.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(apRecord[i], apRecord[0] + i * SIZE);
    EXPECT_TRUE(apRecord[4] < apRecord[0] || apRecord[4] >= apRecord[0] + 4 * SIZE);
    EXPECT_EQ(NiSortRecordPool::OlderBlockCount(), 1u);
    // Whole records are usable, up to the last byte (the link lives there only while free).
    for (auto* p : apRecord) std::memset(p, 0xAB, SIZE);

    // Freed records come back last-in first-out; no new block is needed.
    NiSortRecordPool::Free(apRecord[2]);
    NiSortRecordPool::Free(apRecord[0]);
    EXPECT_EQ(NiSortRecordPool::Allocate(40), apRecord[0]);
    EXPECT_EQ(NiSortRecordPool::Allocate(SIZE), apRecord[2]);
    // Records 1-3 of the second block were still free.
    EXPECT_EQ(NiSortRecordPool::Allocate(40), apRecord[4] + SIZE);
    EXPECT_EQ(NiSortRecordPool::OlderBlockCount(), 1u);

    // A larger size is a plain allocation, freed as one.
    void* pLarge = NiSortRecordPool::Allocate(SIZE + 1);
    ASSERT_NE(pLarge, nullptr);
    std::memset(pLarge, 0, SIZE + 1);
    NiSortRecordPool::Free(pLarge, SIZE + 1);

    NiSortRecordPool::FreeAll();
    EXPECT_EQ(NiSortRecordPool::OlderBlockCount(), 0u);
    // The pool starts again after FreeAll.
    void* pAgain = NiSortRecordPool::Allocate(40);
    EXPECT_NE(pAgain, nullptr);
    NiSortRecordPool::Free(pAgain);
}
