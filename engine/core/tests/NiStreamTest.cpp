// Tests of the scene-file stream: header check, record loop, links, the writer's round
// trip, and malformed input (every failure releases what it read; the sanitizers watch
// every byte).
#include "engine/core/NiStream.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSystem.h"
#include "engine/core/tests/CoreTestClasses.h"
#include "engine/core/tests/RecordBuilder.h"

namespace {

// The body of a CoreTestItem record after its class name.
RecordBuilder& Item(RecordBuilder& b, uint32_t uiId, int32_t iValue, float fValue,
                    const char* pcText, uint32_t uiChild, uint32_t uiTarget) {
    return b.Record("CoreTestItem", uiId).I32(iValue).F32(fValue).Str(pcText).Link(uiChild).Link(
        uiTarget);
}

RecordBuilder& Data(RecordBuilder& b, uint32_t uiId, std::vector<uint8_t> kBytes) {
    b.Record("CoreTestData", uiId).U32(static_cast<uint32_t>(kBytes.size()));
    return b.Raw(kBytes.data(), kBytes.size());
}

// A root item (top-level) whose child is a second item whose child is a data block; the
// two items target each other. Link ids need not be 1, 2, 3.
RecordBuilder SmallScene(uint32_t uiRoot = 10, uint32_t uiItem = 20, uint32_t uiData = 30) {
    RecordBuilder b;
    b.Header().TopLevel();
    Item(b, uiRoot, 5, 1.5f, "root", uiItem, uiItem);
    Item(b, uiItem, -6, -2.25f, nullptr, uiData, uiRoot);
    Data(b, uiData, {1, 2, 3});
    b.End();
    return b;
}

class NiStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTestClasses();
        m_iItemsBefore = CoreTestItem::s_iLive;
        m_iDataBefore = CoreTestData::s_iLive;
    }
    // Every object a stream read is gone once the stream and the test's references are.
    void ExpectNothingLeft() const {
        EXPECT_EQ(CoreTestItem::s_iLive, m_iItemsBefore);
        EXPECT_EQ(CoreTestData::s_iLive, m_iDataBefore);
    }
    int m_iItemsBefore = 0;
    int m_iDataBefore = 0;
};

TEST_F(NiStreamTest, HeaderCheckAcceptsVersionsFrom300To31) {
    const std::string kPrefix = "Nimbusware File Format, Version ";
    struct Case {
        std::string kFirstLine;
        bool bPasses;
        int32_t iCode;
        const char* pcVersionOrText;
    };
    const Case akCases[] = {
        {RecordBuilder::kHeader, true, 0, "3.1"},
        {kPrefix + "3.0", true, 0, "3.00"},
        {kPrefix + "3.05", true, 0, "3.05"},
        {kPrefix + "2.3", false, 3, "2.30 is older version, expecting 3.1"},
        {kPrefix + "4.0", false, 4, "4.00 is later version, expecting 3.1"},
        {kPrefix + "3.10", false, 4, "3.10 is later version, expecting 3.1"},
        {kPrefix, false, 3, " is older version, expecting 3.1"},
        {"Nimbusware File Format, VersionX3.1", false, 2, "is not a NIF file"},  // 31 match
        {"", false, 2, "is not a NIF file"},
        {kPrefix + std::string(200, '3'), false, 4, nullptr},  // cut by the line reader
    };
    for (const Case& c : akCases) {
        RecordBuilder b;
        b.Header(c.kFirstLine).End();
        NiStream kStream;
        bool bLoaded = kStream.LoadFromMemory(b.Data(), b.Size());
        EXPECT_EQ(bLoaded, c.bPasses) << c.kFirstLine;
        if (c.bPasses) {
            EXPECT_STREQ(kStream.GetVersionText(), c.pcVersionOrText);
        } else {
            EXPECT_EQ(NiStreamErrorCode, c.iCode) << c.kFirstLine;
            if (c.pcVersionOrText) {
                EXPECT_STREQ(NiStreamErrorText, c.pcVersionOrText);
            }
        }
    }
}

TEST_F(NiStreamTest, FixedLinesMustHaveTheirLengths) {
    const size_t aauiLengths[][3] = {{46, 23, 19}, {47, 24, 19}, {47, 23, 0}};
    for (const auto& auiLengths : aauiLengths) {
        RecordBuilder b;
        b.Line(RecordBuilder::kHeader);
        for (size_t uiLength : auiLengths) b.Line(std::string(uiLength, 'x'));
        b.End();
        NiStream kStream;
        EXPECT_FALSE(kStream.LoadFromMemory(b.Data(), b.Size()));
        EXPECT_EQ(NiStreamErrorCode, NI_STREAM_NOT_NIF);
        EXPECT_STREQ(NiStreamErrorText, "is not a NIF file");
    }
}

TEST_F(NiStreamTest, VersionComparisonsAreByteWise) {
    RecordBuilder b;
    b.Header().End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size()));
    EXPECT_TRUE(kStream.IsVersionAbove("3.05"));  // "3.1" > "3.05"
    EXPECT_FALSE(kStream.IsVersionAbove("3.1"));
    EXPECT_FALSE(kStream.IsVersionBelow("3.02"));
    EXPECT_EQ(kStream.GetTopLevelCount(), 0u);
}

TEST_F(NiStreamTest, LoadsRecordsResolvesLinksAndReleasesWhatIsNotHeld) {
    {
        RecordBuilder b = SmallScene();
        NiStream kStream;
        ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
        ASSERT_EQ(kStream.GetTopLevelCount(), 1u);
        CoreTestItem* pkRoot = NiCastTo<CoreTestItem>(kStream.TopLevelObject(0));
        ASSERT_NE(pkRoot, nullptr);
        EXPECT_EQ(pkRoot->m_iValue, 5);
        EXPECT_EQ(pkRoot->m_fValue, 1.5f);
        EXPECT_STREQ(pkRoot->m_pcText, "root");
        CoreTestItem* pkItem = NiCastTo<CoreTestItem>(pkRoot->m_spChild.Get());
        ASSERT_NE(pkItem, nullptr);
        EXPECT_EQ(pkRoot->m_pkTarget, pkItem);
        EXPECT_EQ(pkItem->m_iValue, -6);
        EXPECT_EQ(pkItem->m_fValue, -2.25f);
        EXPECT_EQ(pkItem->m_pcText, nullptr);
        EXPECT_EQ(pkItem->m_pkTarget, pkRoot);
        CoreTestData* pkData = NiCastTo<CoreTestData>(pkItem->m_spChild.Get());
        ASSERT_NE(pkData, nullptr);
        EXPECT_EQ(pkData->m_kBytes, (std::vector<uint8_t>{1, 2, 3}));
        // Only the real holders count: the stream, the parent item, the parent item.
        EXPECT_EQ(pkRoot->GetRefCount(), 1);
        EXPECT_EQ(pkItem->GetRefCount(), 1);
        EXPECT_EQ(pkData->GetRefCount(), 1);
        EXPECT_EQ(pkRoot->m_iAfterLinksCalls, 1);
        EXPECT_EQ(pkItem->m_iAfterLinksCalls, 1);
    }
    ExpectNothingLeft();
}

TEST_F(NiStreamTest, ObjectsNobodyHoldsAreDeletedAfterTheLoad) {
    RecordBuilder b;
    b.Header().TopLevel();
    Item(b, 1, 0, 0.0f, nullptr, 0, 0);
    Item(b, 2, 0, 0.0f, "orphan", 0, 0);
    Data(b, 3, {});
    b.End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size()));
    EXPECT_EQ(CoreTestItem::s_iLive, m_iItemsBefore + 1);
    EXPECT_EQ(CoreTestData::s_iLive, m_iDataBefore);
}

TEST_F(NiStreamTest, TopLevelObjectsComeInFileOrderWithOneReferenceEach) {
    RecordBuilder b;
    b.Header().TopLevel();
    Item(b, 1, 100, 0.0f, nullptr, 0, 0);
    b.TopLevel();
    Item(b, 2, 200, 0.0f, nullptr, 0, 0);
    b.End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size()));
    ASSERT_EQ(kStream.GetTopLevelCount(), 2u);
    EXPECT_EQ(static_cast<CoreTestItem*>(kStream.TopLevelObject(0))->m_iValue, 100);
    EXPECT_EQ(static_cast<CoreTestItem*>(kStream.TopLevelObject(1))->m_iValue, 200);
    EXPECT_EQ(kStream.TopLevelObject(0)->GetRefCount(), 1);
    EXPECT_EQ(kStream.TopLevelObject(1)->GetRefCount(), 1);
    EXPECT_EQ(kStream.TopLevelObject(2), nullptr);
}

TEST_F(NiStreamTest, StringLengthsOfZeroOrBelowGiveNoText) {
    for (uint32_t uiLength : {0u, 0x80000000u, 0xFFFFFFFFu}) {
        RecordBuilder b;
        b.Header().TopLevel().Record("CoreTestItem", 1).I32(1).F32(0.0f).U32(uiLength).Link(0).Link(
            0);
        b.End();
        NiStream kStream;
        ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << uiLength;
        EXPECT_EQ(static_cast<CoreTestItem*>(kStream.TopLevelObject(0))->m_pcText, nullptr);
    }
}

TEST_F(NiStreamTest, LinksResolveWhateverTheIds) {
    // Ids 1, 2, 3 in read order, ids that leave that order after the first or the second
    // object, and ids on both sides of each 7-bit step of the kept link records.
    const uint32_t aauiIds[][3] = {{1, 2, 3},
                                   {1, 3, 2},
                                   {1, 2, 30},
                                   {2, 1, 3},
                                   {127, 128, 16383},
                                   {16384, 2097151, 2097152},
                                   {268435455, 268435456, 0xFFFFFFFFu}};
    for (const auto& auiIds : aauiIds) {
        RecordBuilder b = SmallScene(auiIds[0], auiIds[1], auiIds[2]);
        NiStream kStream;
        ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << auiIds[0] << NiStreamErrorText;
        auto* pkRoot = NiCastTo<CoreTestItem>(kStream.TopLevelObject(0));
        ASSERT_NE(pkRoot, nullptr);
        auto* pkItem = NiCastTo<CoreTestItem>(pkRoot->m_spChild.Get());
        ASSERT_NE(pkItem, nullptr) << auiIds[0];
        EXPECT_EQ(pkRoot->m_pkTarget, pkItem);
        EXPECT_EQ(pkItem->m_pkTarget, pkRoot);
        EXPECT_NE(NiCastTo<CoreTestData>(pkItem->m_spChild.Get()), nullptr) << auiIds[0];
    }
    ExpectNothingLeft();
}

TEST_F(NiStreamTest, RoundTripThroughTheWriterGivesEqualObjectsAndSequentialIds) {
    {
        RecordBuilder b = SmallScene(1000, 7, 0x80000000u);
        NiStream kFirst;
        ASSERT_TRUE(kFirst.LoadFromMemory(b.Data(), b.Size()));
        std::vector<uint8_t> kSaved;
        ASSERT_TRUE(kFirst.SaveToMemory(kSaved));

        // The writer numbers the objects 1, 2, 3 in collection order and writes exactly
        // the bytes an independent builder makes (after the free-text header lines).
        RecordBuilder kExpected = SmallScene(1, 2, 3);
        auto SkipHeader = [](const std::vector<uint8_t>& kBytes) {
            size_t uiPos = 0;
            for (int iLines = 0; iLines < 4 && uiPos < kBytes.size(); ++uiPos) {
                if (kBytes[uiPos] == 10) ++iLines;
            }
            return std::vector<uint8_t>(kBytes.begin() + static_cast<long>(uiPos), kBytes.end());
        };
        EXPECT_EQ(SkipHeader(kSaved), SkipHeader(kExpected.Bytes()));

        NiStream kSecond;
        ASSERT_TRUE(kSecond.LoadFromMemory(kSaved.data(), kSaved.size())) << NiStreamErrorText;
        ASSERT_EQ(kSecond.GetTopLevelCount(), 1u);
        EXPECT_TRUE(kSecond.TopLevelObject(0)->IsEqualTo(kFirst.TopLevelObject(0)));
        EXPECT_STREQ(kSecond.GetVersionText(), "3.1");
    }
    ExpectNothingLeft();
}

TEST_F(NiStreamTest, SavesAndLoadsFiles) {
    char acDir[] = "/tmp/niStreamTestXXXXXX";
    ASSERT_NE(mkdtemp(acDir), nullptr);
    std::string kPath = std::string(acDir) + "/scene.nif";
    {
        NiStream kWriter;
        CoreTestItem* pkItem = new CoreTestItem;
        pkItem->m_iValue = 42;
        kWriter.AddTopLevelObject(pkItem);
        ASSERT_TRUE(kWriter.SaveFile(kPath.c_str()));

        NiStream kReader;
        ASSERT_TRUE(kReader.LoadFile(kPath.c_str())) << NiStreamErrorText;
        ASSERT_EQ(kReader.GetTopLevelCount(), 1u);
        EXPECT_TRUE(kReader.TopLevelObject(0)->IsEqualTo(pkItem));
        EXPECT_STREQ(kReader.GetFileName(), kPath.c_str());

        std::string kMissing = std::string(acDir) + "/missing.nif";
        EXPECT_FALSE(kReader.LoadFile(kMissing.c_str()));
        EXPECT_EQ(NiStreamErrorCode, NI_STREAM_CANNOT_OPEN);
        EXPECT_EQ(std::string(NiStreamErrorText), kMissing + " cannot load file");
        EXPECT_EQ(kReader.GetTopLevelCount(), 1u);  // a failed open keeps the last load

        EXPECT_FALSE(kWriter.SaveFile((std::string(acDir) + "/no/such/dir.nif").c_str()));
        EXPECT_EQ(NiStreamErrorCode, NI_STREAM_CANNOT_SAVE);
    }
    std::remove(kPath.c_str());
    rmdir(acDir);
    ExpectNothingLeft();
}

TEST_F(NiStreamTest, MalformedFilesFailWithTheirCodeAndReleaseWhatWasRead) {
    struct Case {
        const char* pcName;
        RecordBuilder kBytes;
        int32_t iCode;
        const char* pcText;  // expected error text, or null
    };
    auto Start = [] {
        RecordBuilder b;
        b.Header().TopLevel();
        Item(b, 1, 0, 0.0f, "first", 2, 0);
        return b;
    };
    std::vector<Case> kCases;
    {
        RecordBuilder b = Start();
        b.Record("NiNoSuchClass", 2).End();
        kCases.push_back({"unknown class", b, 5, "cannot find create function NiNoSuchClass"});
    }
    // The error text is cut at 255 characters.
    const std::string kLongName(400, 'Q');
    const std::string kLongText = ("cannot find create function " + kLongName).substr(0, 255);
    {
        RecordBuilder b = Start();
        b.Record(kLongName.c_str(), 2).End();
        kCases.push_back({"long unknown class", b, 5, kLongText.c_str()});
    }
    {
        RecordBuilder b = Start();
        b.Record("CoreTestAbstract", 2).End();
        kCases.push_back({"abstract class", b, 8, nullptr});
    }
    {
        RecordBuilder b = Start();
        Item(b, 1, 0, 0.0f, nullptr, 0, 0).End();
        kCases.push_back({"duplicate link id", b, 7, nullptr});
    }
    {
        // Ids read in order (1, 2) are found without an index, later ones (5) with one.
        RecordBuilder b = Start();
        Item(b, 2, 0, 0.0f, nullptr, 0, 0);
        Item(b, 5, 0, 0.0f, nullptr, 0, 0);
        Item(b, 2, 0, 0.0f, nullptr, 0, 0).End();
        kCases.push_back({"duplicate of an id read in order", b, 7, "duplicate link id 2 in CoreTestItem"});
    }
    {
        // Ids beyond the most objects the input can hold are indexed apart from small ones.
        RecordBuilder b = Start();
        Item(b, 0x80000000u, 0, 0.0f, nullptr, 0, 0);
        Item(b, 0x80000000u, 0, 0.0f, nullptr, 0, 0).End();
        kCases.push_back({"duplicate large link id", b, 7, "duplicate link id 2147483648 in CoreTestItem"});
    }
    {
        RecordBuilder b = Start();
        b.Record("CoreTestItem", 2).I32(0).F32(0.0f).U32(0x7FFFFFFF).Link(0).Link(0).End();
        kCases.push_back({"huge string length", b, 6, nullptr});
    }
    {
        RecordBuilder b = Start();
        b.Record("CoreTestData", 2).U32(0xFFFFFFFF).End();
        kCases.push_back({"huge count", b, 9, nullptr});
    }
    {
        RecordBuilder b = Start();
        kCases.push_back({"no end marker", b, 6, nullptr});
    }
    {
        RecordBuilder b = Start();
        b.Str(nullptr).End();
        kCases.push_back({"empty class name", b, 9, nullptr});
    }
    {
        RecordBuilder b;
        b.Header().TopLevel();
        Item(b, 1, 0, 0.0f, nullptr, 0, 2);  // the target must be an item
        Data(b, 2, {9}).End();
        kCases.push_back({"link to a wrong class", b, 10, nullptr});
    }
    {
        RecordBuilder b;
        b.Header().TopLevel().Str("Top Level Object").Str("CoreTestItem").End();
        kCases.push_back({"marker instead of a class", b, 5, nullptr});
    }

    for (const Case& c : kCases) {
        {
            NiStream kStream;
            EXPECT_FALSE(kStream.LoadFromMemory(c.kBytes.Data(), c.kBytes.Size())) << c.pcName;
            EXPECT_EQ(NiStreamErrorCode, c.iCode) << c.pcName << ": " << NiStreamErrorText;
            if (c.pcText) {
                EXPECT_STREQ(NiStreamErrorText, c.pcText) << c.pcName;
            }
            EXPECT_NE(NiStreamErrorText[0], '\0') << c.pcName;
        }
        EXPECT_EQ(CoreTestItem::s_iLive, m_iItemsBefore) << c.pcName;
        EXPECT_EQ(CoreTestData::s_iLive, m_iDataBefore) << c.pcName;
    }
}

TEST_F(NiStreamTest, TruncationAtEveryByteFailsCleanly) {
    RecordBuilder b = SmallScene();
    {
        NiStream kStream;
        for (size_t uiLength = 0; uiLength < b.Size(); ++uiLength) {
            // An exact-size copy, so that any read past the end is seen by the sanitizer.
            std::vector<uint8_t> kCut(b.Data(), b.Data() + uiLength);
            EXPECT_FALSE(kStream.LoadFromMemory(kCut.data(), kCut.size())) << uiLength;
            // Cut in the header: not a scene file, or a cut version text; cut in the
            // records: the end of the data, or a count beyond it.
            const int32_t aiAllowed[] = {NI_STREAM_NOT_NIF, NI_STREAM_OLDER_VERSION,
                                         NI_STREAM_TRUNCATED, NI_STREAM_BAD_VALUE};
            EXPECT_NE(std::find(std::begin(aiAllowed), std::end(aiAllowed), NiStreamErrorCode),
                      std::end(aiAllowed))
                << uiLength << ": " << NiStreamErrorCode << " " << NiStreamErrorText;
        }
        EXPECT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size()));
    }
    ExpectNothingLeft();
}

TEST_F(NiStreamTest, RandomlyDamagedFilesNeverReadOutOfBounds) {
    // Bytes of a valid file changed at random places; every load ends, and whatever it
    // read is released. The two owned child links are left alone: pointing them at each
    // other makes an ownership cycle, which leaks by design of counting, not by the stream.
    RecordBuilder b;
    b.Header().TopLevel();
    Item(b, 10, 5, 1.5f, "root", 20, 20);
    const size_t uiChildA = b.Size() - 8;
    Item(b, 20, -6, -2.25f, "xy", 30, 10);
    const size_t uiChildB = b.Size() - 8;
    Data(b, 30, {1, 2, 3});
    b.End();
    const size_t uiHeaderEnd = 36 + 48 + 24 + 20;

    uint32_t uiSeed = 12345;
    auto Next = [&uiSeed] {
        uiSeed = uiSeed * 1664525u + 1013904223u;
        return uiSeed >> 8;
    };
    {
        NiStream kStream;
        for (int iRound = 0; iRound < 3000; ++iRound) {
            std::vector<uint8_t> kBytes = b.Bytes();
            int iChanges = 1 + static_cast<int>(Next() % 4);
            for (int i = 0; i < iChanges; ++i) {
                size_t uiPos = uiHeaderEnd + Next() % (kBytes.size() - uiHeaderEnd);
                if (uiPos >= uiChildA && uiPos < uiChildA + 4) continue;
                if (uiPos >= uiChildB && uiPos < uiChildB + 4) continue;
                uint32_t uiKind = Next() % 3;
                kBytes[uiPos] = uiKind == 0 ? 0xFF : uiKind == 1 ? 0x00 : static_cast<uint8_t>(Next());
            }
            if (Next() % 4 == 0) kBytes.resize(uiHeaderEnd + Next() % (kBytes.size() - uiHeaderEnd));
            kStream.LoadFromMemory(kBytes.data(), kBytes.size());
        }
    }
    ExpectNothingLeft();
}

TEST_F(NiStreamTest, ASecondLoadReleasesTheFirstOnlyOnceItsHeaderPasses) {
    RecordBuilder kScene = SmallScene();
    RecordBuilder kBadHeader;
    kBadHeader.Header("not a scene file").End();
    RecordBuilder kEmpty;
    kEmpty.Header().End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(kScene.Data(), kScene.Size()));
    EXPECT_FALSE(kStream.LoadFromMemory(kBadHeader.Data(), kBadHeader.Size()));
    EXPECT_EQ(kStream.GetTopLevelCount(), 1u);
    ASSERT_TRUE(kStream.LoadFromMemory(kEmpty.Data(), kEmpty.Size()));
    EXPECT_EQ(kStream.GetTopLevelCount(), 0u);
    ExpectNothingLeft();
}

// A create function that substitutes an object already known to the stream (as an
// image record naming an image already loaded does).
void CreateSubstitute(NiStream& kStream, NiObject*& rpkObject) {
    NiCreateFromStream<CoreTestItem>(kStream, rpkObject);
    NiObject* pkShared = kStream.FindSharedObject("shared");
    if (!pkShared || kStream.HasFailed()) return;
    kStream.ReplaceLinkedObject(kStream.GetCurrentLinkRecord()->GetLinkId(0), pkShared);
    rpkObject = pkShared;
}

TEST_F(NiStreamTest, ASubstituteTakesTheReadObjectsPlaceInLinks) {
    NiClassLoaderMap::Insert("CoreTestSubstitute", &CreateSubstitute);
    {
        NiStream kStream;
        NiRef<CoreTestItem> spShared = new CoreTestItem;
        kStream.AddSharedObject("shared", spShared);
        kStream.AddSharedObject("other", new CoreTestItem);
        kStream.AddSharedObject("other", spShared);  // replaces (and releases) the first
        EXPECT_EQ(kStream.FindSharedObject("other"), spShared.Get());
        EXPECT_EQ(kStream.FindSharedObject("none"), nullptr);

        RecordBuilder b;
        b.Header().TopLevel();
        Item(b, 1, 0, 0.0f, nullptr, 2, 2);
        b.Record("CoreTestSubstitute", 2).I32(9).F32(0.0f).Str("read").Link(0).Link(0).End();
        ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
        CoreTestItem* pkRoot = static_cast<CoreTestItem*>(kStream.TopLevelObject(0));
        EXPECT_EQ(pkRoot->m_spChild.Get(), spShared.Get());
        EXPECT_EQ(pkRoot->m_pkTarget, spShared.Get());
        EXPECT_EQ(spShared->m_iAfterLinksCalls, 1);
        // The read object itself is gone; the root and the shared item remain.
        EXPECT_EQ(CoreTestItem::s_iLive, m_iItemsBefore + 2);
    }
    ExpectNothingLeft();
}

TEST_F(NiStreamTest, LinkIdsHashByTheMultiplicativeRule) {
    struct Case {
        uint32_t uiId;
        uint32_t uiBucket;
    };
    const Case akCases[] = {{0, 0}, {1, 20251}, {2, 7735}, {1000, 1113}, {4294967295u, 28809}};
    for (const Case& c : akCases) EXPECT_EQ(NiStream::HashLinkId(c.uiId), c.uiBucket) << c.uiId;
}

TEST_F(NiStreamTest, FindReferencedFileTriesTheNameThenTheStreamsFolder) {
    char acDir[] = "/tmp/niStreamRefXXXXXX";
    ASSERT_NE(mkdtemp(acDir), nullptr);
    std::string kTexture = std::string(acDir) + "/wood.tga";
    std::FILE* pkFile = std::fopen(kTexture.c_str(), "wb");
    ASSERT_NE(pkFile, nullptr);
    std::fclose(pkFile);

    NiStream kStream;
    kStream.SetFileName((std::string(acDir) + "/scene.nif").c_str());
    auto NewText = [](const std::string& kText) {
        char* pcText = new char[kText.size() + 1];
        std::memcpy(pcText, kText.c_str(), kText.size() + 1);
        return pcText;
    };

    char* pcPath = NewText("elsewhere/textures/wood.tga");
    EXPECT_TRUE(kStream.FindReferencedFile(pcPath));
    EXPECT_EQ(std::string(pcPath), kTexture);
    delete[] pcPath;

    pcPath = NewText(kTexture);  // the name as given comes first
    EXPECT_TRUE(kStream.FindReferencedFile(pcPath));
    EXPECT_EQ(std::string(pcPath), kTexture);
    delete[] pcPath;

    std::string kLong = std::string(600, 'd') + "/" + std::string(300, 'n') + ".tga";
    pcPath = NewText(kLong);  // long paths are no problem, and nothing is found
    EXPECT_FALSE(kStream.FindReferencedFile(pcPath));
    EXPECT_EQ(std::string(pcPath), kLong);
    delete[] pcPath;

    std::remove(kTexture.c_str());
    rmdir(acDir);
}

// A file of several chunks: records, strings and one array larger than a chunk cross the
// chunk boundaries of the file reader. Loading the file, the same bytes from memory and
// from a byte stream gives equal objects; the streamed writer gives the bytes of a save
// to memory; the file cut short fails cleanly.
TEST_F(NiStreamTest, FilesLargerThanAChunkLoadAsFromMemoryAndWriteTheSameBytes) {
    RecordBuilder b;
    b.Header();
    uint32_t uiId = 1;
    std::vector<uint8_t> kBig(NiStream::FILE_CHUNK_BYTES * 3 / 2);
    for (std::size_t i = 0; i < kBig.size(); ++i) kBig[i] = static_cast<uint8_t>(i * 7);
    b.TopLevel();
    Data(b, uiId++, kBig);
    while (b.Size() < NiStream::FILE_CHUNK_BYTES * 5 / 2) {
        b.TopLevel();
        Item(b, uiId, static_cast<int32_t>(uiId), 0.5f, "a name that crosses chunk ends", 0, 0);
        ++uiId;
        b.TopLevel();
        Data(b, uiId, std::vector<uint8_t>(1000 + uiId % 97, static_cast<uint8_t>(uiId)));
        ++uiId;
    }
    b.End();

    char acDir[] = "/tmp/niStreamChunksXXXXXX";
    ASSERT_NE(mkdtemp(acDir), nullptr);
    const std::string kPath = std::string(acDir) + "/big.nif";
    const std::string kCut = std::string(acDir) + "/cut.nif";
    const std::string kSaved = std::string(acDir) + "/saved.nif";
    auto WriteFile = [](const std::string& kName, const uint8_t* pucData, std::size_t uiSize) {
        std::FILE* pkFile = std::fopen(kName.c_str(), "wb");
        ASSERT_NE(pkFile, nullptr);
        ASSERT_EQ(std::fwrite(pucData, 1, uiSize, pkFile), uiSize);
        ASSERT_EQ(std::fclose(pkFile), 0);
    };
    WriteFile(kPath, b.Data(), b.Size());
    WriteFile(kCut, b.Data(), b.Size() - NiStream::FILE_CHUNK_BYTES / 2);
    {
        NiStream kFromMemory;
        ASSERT_TRUE(kFromMemory.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
        NiStream kFromFile;
        ASSERT_TRUE(kFromFile.LoadFile(kPath.c_str())) << NiStreamErrorText;
        NiBufferedFile kInput(kPath.c_str(), NiBufferedFile::READ);
        NiStream kFromInput;
        ASSERT_TRUE(kFromInput.LoadFromInput(kInput)) << NiStreamErrorText;
        ASSERT_EQ(kFromFile.GetTopLevelCount(), uiId - 1);
        ASSERT_EQ(kFromInput.GetTopLevelCount(), uiId - 1);
        for (uint32_t i = 0; i < kFromMemory.GetTopLevelCount(); ++i) {
            EXPECT_TRUE(kFromFile.TopLevelObject(i)->IsEqualTo(kFromMemory.TopLevelObject(i))) << i;
            EXPECT_TRUE(kFromInput.TopLevelObject(i)->IsEqualTo(kFromMemory.TopLevelObject(i))) << i;
        }

        // The writer: to memory twice into the same buffer, and to a file chunk by chunk.
        NiStream kWriter;
        for (uint32_t i = 0; i < kFromFile.GetTopLevelCount(); ++i) {
            kWriter.AddTopLevelObject(kFromFile.TopLevelObject(i));
        }
        std::vector<uint8_t> kBytes;
        ASSERT_TRUE(kWriter.SaveToMemory(kBytes));
        std::vector<uint8_t> kFirst = kBytes;
        ASSERT_TRUE(kWriter.SaveToMemory(kBytes));
        EXPECT_EQ(kBytes, kFirst);
        ASSERT_TRUE(kWriter.SaveFile(kSaved.c_str()));
        std::FILE* pkFile = std::fopen(kSaved.c_str(), "rb");
        ASSERT_NE(pkFile, nullptr);
        std::vector<uint8_t> kOnDisk(kBytes.size() + 1);
        EXPECT_EQ(std::fread(kOnDisk.data(), 1, kOnDisk.size(), pkFile), kBytes.size());
        std::fclose(pkFile);
        kOnDisk.resize(kBytes.size());
        EXPECT_EQ(kOnDisk, kBytes);

        NiStream kCutStream;
        EXPECT_FALSE(kCutStream.LoadFile(kCut.c_str()));
        // A record cut short, or a count beyond what is left of the file.
        EXPECT_TRUE(NiStreamErrorCode == NI_STREAM_TRUNCATED ||
                    NiStreamErrorCode == NI_STREAM_BAD_VALUE)
            << NiStreamErrorCode << " " << NiStreamErrorText;
    }
    for (const std::string& kName : {kPath, kCut, kSaved}) std::remove(kName.c_str());
    rmdir(acDir);
    ExpectNothingLeft();
}

// Link records hold a few ids in place and move longer lists elsewhere: values survive
// every move, fields never set read 0, in a load and outside one.
TEST(NiLinkRecordTest, LongListsKeepEveryId) {
    NiLinkRecord kRecord;
    for (uint32_t i = 0; i < 40; ++i) kRecord.AppendLinkId(100 + i);
    kRecord.SetLinkId(300, 7);
    EXPECT_EQ(kRecord.GetLinkCount(), 301u);
    for (uint32_t i = 0; i < 40; ++i) EXPECT_EQ(kRecord.GetLinkId(i), 100 + i) << i;
    EXPECT_EQ(kRecord.GetLinkId(41), 0u);
    EXPECT_EQ(kRecord.GetLinkId(300), 7u);
    EXPECT_EQ(kRecord.GetLinkId(301), 0u);

    NiRegisterCoreClasses();
    std::vector<uint8_t> kBytes;
    NiRef<NiNode> spRoot = new NiNode;
    for (int i = 0; i < 3; ++i) spRoot->AttachProperty(new NiMaterialProperty);
    for (int i = 0; i < 70; ++i) {
        NiNode* pkChild = new NiNode;
        pkChild->AssignName(("child " + std::to_string(i)).c_str());
        spRoot->InsertChild(pkChild);
    }
    {
        NiStream kWriter;
        kWriter.AddTopLevelObject(spRoot);
        ASSERT_TRUE(kWriter.SaveToMemory(kBytes));
    }
    NiStream kReader;
    ASSERT_TRUE(kReader.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
    NiNode* pkRead = NiCastTo<NiNode>(kReader.TopLevelObject(0));
    ASSERT_NE(pkRead, nullptr);
    ASSERT_EQ(pkRead->GetChildCount(), 70u);
    for (uint32_t i = 0; i < 70; ++i)
        EXPECT_STREQ(pkRead->GetChildAt(i)->GetNameText(), ("child " + std::to_string(i)).c_str());
    EXPECT_EQ(pkRead->GetPropertyList().CountItems(), 3u);
    EXPECT_TRUE(pkRead->IsEqualTo(spRoot));
}

}  // namespace
