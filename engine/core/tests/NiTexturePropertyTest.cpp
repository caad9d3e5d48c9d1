// Texture and multi-texture properties: image links, the ignored words of older texture
// records, the map table with its checked count, copies sharing images, equality that
// ignores which image, and the multi-texture debug lines.
#include <gtest/gtest.h>

#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiMultiTextureProperty.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/core/tests/SurfaceTestHelpers.h"

using namespace surface_test;

namespace {

class NiTexturePropertyTest : public ::testing::Test {
protected:
    void SetUp() override {
        NiRegisterCoreClasses();
        NiImage::SetFactory(nullptr);
    }
};

// A map entry as files of 3.04 and later hold it.
RecordBuilder& MapEntry(RecordBuilder& b, uint32_t uiImageId, uint32_t uiClamp, uint32_t uiFilter,
                        uint32_t uiTexCoord, bool bWithLK = true) {
    b.U32(1).Link(uiImageId).U32(uiClamp).U32(uiFilter).U32(uiTexCoord);
    if (bWithLK) {
        I16(b, 7);
        I16(b, -8);
        b.U8(9).U8(10);
    }
    return b;
}

}  // namespace

TEST_F(NiTexturePropertyTest, TextureRecordsLinkTheirImageAndOlderOnesCarryTwoIgnoredWords) {
    for (const char* pcVersion : {"3.03", "3.04", "3.1"}) {
        SCOPED_TRACE(pcVersion);
        bool bOld = std::string(pcVersion) < "3.04";
        RecordBuilder b;
        b.Header(VersionHeader(pcVersion)).TopLevel();
        PropertyPart(b, "NiTextureProperty", 1, 0).Link(2);
        if (bOld) b.U32(0xDEADBEEF).U32(0xFEEDFACE);
        EmptyImage(b, 2, !bOld);
        // A second texture naming no image.
        b.TopLevel();
        PropertyPart(b, "NiTextureProperty", 3, 0).Link(0);
        if (bOld) b.U32(0).U32(0);
        b.End();
        NiStream kStream;
        ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
        ASSERT_EQ(kStream.GetTopLevelCount(), 2u);
        NiTextureProperty* pkWith = TopAs<NiTextureProperty>(kStream, 0);
        NiTextureProperty* pkWithout = TopAs<NiTextureProperty>(kStream, 1);
        ASSERT_NE(pkWith, nullptr);
        ASSERT_NE(pkWithout, nullptr);
        ASSERT_NE(pkWith->GetImage(), nullptr);
        EXPECT_EQ(pkWith->GetImage()->GetRefCount(), 1);
        EXPECT_EQ(pkWithout->GetImage(), nullptr);
        EXPECT_FALSE(pkWith->IsEqualTo(pkWithout));

        // Written in the current form: the image's id and no ignored words; read back equal.
        std::vector<uint8_t> kWritten = Resave(kStream);
        NiStream kReload;
        ASSERT_TRUE(kReload.LoadFromMemory(kWritten.data(), kWritten.size())) << NiStreamErrorText;
        ASSERT_EQ(kReload.GetTopLevelCount(), 2u);
        EXPECT_TRUE(kReload.TopLevelObject(0)->IsEqualTo(pkWith));
        EXPECT_NE(TopAs<NiTextureProperty>(kReload, 0)->GetImage(), nullptr);
        EXPECT_TRUE(kReload.TopLevelObject(1)->IsEqualTo(pkWithout));
    }

    // An image link naming an object of another class fails the load.
    RecordBuilder kWrong;
    kWrong.Header().TopLevel();
    PropertyPart(kWrong, "NiTextureProperty", 1, 0).Link(1).End();
    NiStream kStream;
    EXPECT_FALSE(kStream.LoadFromMemory(kWrong.Data(), kWrong.Size()));
    EXPECT_EQ(NiStreamErrorCode, NI_STREAM_WRONG_LINK_CLASS);
}

TEST_F(NiTexturePropertyTest, TextureFromAFileWithoutFactoryHasNoImageAndCopiesShareImages) {
    NiTextureProperty kFromFile("missing.tga");
    EXPECT_EQ(kFromFile.GetImage(), nullptr);
    EXPECT_EQ(kFromFile.GetFlags(), 0);

    NiRef<NiImage> spImage = new NiImage;
    NiRef<NiTextureProperty> spTexture = new NiTextureProperty;
    spTexture->SetImage(spImage);
    NiRef<NiTextureProperty> spCopy = NiCastTo<NiTextureProperty>(spTexture->MakeCopy());
    ASSERT_NE(spCopy, nullptr);
    EXPECT_EQ(spCopy->GetImage(), spImage.Get());
    EXPECT_EQ(spImage->GetRefCount(), 3);
    // Any image equals any other image; none differs from one.
    NiRef<NiTextureProperty> spOther = new NiTextureProperty;
    spOther->SetImage(new NiImage);
    EXPECT_TRUE(spOther->IsEqualTo(spTexture));
    spCopy = nullptr;
    spTexture = nullptr;
    EXPECT_EQ(spImage->GetRefCount(), 1);
}

TEST_F(NiTexturePropertyTest, NewMultiTextureHasFiveEmptyEntriesAndWritesThem) {
    NiRef<NiMultiTextureProperty> spMulti = new NiMultiTextureProperty;
    EXPECT_EQ(spMulti->GetMapCount(), 5u);
    EXPECT_EQ(spMulti->GetPropertyType(), NiProperty::MULTI_TEXTURE);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(spMulti->GetMap(i), nullptr);

    NiStream kOut;
    kOut.AddTopLevelObject(spMulti);
    std::vector<uint8_t> kWritten;
    ASSERT_TRUE(kOut.SaveToMemory(kWritten));
    RecordBuilder kExpected;
    kExpected.Header().TopLevel();
    PropertyPart(kExpected, "NiMultiTextureProperty", 1, 0).U32(5);
    for (int i = 0; i < 5; ++i) kExpected.U32(0);
    kExpected.End();
    EXPECT_EQ(Body(kWritten), Body(kExpected.Bytes()));
}

TEST_F(NiTexturePropertyTest, MultiTextureRecordsKeepAtLeastFiveEntriesAndLinkEachMapsImage) {
    struct Case {
        uint32_t uiCount;
        uint32_t uiSize;
        bool bLastPresent;
    };
    // The last case: 7 entries whose entries 5 and 6 are absent still make 7.
    for (const Case& c : {Case{4, 5, true}, Case{7, 7, true}, Case{7, 7, false}}) {
        SCOPED_TRACE(testing::Message() << c.uiCount << (c.bLastPresent ? " last present" : ""));
        RecordBuilder b;
        b.Header().TopLevel();
        PropertyPart(b, "NiMultiTextureProperty", 1, 0).U32(c.uiCount);
        // Map 0 absent, map 1 with an image, the others absent but maybe the last (no image).
        for (uint32_t i = 0; i < c.uiCount; ++i) {
            if (i == 1) MapEntry(b, 2, 1, 4, 2);
            else if (i == c.uiCount - 1 && c.bLastPresent) MapEntry(b, 0, 0, 5, 1);
            else b.U32(0);
        }
        EmptyImage(b, 2).End();
        NiStream kStream;
        ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
        NiMultiTextureProperty* pkMulti = TopAs<NiMultiTextureProperty>(kStream, 0);
        ASSERT_NE(pkMulti, nullptr);
        EXPECT_EQ(pkMulti->GetMapCount(), c.uiSize);
        EXPECT_EQ(pkMulti->GetMap(0), nullptr);
        const NiMultiTextureMap* pkDetail = pkMulti->GetMap(1);
        ASSERT_NE(pkDetail, nullptr);
        EXPECT_NE(pkDetail->m_spImage, nullptr);
        EXPECT_EQ(pkDetail->m_eClamp, 1u);
        EXPECT_EQ(pkDetail->m_eFilter, 4u);
        EXPECT_EQ(pkDetail->m_uiTexCoord, 2u);
        EXPECT_EQ(pkDetail->m_sL, 7);
        EXPECT_EQ(pkDetail->m_sK, -8);
        EXPECT_EQ(pkDetail->extra0, 9);
        EXPECT_EQ(pkDetail->extra1, 10);
        const NiMultiTextureMap* pkLast = pkMulti->GetMap(c.uiCount - 1);
        ASSERT_EQ(pkLast != nullptr, c.bLastPresent);
        if (pkLast) EXPECT_EQ(pkLast->m_spImage, nullptr);

        // Written back with n = the entry count, absent entries as 0, and read back equal.
        std::vector<uint8_t> kWritten = Resave(kStream);
        NiStream kReload;
        ASSERT_TRUE(kReload.LoadFromMemory(kWritten.data(), kWritten.size())) << NiStreamErrorText;
        NiMultiTextureProperty* pkReread = TopAs<NiMultiTextureProperty>(kReload, 0);
        ASSERT_NE(pkReread, nullptr);
        EXPECT_TRUE(pkReread->IsEqualTo(pkMulti));
        EXPECT_EQ(pkReread->GetMapCount(), c.uiSize);

        // A copy has as many entries as its source, absent ones included.
        NiRef<NiObject> spCopy = pkMulti->MakeCopy();
        auto* pkCopy = NiCastTo<NiMultiTextureProperty>(spCopy.Get());
        ASSERT_NE(pkCopy, nullptr);
        EXPECT_EQ(pkCopy->GetMapCount(), c.uiSize);
        EXPECT_TRUE(pkCopy->IsEqualTo(pkMulti));
    }
}

TEST_F(NiTexturePropertyTest, EmptyingAnEntryBeyondTheLastCountsIt) {
    NiRef<NiMultiTextureProperty> spMulti = new NiMultiTextureProperty;
    spMulti->SetMap(6, nullptr);
    EXPECT_EQ(spMulti->GetMapCount(), 7u);
    spMulti->SetMap(2, nullptr);
    EXPECT_EQ(spMulti->GetMapCount(), 7u);
}

TEST_F(NiTexturePropertyTest, OlderMapEntriesLackTheirLastFourFields) {
    RecordBuilder b;
    b.Header(VersionHeader("3.03")).TopLevel();
    PropertyPart(b, "NiMultiTextureProperty", 1, 0).U32(2).U32(0);
    MapEntry(b, 0, 2, 3, 1, false).End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    NiMultiTextureProperty* pkMulti = TopAs<NiMultiTextureProperty>(kStream, 0);
    ASSERT_NE(pkMulti, nullptr);
    const NiMultiTextureMap* pkMap = pkMulti->GetMap(1);
    ASSERT_NE(pkMap, nullptr);
    EXPECT_EQ(pkMap->m_eClamp, 2u);
    EXPECT_EQ(pkMap->m_eFilter, 3u);
    EXPECT_EQ(pkMap->m_uiTexCoord, 1u);
    EXPECT_EQ(pkMap->m_sL, 0);
    EXPECT_EQ(pkMap->m_sK, -75);
    EXPECT_EQ(pkMap->extra0, 0);
}

TEST_F(NiTexturePropertyTest, MapCountsBeyondTheDataFailTheLoadWithoutAllocating) {
    for (uint32_t uiCount : {0x40000000u, 0xFFFFFFFFu, 3u}) {
        SCOPED_TRACE(uiCount);
        RecordBuilder b;
        b.Header().TopLevel();
        PropertyPart(b, "NiMultiTextureProperty", 1, 0).U32(uiCount).U32(0).U32(0);
        NiStream kStream;
        EXPECT_FALSE(kStream.LoadFromMemory(b.Data(), b.Size()));
        EXPECT_TRUE(NiStreamErrorCode == NI_STREAM_BAD_VALUE || NiStreamErrorCode == NI_STREAM_TRUNCATED)
            << NiStreamErrorCode;
    }
}

TEST_F(NiTexturePropertyTest, MultiTextureCopiesShareImagesAndEqualityIgnoresWhichImage) {
    NiRef<NiImage> spImage = new NiImage;
    NiRef<NiMultiTextureProperty> spMulti = new NiMultiTextureProperty;
    auto* pkGlow = new NiMultiTextureMap;
    pkGlow->m_spImage = spImage;
    pkGlow->m_eFilter = NiTextureModeProperty::FILTER_BILERP;
    spMulti->SetMap(NiMultiTextureProperty::GLOW_INDEX, pkGlow);
    spMulti->SetMap(6, new NiMultiTextureMap);
    EXPECT_EQ(spMulti->GetMapCount(), 7u);

    NiRef<NiMultiTextureProperty> spCopy = NiCastTo<NiMultiTextureProperty>(spMulti->MakeCopy());
    ASSERT_NE(spCopy, nullptr);
    EXPECT_EQ(spCopy->GetMapCount(), 7u);
    ASSERT_NE(spCopy->GetMap(3), nullptr);
    EXPECT_NE(spCopy->GetMap(3), pkGlow);
    EXPECT_EQ(spCopy->GetMap(3)->m_spImage, spImage.Get());
    EXPECT_EQ(spImage->GetRefCount(), 3);
    EXPECT_TRUE(spCopy->IsEqualTo(spMulti));

    spCopy->GetMap(3)->m_spImage = new NiImage;
    EXPECT_TRUE(spCopy->IsEqualTo(spMulti));
    spCopy->GetMap(3)->m_spImage = nullptr;
    EXPECT_FALSE(spCopy->IsEqualTo(spMulti));
    spCopy->GetMap(3)->m_spImage = spImage;
    spCopy->GetMap(6)->extra1 = 1;
    EXPECT_FALSE(spCopy->IsEqualTo(spMulti));
    spCopy->GetMap(6)->extra1 = 0;
    spCopy->SetMap(4, new NiMultiTextureMap);
    EXPECT_FALSE(spCopy->IsEqualTo(spMulti));

    spCopy = nullptr;
    spMulti = nullptr;
    EXPECT_EQ(spImage->GetRefCount(), 1);
}

TEST_F(NiTexturePropertyTest, MultiTextureDebugLinesCaptionEachMapByRole) {
    NiRef<NiMultiTextureProperty> spMulti = new NiMultiTextureProperty;
    spMulti->SetMap(NiMultiTextureProperty::GLOW_INDEX, new NiMultiTextureMap);
    std::vector<std::string> kLines = LinesAfter(*spMulti, "--- NiMultiTextureProperty ---");
    ASSERT_EQ(kLines.size(), 7u);
    EXPECT_EQ(kLines[0], "MultiTexture Glow Map 3");
    EXPECT_EQ(kLines[1].rfind("m_spImage  = ", 0), 0u) << kLines[1];
    EXPECT_EQ(kLines[2], "m_eClamp  = WRAP_S_WRAP_T");
    EXPECT_EQ(kLines[3], "m_eFilter  = FILTER_NEAREST");
    EXPECT_EQ(kLines[4], "m_uiTexCoord  = 0");
    EXPECT_EQ(kLines[5], "m_sL = 0");
    EXPECT_EQ(kLines[6], "m_sK = -75");

    spMulti->SetMap(NiMultiTextureProperty::GLOW_INDEX, nullptr);
    spMulti->SetMap(0, new NiMultiTextureMap);
    spMulti->SetMap(5, new NiMultiTextureMap);
    kLines = LinesAfter(*spMulti, "--- NiMultiTextureProperty ---");
    ASSERT_EQ(kLines.size(), 14u);
    EXPECT_EQ(kLines[0], "MultiTexture Dark Map 0");
    EXPECT_EQ(kLines[7], "MultiTexture Decal Map 5");
}
