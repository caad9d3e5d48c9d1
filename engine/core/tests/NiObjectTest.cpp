// Tests of the object model: counting, type records, the copy protocol, equality and the
// debug-line protocol.
#include "engine/core/NiObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/NiDebugLine.h"
#include "engine/core/tests/CoreTestClasses.h"

namespace {

TEST(NiObjectCounting, StartsAtZeroAndIsDeletedWhenTheLastReferenceGoes) {
    int iLiveBefore = CoreTestItem::s_iLive;
    CoreTestItem* pkItem = new CoreTestItem;
    EXPECT_EQ(pkItem->GetRefCount(), 0);
    {
        NiRef<CoreTestItem> spA(pkItem);
        NiRef<CoreTestItem> spB = spA;
        EXPECT_EQ(pkItem->GetRefCount(), 2);
        spB = pkItem;  // the same object: no change
        EXPECT_EQ(pkItem->GetRefCount(), 2);
        spB = nullptr;
        EXPECT_EQ(pkItem->GetRefCount(), 1);
    }
    EXPECT_EQ(CoreTestItem::s_iLive, iLiveBefore);

    pkItem = new CoreTestItem;
    pkItem->AddRef();
    pkItem->DecRefCount();
    EXPECT_EQ(CoreTestItem::s_iLive, iLiveBefore);
}

TEST(NiObjectCounting, ReassigningToAnObjectHeldOnlyThroughTheOldOneKeepsIt) {
    // The new object is referenced before the old one is released.
    int iLiveBefore = CoreTestItem::s_iLive;
    NiRef<NiObject> spHolder = new CoreTestItem;
    CoreTestItem* pkInner = new CoreTestItem;
    static_cast<CoreTestItem*>(spHolder.Get())->m_spChild = pkInner;
    spHolder = pkInner;
    EXPECT_EQ(spHolder.Get(), pkInner);
    EXPECT_EQ(pkInner->GetRefCount(), 1);
    spHolder = nullptr;
    EXPECT_EQ(CoreTestItem::s_iLive, iLiveBefore);
}

TEST(NiTypeRecordTest, DerivesFromWalksTheBaseChainOnly) {
    NiRef<CoreTestItem> spItem = new CoreTestItem;
    EXPECT_TRUE(spItem->DerivesFrom(&CoreTestItem::ms_kTypeRecord));
    EXPECT_TRUE(spItem->DerivesFrom(&NiObject::ms_kTypeRecord));
    EXPECT_FALSE(spItem->DerivesFrom(&CoreTestData::ms_kTypeRecord));  // a sibling
    EXPECT_TRUE(spItem->IsExactly(&CoreTestItem::ms_kTypeRecord));
    EXPECT_FALSE(spItem->IsExactly(&NiObject::ms_kTypeRecord));
    EXPECT_STREQ(spItem->GetClassName(), "CoreTestItem");
    EXPECT_EQ(CoreTestItem::ms_kTypeRecord.GetBase(), &NiObject::ms_kTypeRecord);
    EXPECT_EQ(NiObject::ms_kTypeRecord.GetBase(), nullptr);

    EXPECT_EQ(NiCastTo<CoreTestItem>(spItem.Get()), spItem.Get());
    EXPECT_EQ(NiCastTo<CoreTestData>(spItem.Get()), nullptr);
    EXPECT_EQ(NiCastTo<CoreTestData>(static_cast<NiObject*>(nullptr)), nullptr);
}

TEST(NiObjectCopy, SharedObjectsStaySharedAndDataIsShared) {
    // root -> child A; A -> data block D (shared by copies); root's target is A.
    NiRef<CoreTestItem> spRoot = new CoreTestItem;
    CoreTestItem* pkA = new CoreTestItem;
    CoreTestData* pkData = new CoreTestData;
    pkData->m_kBytes = {1, 2, 3};
    spRoot->m_iValue = 7;
    spRoot->SetText("root");
    spRoot->m_spChild = pkA;
    spRoot->m_pkTarget = pkA;
    pkA->m_spChild = pkData;

    NiRef<NiObject> spCopy = spRoot->MakeCopy();
    CoreTestItem* pkRootCopy = NiCastTo<CoreTestItem>(spCopy.Get());
    ASSERT_NE(pkRootCopy, nullptr);
    ASSERT_NE(pkRootCopy, spRoot.Get());
    EXPECT_EQ(pkRootCopy->GetRefCount(), 1);
    EXPECT_TRUE(pkRootCopy->IsEqualTo(spRoot));
    EXPECT_NE(pkRootCopy->m_pcText, spRoot->m_pcText);  // a text of its own

    CoreTestItem* pkACopy = static_cast<CoreTestItem*>(pkRootCopy->m_spChild.Get());
    ASSERT_NE(pkACopy, pkA);
    // The plain link follows the copy map: the copy's target is the copy of A, the same
    // object as its child.
    EXPECT_EQ(pkRootCopy->m_pkTarget, pkACopy);
    // The data block is shared by the copies.
    EXPECT_EQ(pkACopy->m_spChild.Get(), pkData);
    EXPECT_EQ(pkData->GetRefCount(), 2);
    // The copy map is gone from the sources.
    EXPECT_EQ(spRoot->LookupCopy(), nullptr);
    EXPECT_EQ(pkA->LookupCopy(), nullptr);
}

TEST(NiObjectCopy, CopyOnceReturnsTheCopyAlreadyMade) {
    NiRef<CoreTestItem> spItem = new CoreTestItem;
    NiRef<NiObject> spFirst = spItem->CopyOnce();
    NiObject* pkSecond = spItem->CopyOnce();
    EXPECT_EQ(spFirst.Get(), pkSecond);
    spItem->ReleaseCopyMap();
    NiRef<NiObject> spThird = spItem->CopyOnce();
    EXPECT_NE(spThird.Get(), spFirst.Get());
    spItem->ReleaseCopyMap();
}

TEST(NiObjectEquality, ComparesClassesAndFields) {
    NiRef<CoreTestItem> spA = new CoreTestItem;
    NiRef<CoreTestItem> spB = new CoreTestItem;
    NiRef<CoreTestData> spData = new CoreTestData;
    EXPECT_FALSE(spA->IsEqualTo(nullptr));
    EXPECT_TRUE(spA->IsEqualTo(spB));
    EXPECT_FALSE(spA->NiObject::IsEqualTo(spData));
    spB->m_fValue = -0.0f;  // floats compare with ==: 0 and -0 are equal
    EXPECT_TRUE(spA->IsEqualTo(spB));
    spB->SetText("x");
    EXPECT_FALSE(spA->IsEqualTo(spB));
}

TEST(NiObjectDebugLines, AppendsHeaderAddressAndCount) {
    NiRef<CoreTestItem> spItem = new CoreTestItem;
    NiDebugLines kLines(1, 1);
    spItem->AppendDebugStrings(kLines);
    ASSERT_EQ(kLines.GetSize(), 6u);
    EXPECT_STREQ(kLines.GetAt(0), "--- NiObject ---");
    EXPECT_EQ(std::strncmp(kLines.GetAt(1), "this = ", 7), 0);
    EXPECT_STREQ(kLines.GetAt(2), "m_iRefCount = 1");
    EXPECT_STREQ(kLines.GetAt(3), "--- CoreTestItem ---");
    EXPECT_STREQ(kLines.GetAt(5), "m_pcText = NULL");
    NiFreeDebugLines(kLines);
    EXPECT_EQ(kLines.GetSize(), 0u);
}

TEST(NiDebugLineTest, FormatsEachKindOfValue) {
    struct Case {
        char* pcLine;
        const char* pcExpected;
    };
    Case akCases[] = {
        {NiDebugLineHeader("NiNode"), "--- NiNode ---"},
        {NiDebugLineBool("m_bOn", true), "m_bOn = true"},
        {NiDebugLineBool("m_bOn", false), "m_bOn = false"},
        {NiDebugLineUChar("m_ucByte", 255), "m_ucByte = 255"},
        {NiDebugLineShort("m_sValue", -32768), "m_sValue = -32768"},
        {NiDebugLineUShort("m_usValue", 65535), "m_usValue = 65535"},
        {NiDebugLineInt("m_iValue", INT32_MIN), "m_iValue = -2147483648"},
        {NiDebugLineUInt("m_uiValue", 4294967295u), "m_uiValue = 4294967295"},
        {NiDebugLineFloat("m_fValue", 1.5f), "m_fValue = 1.500000e+00"},
        {NiDebugLineDouble("m_dValue", -3.4028234663852886e38), "m_dValue = -3.402823e+38"},
        {NiDebugLineString("m_pName", nullptr), "m_pName = NULL"},
        {NiDebugLineString("m_pName", "box"), "m_pName = box"},
    };
    for (const Case& c : akCases) {
        EXPECT_STREQ(c.pcLine, c.pcExpected);
        delete[] c.pcLine;
    }
}

TEST(NiDebugLineTest, LongNamesAndValuesFitTheirBuffers) {
    // Buffers are sized by the text: a long name with the widest values of each kind, and
    // a pointer, never overrun (the sanitizers watch the heap).
    std::string kName(1000, 'n');
    char* apcLines[] = {
        NiDebugLineFloat(kName.c_str(), -3.4028235e38f),
        NiDebugLineDouble(kName.c_str(), -1.7976931348623157e308),
        NiDebugLinePointer(kName.c_str(), reinterpret_cast<void*>(~uintptr_t(0))),
        NiDebugLineString(kName.c_str(), kName.c_str()),
    };
    EXPECT_EQ(std::strlen(apcLines[3]), 2003u);
    for (char* pcLine : apcLines) {
        EXPECT_EQ(std::strncmp(pcLine, kName.c_str(), kName.size()), 0);
        delete[] pcLine;
    }
}

}  // namespace
