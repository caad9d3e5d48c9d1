// Extra-data records: records read from independently built bytes, round trips, equality,
// chain copies and malformed chains.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/NiCloneExtraData.h"
#include "engine/core/NiStringExtraData.h"
#include "engine/core/tests/NamedTestClasses.h"
#include "engine/core/tests/RecordBuilder.h"

namespace {

uint8_t* NewBytes(const char* pcBytes, uint32_t uiSize) {
    uint8_t* pucData = new uint8_t[uiSize];
    std::memcpy(pucData, pcBytes, uiSize);
    return pucData;
}

NiExtraData* MakePlain(const char* pcBytes, uint32_t uiSize) {
    NiExtraData* pkRecord = new NiExtraData;
    if (uiSize) pkRecord->SetData(uiSize, NewBytes(pcBytes, uiSize));
    return pkRecord;
}

// Bytes after the four header lines.
std::vector<uint8_t> Body(const std::vector<uint8_t>& kFile) {
    std::size_t uiLines = 0, i = 0;
    while (i < kFile.size() && uiLines < 4) uiLines += kFile[i++] == '\n';
    return std::vector<uint8_t>(kFile.begin() + static_cast<std::ptrdiff_t>(i), kFile.end());
}

class NiExtraDataTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterNamedTestClasses(); }
};

// A named object holding a plain record of 5 bytes, a text record whose size is 5 (no
// bytes follow its size) and an empty plain record; ids in the writer's collection order.
RecordBuilder ObjectWithThreeRecords() {
    RecordBuilder b;
    b.Header();
    b.TopLevel().Record("NetTestObject", 1).Str("root").Link(2).Link(0).I32(7).Link(0);
    b.Record("NiExtraData", 2).Link(3).U32(5).Raw("abcde", 5);
    b.Record("NiStringExtraData", 3).Link(4).U32(5).Str("hello");
    b.Record("NiExtraData", 4).Link(0).U32(0);
    b.End();
    return b;
}

}  // namespace

TEST_F(NiExtraDataTest, RecordsLoadFromBuiltBytesAndWriteBackTheSameBytes) {
    RecordBuilder b = ObjectWithThreeRecords();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    ASSERT_EQ(kStream.GetTopLevelCount(), 1u);
    NetTestObject* pkRoot = NiCastTo<NetTestObject>(kStream.TopLevelObject(0));
    ASSERT_NE(pkRoot, nullptr);
    EXPECT_STREQ(pkRoot->GetNameText(), "root");
    EXPECT_EQ(pkRoot->m_iValue, 7);

    NiExtraData* pkFirst = pkRoot->FirstExtraData();
    ASSERT_NE(pkFirst, nullptr);
    ASSERT_EQ(pkFirst->CountChain(), 3u);
    EXPECT_TRUE(pkFirst->IsExactly(&NiExtraData::ms_kTypeRecord));
    ASSERT_EQ(pkFirst->GetSize(), 5u);
    EXPECT_EQ(std::memcmp(pkFirst->GetData(), "abcde", 5), 0);

    NiStringExtraData* pkText = NiCastTo<NiStringExtraData>(pkFirst->GetNext());
    ASSERT_NE(pkText, nullptr);
    EXPECT_EQ(pkText->GetSize(), 5u);
    EXPECT_EQ(pkText->GetData(), nullptr);
    EXPECT_STREQ(pkText->GetString(), "hello");
    EXPECT_EQ(pkText->GetNext()->GetSize(), 0u);

    // The engine's writer gives the same records, byte for byte.
    std::vector<uint8_t> kWritten;
    ASSERT_TRUE(kStream.SaveToMemory(kWritten));
    EXPECT_EQ(Body(kWritten), Body(b.Bytes()));

    NiStream kReload;
    ASSERT_TRUE(kReload.LoadFromMemory(kWritten.data(), kWritten.size())) << NiStreamErrorText;
    EXPECT_TRUE(kReload.TopLevelObject(0)->IsEqualTo(pkRoot));
}

TEST_F(NiExtraDataTest, MalformedRecordsFailTheLoadWithoutLeaks) {
    const int iLiveBefore = NetTestObject::s_iLive;
    struct Case {
        const char* pcWhat;
        RecordBuilder kBytes;
        int32_t iCode;
    };
    std::vector<Case> kCases;
    {
        RecordBuilder b;
        b.Header().TopLevel().Record("NetTestObject", 1).Str("x").Link(2).Link(0).I32(0).Link(0);
        b.Record("NiExtraData", 2).Link(0).U32(0x7FFFFFF0).Raw("ab", 2).End();
        kCases.push_back({"byte count beyond the data", b, NI_STREAM_BAD_VALUE});
    }
    {
        RecordBuilder b;
        b.Header().TopLevel().Record("NetTestObject", 1).Str("x").Link(2).Link(0).I32(0).Link(0);
        b.Record("NiExtraData", 2).Link(2).U32(0).End();
        kCases.push_back({"record that is its own next", b, NI_STREAM_BAD_VALUE});
    }
    {
        RecordBuilder b;
        b.Header().TopLevel().Record("NetTestObject", 1).Str("x").Link(2).Link(0).I32(0).Link(0);
        b.Record("NiExtraData", 2).Link(3).U32(0);
        b.Record("NiStringExtraData", 3).Link(2).U32(0).Str("loop").End();
        kCases.push_back({"two records that chain into a loop", b, NI_STREAM_BAD_VALUE});
    }
    {
        RecordBuilder b;
        b.Header().TopLevel().Record("NetTestObject", 1).Str("x").Link(1).Link(0).I32(0).Link(0);
        b.End();
        kCases.push_back({"extra-data link naming a named object", b, NI_STREAM_WRONG_LINK_CLASS});
    }
    {
        RecordBuilder b;
        b.Header().TopLevel().Record("NetTestObject", 1).Str("x").Link(2).Link(0).I32(0).Link(0);
        b.Record("NiStringExtraData", 2).Link(0).U32(3).U32(1000).Raw("abc", 3).End();
        kCases.push_back({"text length beyond the data", b, NI_STREAM_TRUNCATED});
    }
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pcWhat);
        {
            NiStream kStream;
            EXPECT_FALSE(kStream.LoadFromMemory(c.kBytes.Data(), c.kBytes.Size()));
            EXPECT_EQ(NiStreamErrorCode, c.iCode) << NiStreamErrorText;
        }
        EXPECT_EQ(NetTestObject::s_iLive, iLiveBefore);
    }
}

TEST_F(NiExtraDataTest, EqualityComparesClassSizeBytesTextAndNext) {
    struct Case {
        const char* pcWhat;
        NiRef<NiExtraData> spA, spB;
        bool bEqual;
    };
    auto Text = [](const char* pcText, uint32_t uiSize) {
        // Records carry their size only through the stream; build them by loading.
        RecordBuilder b;
        b.Header().TopLevel().Record("NiStringExtraData", 1).Link(0).U32(uiSize).Str(pcText).End();
        NiStream kStream;
        EXPECT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size()));
        return NiRef<NiExtraData>(NiCastTo<NiExtraData>(kStream.TopLevelObject(0)));
    };
    auto Chain = [](NiExtraData* pkFirst, NiExtraData* pkNext) {
        pkFirst->SetNext(pkNext);
        return NiRef<NiExtraData>(pkFirst);
    };
    Case akCases[] = {
        {"same four bytes", MakePlain("abcd", 4), MakePlain("abcd", 4), true},
        {"four different bytes", MakePlain("abcd", 4), MakePlain("abce", 4), false},
        {"both empty", MakePlain("", 0), MakePlain("", 0), true},
        {"different sizes", MakePlain("abc", 3), MakePlain("abcd", 4), false},
        {"same next", Chain(MakePlain("a", 1), MakePlain("b", 1)),
         Chain(MakePlain("a", 1), MakePlain("b", 1)), true},
        {"different next", Chain(MakePlain("a", 1), MakePlain("b", 1)),
         Chain(MakePlain("a", 1), MakePlain("c", 1)), false},
        {"next on one side only", Chain(MakePlain("a", 1), MakePlain("b", 1)), MakePlain("a", 1),
         false},
        {"equal texts", Text("hi", 3), Text("hi", 3), true},
        {"different texts", Text("hi", 3), Text("ho", 3), false},
        {"no text on both", Text(nullptr, 0), Text(nullptr, 0), true},
        {"an empty text reads as no text", Text(nullptr, 0), Text("", 0), true},
        {"text on one side only", Text(nullptr, 0), Text("a", 0), false},
        {"texts of different sizes", Text("hi", 3), Text("hi", 4), false},
        {"text against plain record of the same size", Text("hi", 0), MakePlain("", 0), false},
        {"plain record against text of the same size", MakePlain("", 0), Text("hi", 0), false},
    };
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.pcWhat);
        EXPECT_EQ(c.spA->IsEqualTo(c.spB), c.bEqual);
        EXPECT_EQ(c.spB->IsEqualTo(c.spA), c.bEqual);
    }
    NiRef<NiExtraData> spAlone = MakePlain("", 0);
    EXPECT_FALSE(spAlone->IsEqualTo(nullptr));
}

TEST_F(NiExtraDataTest, ChainCopyKeepsClassesAndLeavesCopyMapRecordsOut) {
    NiRef<NiExtraData> spFirst = MakePlain("xyz", 3);
    NiRef<NiStringExtraData> spText = new NiStringExtraData("middle");
    NiRef<NiCloneExtraData> spClone = new NiCloneExtraData;
    NiRef<NiExtraData> spLast = MakePlain("", 0);
    spFirst->SetNext(spText);
    spText->SetNext(spClone);
    spClone->SetNext(spLast);

    NiRef<NiExtraData> spCopy = NiCastTo<NiExtraData>(spFirst->CreateCopy());
    ASSERT_NE(spCopy, nullptr);
    ASSERT_EQ(spCopy->CountChain(), 3u);
    EXPECT_EQ(std::memcmp(spCopy->GetData(), "xyz", 3), 0);
    EXPECT_NE(spCopy->GetData(), spFirst->GetData());
    NiStringExtraData* pkTextCopy = NiCastTo<NiStringExtraData>(spCopy->GetNext());
    ASSERT_NE(pkTextCopy, nullptr);
    EXPECT_STREQ(pkTextCopy->GetString(), "middle");
    EXPECT_NE(pkTextCopy->GetString(), spText->GetString());
    EXPECT_TRUE(pkTextCopy->GetNext()->IsExactly(&NiExtraData::ms_kTypeRecord));

    // A copy-map record copied on its own is a plain record.
    NiRef<NiObject> spCloneCopy = spClone->CreateCopy();
    EXPECT_TRUE(spCloneCopy->IsExactly(&NiExtraData::ms_kTypeRecord));
}

TEST_F(NiExtraDataTest, LongChainsAreFreedWithoutDeepRecursion) {
    NiRef<NiExtraData> spFirst = new NiExtraData;
    NiExtraData* pkLast = spFirst;
    for (int i = 0; i < 200000; ++i) {
        NiExtraData* pkNext = new NiExtraData;
        pkLast->SetNext(pkNext);
        pkLast = pkNext;
    }
    // A record still held elsewhere survives the release of the chain before it.
    NiRef<NiExtraData> spKept = pkLast;
    EXPECT_EQ(spFirst->CountChain(), 200001u);
    spFirst.Release();
    EXPECT_EQ(spKept->GetRefCount(), 1);
}
