// Named objects: names, extra-data list operations, the copy protocol with its copy map,
// equality and debug lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/NiCloneExtraData.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStringExtraData.h"
#include "engine/core/tests/NamedTestClasses.h"

namespace {

NiStringExtraData* Text(const char* pcText) { return new NiStringExtraData(pcText); }

// The texts of the object's string records, in list order ("-" for other records).
std::vector<std::string> Texts(const NiObjectNET* pkObject) {
    std::vector<std::string> kTexts;
    for (NiExtraData* p = pkObject->FirstExtraData(); p; p = p->GetNext()) {
        const NiStringExtraData* pkText = NiCastTo<NiStringExtraData>(p);
        kTexts.push_back(pkText && pkText->GetString() ? pkText->GetString() : "-");
    }
    return kTexts;
}

using Texts_t = std::vector<std::string>;

}  // namespace

TEST(NiObjectNETTest, ExtraDataIsPushedAtTheHeadAndRemovedFromAnywhere) {
    NiRef<NetTestObject> spObject = new NetTestObject;
    NiRef<NiStringExtraData> spA = Text("A"), spB = Text("B"), spC = Text("C");
    spObject->AddExtraData(spA);
    spObject->AddExtraData(spB);
    spObject->AddExtraData(spC);
    spObject->AddExtraData(nullptr);
    EXPECT_EQ(Texts(spObject), (Texts_t{"C", "B", "A"}));
    EXPECT_EQ(spB->GetRefCount(), 2);  // the test's and the chain's

    // Adding a record already in the list moves it to the head instead of closing a loop.
    spObject->AddExtraData(spA);
    EXPECT_EQ(Texts(spObject), (Texts_t{"A", "C", "B"}));

    NiRef<NiStringExtraData> spStranger = Text("X");
    spObject->RemoveExtraData(spStranger);
    spObject->RemoveExtraData(nullptr);
    EXPECT_EQ(Texts(spObject), (Texts_t{"A", "C", "B"}));

    spObject->RemoveExtraData(spC);  // middle
    EXPECT_EQ(Texts(spObject), (Texts_t{"A", "B"}));
    EXPECT_EQ(spC->GetNext(), nullptr);
    EXPECT_EQ(spC->GetRefCount(), 1);
    spObject->RemoveExtraData(spA);  // head
    spObject->RemoveExtraData(spB);  // last
    EXPECT_EQ(spObject->FirstExtraData(), nullptr);
    EXPECT_EQ(spA->GetRefCount(), 1);
    EXPECT_EQ(spB->GetRefCount(), 1);
}

TEST(NiObjectNETTest, RemovingTheOnlyHeldRecordFreesIt) {
    const int iBefore = NetTestObject::s_iLive;
    NiRef<NetTestObject> spObject = new NetTestObject;
    NiExtraData* pkRecord = Text("gone");
    spObject->AddExtraData(pkRecord);
    spObject->AddExtraData(Text("stays"));
    spObject->RemoveExtraData(pkRecord);  // freed here; the sanitizer catches any later use
    EXPECT_EQ(Texts(spObject), (Texts_t{"stays"}));
    spObject.Release();
    EXPECT_EQ(NetTestObject::s_iLive, iBefore);
}

TEST(NiObjectNETTest, CopyHasNoNameReversedRecordsAndLeavesTheSourceAsItWas) {
    NiRef<NetTestObject> spSource = new NetTestObject;
    spSource->AssignName("kart");
    spSource->m_iValue = 3;
    // List A, B (A first).
    spSource->AddExtraData(Text("B"));
    spSource->AddExtraData(Text("A"));

    NiRef<NetTestObject> spCopy = NiCastTo<NetTestObject>(spSource->MakeCopy());
    ASSERT_NE(spCopy, nullptr);
    EXPECT_NE(spCopy.Get(), spSource.Get());
    EXPECT_EQ(spCopy->GetNameText(), nullptr);
    EXPECT_EQ(spCopy->m_iValue, 3);
    EXPECT_EQ(Texts(spCopy), (Texts_t{"B", "A"}));
    EXPECT_EQ(Texts(spSource), (Texts_t{"A", "B"}));
    EXPECT_EQ(spSource->LookupCopy(), nullptr);

    // A source without records keeps none either.
    NiRef<NetTestObject> spBare = new NetTestObject;
    NiRef<NiObject> spBareCopy = spBare->MakeCopy();
    EXPECT_EQ(spBare->FirstExtraData(), nullptr);
    EXPECT_EQ(spBareCopy->GetRefCount(), 1);
}

TEST(NiObjectNETTest, ObjectsSharedByTwoHoldersAreCopiedOnceAndNoCopyMapRecordIsCopied) {
    NiRef<NetTestObject> spShared = new NetTestObject;
    spShared->AddExtraData(Text("shared"));
    NiRef<NetTestObject> spRoot = new NetTestObject;
    NiRef<NetTestObject> spLeft = new NetTestObject, spRight = new NetTestObject;
    spLeft->m_spHeld = spShared;
    spRight->m_spHeld = spShared;
    spRoot->m_kMembers = {spLeft, spRight};

    NiRef<NetTestObject> spCopy = NiCastTo<NetTestObject>(spRoot->MakeCopy());
    ASSERT_EQ(spCopy->m_kMembers.size(), 2u);
    NetTestObject* pkLeftHeld = spCopy->m_kMembers[0]->m_spHeld;
    NetTestObject* pkRightHeld = spCopy->m_kMembers[1]->m_spHeld;
    ASSERT_NE(pkLeftHeld, nullptr);
    EXPECT_NE(pkLeftHeld, spShared.Get());
    EXPECT_EQ(pkLeftHeld, pkRightHeld);
    // The shared copy carries its one record, no copy-map leftovers; the sources carry
    // no copy-map records after the copy.
    EXPECT_EQ(Texts(pkLeftHeld), (Texts_t{"shared"}));
    EXPECT_EQ(Texts(spShared), (Texts_t{"shared"}));
    for (NetTestObject* pkSource : {spRoot.Get(), spLeft.Get(), spRight.Get(), spShared.Get()}) {
        EXPECT_EQ(pkSource->LookupCopy(), nullptr);
    }
    EXPECT_TRUE(spCopy->IsEqualTo(spRoot));
}

TEST(NiObjectNETTest, EqualityComparesNameAndBothListsInOrder) {
    auto Make = [](const char* pcName, std::vector<const char*> kTexts, int iControllers) {
        NiRef<NetTestObject> sp = new NetTestObject;
        sp->AssignName(pcName);
        for (auto it = kTexts.rbegin(); it != kTexts.rend(); ++it) sp->AddExtraData(Text(*it));
        for (int i = 0; i < iControllers; ++i) sp->AddController(new NetTestController);
        return sp;
    };
    struct Case {
        const char* pcWhat;
        NiRef<NetTestObject> spA, spB;
        bool bEqual;
    };
    Case akCases[] = {
        {"same", Make("n", {"a", "b"}, 1), Make("n", {"a", "b"}, 1), true},
        {"both unnamed", Make(nullptr, {}, 0), Make(nullptr, {}, 0), true},
        {"one unnamed", Make(nullptr, {}, 0), Make("n", {}, 0), false},
        {"different names", Make("n", {}, 0), Make("m", {}, 0), false},
        {"records in another order", Make("n", {"a", "b"}, 0), Make("n", {"b", "a"}, 0), false},
        {"one record more", Make("n", {"a"}, 0), Make("n", {"a", "b"}, 0), false},
        {"one controller more", Make("n", {}, 1), Make("n", {}, 2), false},
    };
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.pcWhat);
        EXPECT_EQ(c.spA->IsEqualTo(c.spB), c.bEqual);
        EXPECT_EQ(c.spB->IsEqualTo(c.spA), c.bEqual);
    }
    NiRef<NetTestController> spController = new NetTestController;
    NiRef<NetTestObject> spObject = Make("n", {}, 0);
    EXPECT_FALSE(spObject->IsEqualTo(spController));
}

TEST(NiObjectNETTest, DebugLinesListNameThenRecordsThenControllers) {
    NiRef<NetTestObject> spObject = new NetTestObject;
    spObject->AssignName("root");
    spObject->AddExtraData(Text("t"));
    spObject->AddController(new NetTestController);
    NiDebugLines kLines(4, 4);
    spObject->AppendDebugStrings(kLines);
    std::vector<std::string> kText;
    for (uint32_t i = 0; i < kLines.GetSize(); ++i) kText.push_back(kLines.GetAt(i));
    NiFreeDebugLines(kLines);
    ASSERT_EQ(kText.size(), 19u);
    EXPECT_EQ(kText[0], "--- NiObject ---");
    EXPECT_EQ(kText[3], "--- NiObjectNET ---");
    EXPECT_EQ(kText[4], "m_pName = root");
    EXPECT_EQ(kText[5], "--- NiExtraData ---");
    EXPECT_EQ(kText[6], "m_uiSize = 0");
    EXPECT_EQ(kText[7], "--- NiStringExtraData ---");
    EXPECT_EQ(kText[8], "m_pString = t");
    EXPECT_EQ(kText[9], "--- NiTimeController ---");
    EXPECT_EQ(kText[10], "m_fFrequency = 1.000000e+00");
    EXPECT_EQ(kText[17], "anim type = APP_TIME");
    EXPECT_EQ(kText[18], "cycle type = CLAMP");
}

TEST(NiObjectNETTest, LongListsAreWrittenReadCopiedAndComparedWithoutDeepRecursion) {
    RegisterNamedTestClasses();
    const uint32_t uiCount = 100000;
    NiRef<NetTestObject> spOwner = new NetTestObject;
    NiExtraData* pkRecord = Text("first");
    spOwner->AddExtraData(pkRecord);
    NiTimeController* pkController = new NetTestController;
    spOwner->AddController(pkController);
    for (uint32_t i = 1; i < uiCount; ++i) {
        pkRecord->SetNext(new NiExtraData);
        pkRecord = pkRecord->GetNext();
        pkController->SetNext(new NetTestController);
        pkController = pkController->GetNext();
    }

    std::vector<uint8_t> kBytes;
    {
        NiStream kWriter;
        kWriter.AddTopLevelObject(spOwner);
        ASSERT_TRUE(kWriter.SaveToMemory(kBytes));
    }
    NiStream kReader;
    ASSERT_TRUE(kReader.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
    NiObjectNET* pkRead = NiCastTo<NiObjectNET>(kReader.TopLevelObject(0));
    ASSERT_NE(pkRead, nullptr);
    EXPECT_EQ(pkRead->FirstExtraData()->CountChain(), uiCount);
    EXPECT_EQ(pkRead->FirstController()->CountChain(), uiCount);
    EXPECT_TRUE(pkRead->IsEqualTo(spOwner));

    NiRef<NetTestObject> spCopy = NiCastTo<NetTestObject>(spOwner->MakeCopy());
    EXPECT_EQ(spCopy->FirstExtraData()->CountChain(), uiCount);
    EXPECT_EQ(spCopy->FirstController()->CountChain(), uiCount);
    // Reversed: the text record that came first is last in the copy.
    NiExtraData* pkLast = spCopy->FirstExtraData();
    while (pkLast->GetNext()) pkLast = pkLast->GetNext();
    NiStringExtraData* pkText = NiCastTo<NiStringExtraData>(pkLast);
    ASSERT_NE(pkText, nullptr);
    EXPECT_STREQ(pkText->GetString(), "first");
}
