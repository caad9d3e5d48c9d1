// Tests of the pointer array, the reference array and the reference list.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/NiPtrArray.h"
#include "engine/core/NiRefArray.h"
#include "engine/core/NiRefListNode.h"
#include "engine/core/tests/CoreTestClasses.h"

namespace {

int g_aiValues[8];

TEST(NiPtrArrayTest, GrowsByItsStepPastTheCapacity) {
    NiPtrArray<int> kArray(4, 4);
    kArray.PutAt(0, &g_aiValues[0]);
    EXPECT_EQ(kArray.PutAtGrowing(7, &g_aiValues[7]), 7u);
    EXPECT_EQ(kArray.GetCapacity(), 11u);
    EXPECT_EQ(kArray.GetSize(), 8u);
    EXPECT_EQ(kArray.GetUsed(), 2u);
    for (uint32_t i = 1; i < 7; ++i) EXPECT_EQ(kArray.GetAt(i), nullptr) << i;
    EXPECT_EQ(kArray.GetAt(0), &g_aiValues[0]);
    EXPECT_EQ(kArray.GetAt(7), &g_aiValues[7]);
    EXPECT_EQ(kArray.GetAt(1000), nullptr);
    EXPECT_EQ(kArray.FirstEmpty(), 1u);
}

TEST(NiPtrArrayTest, StoresBeyondTheCapacityAreDroppedWithoutGrowth) {
    NiPtrArray<int> kArray(2, 0);
    kArray.PutAt(5, &g_aiValues[5]);
    kArray.PutAtGrowing(2, &g_aiValues[2]);  // grow-by 0: dropped
    EXPECT_EQ(kArray.GetCapacity(), 2u);
    EXPECT_EQ(kArray.GetSize(), 0u);
    EXPECT_EQ(kArray.GetUsed(), 0u);
}

TEST(NiPtrArrayTest, UsedCountFollowsNullAndNonNullStores) {
    NiPtrArray<int> kArray(4, 1);
    kArray.PutAt(1, &g_aiValues[1]);
    kArray.PutAt(1, &g_aiValues[2]);  // replacing: still one
    EXPECT_EQ(kArray.GetUsed(), 1u);
    kArray.PutAt(1, nullptr);
    EXPECT_EQ(kArray.GetUsed(), 0u);
    EXPECT_EQ(kArray.GetSize(), 2u);  // the high-water mark stays
    kArray.PutAt(3, &g_aiValues[3]);
    kArray.RemoveAll();
    EXPECT_EQ(kArray.GetSize(), 0u);
    EXPECT_EQ(kArray.GetUsed(), 0u);
    EXPECT_EQ(kArray.GetCapacity(), 4u);
    EXPECT_EQ(kArray.GetAt(3), nullptr);
}

TEST(NiPtrArrayTest, ResizeBelowTheSizeDropsTheEntriesBeyond) {
    NiPtrArray<int> kArray(6, 1);
    for (uint32_t i = 0; i < 6; ++i) kArray.PutAt(i, &g_aiValues[i]);
    kArray.Resize(3);
    EXPECT_EQ(kArray.GetCapacity(), 3u);
    EXPECT_EQ(kArray.GetSize(), 3u);
    EXPECT_EQ(kArray.GetUsed(), 3u);
    EXPECT_EQ(kArray.GetAt(2), &g_aiValues[2]);
    kArray.Resize(8);
    EXPECT_EQ(kArray.GetAt(2), &g_aiValues[2]);
    EXPECT_EQ(kArray.GetAt(5), nullptr);
}

TEST(NiPtrArrayTest, AnArrayNothingWasStoredInFollowsTheSameRules) {
    // The slots are made by the first store: resizes, reads and clears before it, and a
    // null store, must behave as on an array that has them.
    NiPtrArray<int> kArray(3, 2);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(kArray.GetAt(i), nullptr) << i;
    kArray.Resize(5);
    kArray.Resize(1);
    kArray.RemoveAll();
    EXPECT_EQ(kArray.GetCapacity(), 1u);
    EXPECT_EQ(kArray.FirstEmpty(), 0u);
    kArray.PutAt(0, nullptr);
    EXPECT_EQ(kArray.GetSize(), 1u);
    EXPECT_EQ(kArray.GetUsed(), 0u);
    EXPECT_EQ(kArray.PutAtGrowing(3, &g_aiValues[3]), 3u);
    EXPECT_EQ(kArray.GetCapacity(), 5u);
    EXPECT_EQ(kArray.GetSize(), 4u);
    EXPECT_EQ(kArray.GetUsed(), 1u);
    EXPECT_EQ(kArray.GetAt(0), nullptr);
    EXPECT_EQ(kArray.GetAt(3), &g_aiValues[3]);

    NiPtrArray<int> kEmpty(0, 1);
    EXPECT_EQ(kEmpty.Add(&g_aiValues[0]), 0u);
    EXPECT_EQ(kEmpty.GetCapacity(), 1u);
    EXPECT_EQ(kEmpty.GetAt(0), &g_aiValues[0]);
}

TEST(NiPtrArrayTest, AddFirstEmptyFillsHolesBeforeAppending) {
    NiPtrArray<int> kArray(3, 2);
    kArray.PutAt(0, &g_aiValues[0]);
    kArray.PutAt(2, &g_aiValues[2]);
    EXPECT_EQ(kArray.AddFirstEmpty(&g_aiValues[1]), 3u);  // slot 1; size stays 3
    EXPECT_EQ(kArray.GetAt(1), &g_aiValues[1]);
    EXPECT_EQ(kArray.GetSize(), 3u);
    EXPECT_EQ(kArray.AddFirstEmpty(&g_aiValues[3]), 4u);  // full: grows to 5, stores at 3
    EXPECT_EQ(kArray.GetCapacity(), 5u);
    EXPECT_EQ(kArray.GetAt(3), &g_aiValues[3]);
    EXPECT_EQ(kArray.AddFirstEmpty(nullptr), 0u);

    NiPtrArray<int> kFixed(1, 0);
    kFixed.AddFirstEmpty(&g_aiValues[0]);
    EXPECT_EQ(kFixed.AddFirstEmpty(&g_aiValues[1]), 0u);  // grow-by 0: nothing stored
    EXPECT_EQ(kFixed.GetUsed(), 1u);
}

TEST(NiPtrArrayTest, LongRunsOfMixedOperationsMatchAPlainModel) {
    // The array keeps a block larger than its capacity and remembers where the last search
    // for an empty slot ended; neither may show. A plain model of the rules (a vector of
    // the entries below the size) runs the same operations, and every answer and entry
    // must agree.
    struct Model {
        uint32_t uiCapacity, uiGrowBy;
        std::vector<int*> kSlots;
        void PutAt(uint32_t i, int* p) {
            if (i >= uiCapacity) return;
            if (i >= kSlots.size()) kSlots.resize(i + 1, nullptr);
            kSlots[i] = p;
        }
        void Resize(uint32_t c) {
            uiCapacity = c;
            if (kSlots.size() > c) kSlots.resize(c);
        }
        uint32_t FirstEmpty() const {
            for (uint32_t i = 0; i < kSlots.size(); ++i) {
                if (!kSlots[i]) return i;
            }
            return static_cast<uint32_t>(kSlots.size());
        }
        uint32_t Used() const {
            uint32_t n = 0;
            for (int* p : kSlots) n += p != nullptr;
            return n;
        }
    };
    uint32_t uiRandom = 12345;
    auto Next = [&uiRandom](uint32_t n) {
        uiRandom = uiRandom * 1103515245u + 12345u;
        return (uiRandom >> 8) % n;
    };
    for (uint32_t uiGrowBy : {0u, 1u, 3u}) {
        NiPtrArray<int> kArray(2, uiGrowBy);
        Model kModel{2, uiGrowBy, {}};
        for (int iStep = 0; iStep < 20000; ++iStep) {
            const uint32_t uiAt = Next(40);
            int* p = Next(8) == 0 ? nullptr : &g_aiValues[Next(8)];
            switch (Next(10)) {
                case 0: case 1:
                    kArray.PutAt(uiAt, p);
                    kModel.PutAt(uiAt, p);
                    break;
                case 2:
                    kArray.PutAtGrowing(uiAt, p);
                    if (uiAt >= kModel.uiCapacity && uiGrowBy > 0) kModel.Resize(uiAt + uiGrowBy);
                    kModel.PutAt(uiAt, p);
                    break;
                case 3: case 4: case 5: {
                    const uint32_t uiUsed = kArray.AddFirstEmpty(p);
                    if (!p) {
                        EXPECT_EQ(uiUsed, 0u);
                        break;
                    }
                    const uint32_t i = kModel.FirstEmpty();
                    if (i >= kModel.uiCapacity) {
                        if (uiGrowBy == 0) {
                            EXPECT_EQ(uiUsed, 0u);
                            break;
                        }
                        kModel.Resize(static_cast<uint32_t>(kModel.kSlots.size()) + uiGrowBy);
                    }
                    kModel.PutAt(i, p);
                    EXPECT_EQ(uiUsed, kModel.Used());
                    break;
                }
                case 6: {
                    const uint32_t uiHole = Next(40);
                    kArray.PutAt(uiHole, nullptr);
                    kModel.PutAt(uiHole, nullptr);
                    break;
                }
                case 7: case 8: {
                    const uint32_t uiSize = Next(Next(4) == 0 ? 2 : 40);
                    kArray.Resize(uiSize);
                    kModel.Resize(uiSize);
                    break;
                }
                default: {
                    // Empties the entries from an index to the size and lowers the size
                    // there; then a lower size, refused when a full slot is in the way.
                    const uint32_t uiFrom = Next(static_cast<uint32_t>(kModel.kSlots.size()) + 1);
                    for (uint32_t i = uiFrom; i < kModel.kSlots.size(); ++i) kArray.PutAt(i, nullptr);
                    kArray.LowerSize(uiFrom);
                    kModel.kSlots.resize(uiFrom);
                    const uint32_t uiLower = Next(uiFrom + 1);
                    kArray.LowerSize(uiLower);
                    if (std::all_of(kModel.kSlots.begin() + uiLower, kModel.kSlots.end(),
                                    [](int* q) { return q == nullptr; })) {
                        kModel.kSlots.resize(uiLower);
                    }
                    break;
                }
            }
            ASSERT_EQ(kArray.GetCapacity(), kModel.uiCapacity) << iStep;
            ASSERT_EQ(kArray.GetSize(), kModel.kSlots.size()) << iStep;
            ASSERT_EQ(kArray.GetUsed(), kModel.Used()) << iStep;
            ASSERT_EQ(kArray.FirstEmpty(), kModel.FirstEmpty()) << iStep;
            for (uint32_t i = 0; i < 45; ++i) {
                ASSERT_EQ(kArray.GetAt(i), i < kModel.kSlots.size() ? kModel.kSlots[i] : nullptr) << iStep;
            }
        }
    }
}

TEST(NiPtrArrayTest, AFullArrayCutAndGrownAgainFindsTheGapAsItsFirstEmptySlot) {
    NiPtrArray<int> kArray(8, 1);
    for (uint32_t i = 0; i < 8; ++i) kArray.PutAt(i, &g_aiValues[i]);
    EXPECT_EQ(kArray.FirstEmpty(), 8u);
    kArray.Resize(5);
    kArray.PutAtGrowing(7, &g_aiValues[7]);
    EXPECT_EQ(kArray.GetSize(), 8u);
    EXPECT_EQ(kArray.FirstEmpty(), 5u);
}

TEST(NiRefArrayTest, HoldsAReferencePerStoredEntry) {
    int iLiveBefore = CoreTestItem::s_iLive;
    {
        NiRefArray<CoreTestItem> kArray(2, 2);
        CoreTestItem* pkA = new CoreTestItem;
        CoreTestItem* pkB = new CoreTestItem;
        kArray.Add(pkA);
        kArray.Add(pkB);
        kArray.Add(pkA);  // grows to 4
        EXPECT_EQ(kArray.GetCapacity(), 4u);
        EXPECT_EQ(pkA->GetRefCount(), 2);
        kArray.PutAt(1, pkA);  // pkB replaced and released: deleted
        EXPECT_EQ(CoreTestItem::s_iLive, iLiveBefore + 1);
        EXPECT_EQ(pkA->GetRefCount(), 3);
        kArray.PutAt(9, pkA);  // beyond the capacity: dropped, no reference taken
        EXPECT_EQ(pkA->GetRefCount(), 3);
        kArray.Resize(1);  // the entries beyond are released
        EXPECT_EQ(pkA->GetRefCount(), 1);
        EXPECT_EQ(kArray.GetSize(), 1u);
    }
    EXPECT_EQ(CoreTestItem::s_iLive, iLiveBefore);
}

TEST(NiRefArrayTest, RemoveAllReleasesEveryEntry) {
    int iLiveBefore = CoreTestItem::s_iLive;
    NiRefArray<CoreTestItem> kArray(4, 1);
    kArray.PutAt(0, new CoreTestItem);
    kArray.PutAt(3, new CoreTestItem);
    kArray.RemoveAll();
    EXPECT_EQ(CoreTestItem::s_iLive, iLiveBefore);
    EXPECT_EQ(kArray.GetSize(), 0u);
    EXPECT_EQ(kArray.GetUsed(), 0u);
}

TEST(NiRefListNodeTest, AddHeadKeepsTheNewestFirst) {
    int iLiveBefore = CoreTestItem::s_iLive;
    {
        NiRefListNode<CoreTestItem> kList;
        EXPECT_EQ(kList.CountItems(), 0u);
        kList.AddHead(nullptr);
        EXPECT_EQ(kList.CountItems(), 0u);
        CoreTestItem* apkItems[3];
        for (CoreTestItem*& rpkItem : apkItems) {
            rpkItem = new CoreTestItem;
            kList.AddHead(rpkItem);
        }
        EXPECT_EQ(kList.GetItem(), apkItems[2]);
        ASSERT_NE(kList.GetNext(), nullptr);
        EXPECT_EQ(kList.GetNext()->GetItem(), apkItems[1]);
        EXPECT_EQ(kList.GetNext()->GetNext()->GetItem(), apkItems[0]);
        EXPECT_EQ(kList.CountItems(), 3u);

        EXPECT_TRUE(kList.Remove(apkItems[2]));  // the first node takes the next item
        EXPECT_EQ(kList.GetItem(), apkItems[1]);
        EXPECT_TRUE(kList.Remove(apkItems[0]));
        EXPECT_FALSE(kList.Remove(apkItems[0]));
        EXPECT_EQ(kList.CountItems(), 1u);
        EXPECT_EQ(CoreTestItem::s_iLive, iLiveBefore + 1);
    }
    EXPECT_EQ(CoreTestItem::s_iLive, iLiveBefore);
}

}  // namespace
