// ScriptArray: growth by the grow step, assignment and clearing.
#include "game/shell/ScriptArray.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ScriptArrayTest, GrowsByStepKeepingElements)
{
    ScriptArray<std::string> kArray(4);
    kArray.Reserve(0);
    EXPECT_EQ(kArray.GetCapacity(), 4);
    kArray.SetAt(2, "two");
    EXPECT_EQ(kArray.GetCount(), 3);
    EXPECT_EQ(kArray[0], "");
    kArray.SetAt(9, "nine");
    EXPECT_EQ(kArray.GetCapacity(), 13);
    EXPECT_EQ(kArray.GetCount(), 10);
    EXPECT_EQ(kArray[2], "two");
    EXPECT_EQ(kArray[9], "nine");

    ScriptArray<ScriptVec3> kVectors(2);
    kVectors.Reserve(5);
    EXPECT_EQ(kVectors.GetCapacity(), 7);
    EXPECT_EQ(kVectors.begin()[6], (ScriptVec3{{0, 0, 0}}));

    // Past twice the step, an array grows by half its capacity: appending stays linear.
    ScriptArray<int> kLong(8);
    for (int i = 0; i < 100000; ++i)
        kLong.Add(i);
    EXPECT_EQ(kLong.GetCount(), 100000);
    EXPECT_EQ(kLong[99999], 99999);
    EXPECT_LT(kLong.GetCapacity(), 200000);
    ScriptArray<int> kGrown(2);
    kGrown.Reserve(9); // capacity 11
    kGrown.Reserve(11);
    EXPECT_EQ(kGrown.GetCapacity(), 16); // 11 + 11 / 2

    kArray.Clear();
    EXPECT_EQ(kArray.GetCapacity(), 0);
    EXPECT_EQ(kArray.GetCount(), 0);
    EXPECT_EQ(kArray.GetGrowStep(), 4);
}

TEST(ScriptArrayTest, AssignCopiesCountAndElements)
{
    ScriptArray<int> kSource(3);
    kSource.Add(1);
    kSource.Add(2);
    ScriptArray<int> kSame(3);
    kSame.Add(7); // same capacity as the source, other count
    kSame.Assign(kSource);
    ASSERT_EQ(kSame.GetCount(), 2);
    EXPECT_EQ(kSame[1], 2);

    ScriptArray<int> kOther(10);
    kOther.SetAt(20, 5);
    kOther.Assign(kSource);
    EXPECT_EQ(kOther.GetCapacity(), 3);
    EXPECT_EQ(kOther.GetGrowStep(), 3);
    EXPECT_EQ(kOther.GetCount(), 2);

    kOther.Assign(kOther);
    EXPECT_EQ(kOther.GetCount(), 2);
    kOther.Assign(ScriptArray<int>());
    EXPECT_EQ(kOther.GetCapacity(), 0);
    EXPECT_EQ(kOther.GetCount(), 0);
}

} // namespace
