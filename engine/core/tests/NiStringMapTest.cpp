// Tests of the hash maps and the class-loader registry.
#include "engine/core/NiStringMap.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/tests/CoreTestClasses.h"

namespace {

TEST(NiStringMapTest, HashesWithSignedBytes) {
    struct Case {
        const char* pcKey;
        uint32_t uiHash;
    };
    const Case akCases[] = {
        {"", 0u},
        {"a", 97u},
        {"ab", 97u * 33u + 98u},
        {"\xE9", 0xFFFFFFE9u},                   // -23 as a signed byte
        {"a\xFF", 97u * 33u + 0xFFFFFFFFu},      // -1, wrapping at 32 bits
    };
    for (const Case& c : akCases) {
        EXPECT_EQ(NiStringMap<int>::HashText(c.pcKey), c.uiHash) << c.pcKey;
    }
    NiStringMap<int> kMap(37);
    EXPECT_EQ(kMap.BucketOf("\xE9"), 0xFFFFFFE9u % 37u);
}

TEST(NiStringMapTest, IteratesFromBucketZeroAndEachChainFromItsHead) {
    NiStringMap<int> kMap(4);
    // "a" = 97 -> bucket 1, "e" = 101 -> bucket 1, "b" = 98 -> bucket 2, "d" = 100 -> 0.
    kMap.SetAt("a", 1);
    kMap.SetAt("b", 2);
    kMap.SetAt("e", 3);
    kMap.SetAt("d", 4);
    std::vector<std::pair<std::string, int>> kSeen;
    kMap.ForEach([&](const char* pcKey, int iValue) { kSeen.emplace_back(pcKey, iValue); });
    std::vector<std::pair<std::string, int>> kExpected = {{"d", 4}, {"e", 3}, {"a", 1}, {"b", 2}};
    EXPECT_EQ(kSeen, kExpected);
}

TEST(NiStringMapTest, SetReplacesInPlaceAndKeysAreCopied) {
    NiStringMap<int> kMap;
    char acKey[] = "Name";
    kMap.SetAt(acKey, 1);
    acKey[0] = 'X';  // the map keeps its own copy
    int iValue = 0;
    EXPECT_TRUE(kMap.GetAt("Name", iValue));
    EXPECT_EQ(iValue, 1);
    EXPECT_FALSE(kMap.GetAt("name", iValue));  // case matters
    kMap.SetAt("Name", 2);
    EXPECT_EQ(kMap.GetCount(), 1u);
    EXPECT_TRUE(kMap.GetAt("Name", iValue));
    EXPECT_EQ(iValue, 2);
    EXPECT_TRUE(kMap.RemoveAt("Name"));
    EXPECT_FALSE(kMap.RemoveAt("Name"));
    EXPECT_EQ(kMap.GetCount(), 0u);
}

TEST(NiStringMapTest, ReferenceValuesAreHeldAndReleased) {
    int iLiveBefore = CoreTestItem::s_iLive;
    {
        NiStringMap<NiRef<CoreTestItem>> kMap;
        CoreTestItem* pkA = new CoreTestItem;
        kMap.SetAt("x", pkA);
        EXPECT_EQ(pkA->GetRefCount(), 1);
        kMap.SetAt("x", new CoreTestItem);  // replacing releases the old value
        EXPECT_EQ(CoreTestItem::s_iLive, iLiveBefore + 1);
        kMap.SetAt("y", new CoreTestItem);
    }
    EXPECT_EQ(CoreTestItem::s_iLive, iLiveBefore);
}

TEST(NiHashMapTest, IntegerKeysUseTheKeyModuloTheBucketCount) {
    NiHashMap<uint32_t, int> kMap(10);
    EXPECT_EQ(kMap.BucketOf(23), 3u);
    kMap.SetAt(23, 5);
    kMap.SetAt(13, 6);
    std::vector<uint32_t> kKeys;
    kMap.ForEach([&](uint32_t uiKey, int) { kKeys.push_back(uiKey); });
    EXPECT_EQ(kKeys, (std::vector<uint32_t>{13, 23}));  // newest at the head
}

void CreateOne(NiStream&, NiObject*&) {}
void CreateTwo(NiStream&, NiObject*&) {}

TEST(NiClassLoaderMapTest, InsertingANameTwiceKeepsOneEntryWithTheSecondFunction) {
    RegisterCoreTestClasses();
    uint32_t uiCount = NiClassLoaderMap::GetCount();
    NiClassLoaderMap::Insert("CoreTestLoaderName", &CreateOne);
    NiClassLoaderMap::Insert("CoreTestLoaderName", &CreateTwo);
    EXPECT_EQ(NiClassLoaderMap::GetCount(), uiCount + 1);
    EXPECT_EQ(NiClassLoaderMap::Find("CoreTestLoaderName"), &CreateTwo);
    EXPECT_EQ(NiClassLoaderMap::Find("coretestloadername"), nullptr);
    EXPECT_EQ(NiClassLoaderMap::Find("NiObject"), &NiCreateNothing);
    EXPECT_EQ(NiClassLoaderMap::Find("CoreTestItem"), &CoreTestItem::CreateFromStream);
    EXPECT_FALSE(CoreTestItem::RegisterLoader());  // only the first call works
}

}  // namespace
