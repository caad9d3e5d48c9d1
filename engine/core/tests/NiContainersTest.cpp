// Tests of the pointer array, the reference array and the reference list.
#include <gtest/gtest.h>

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
