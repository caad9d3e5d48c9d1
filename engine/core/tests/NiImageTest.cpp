// Tests of images: mip level counts, creation through the factory with its error codes
// and options, the renderer list, and image records (shared file images, raw data links,
// old versions, files read without a factory).
#include "engine/core/NiImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/NiCoreRegistration.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"
#include "engine/core/tests/RecordBuilder.h"

namespace {

// The renderer's image class as the factory makes it, counted while alive.
class TestImage : public NiImage {
public:
    TestImage() { ++s_iLive; }
    ~TestImage() override { --s_iLive; }
    bool MarkChanged() override { return true; }
    static inline int s_iLive = 0;
};

NiImage* MakeTestImage() { return new TestImage; }
NiImage* MakeNothing() { return nullptr; }

// Renderers are opaque to the image system: any distinct addresses serve.
int g_aiRenderers[3];
NiRender* FakeRenderer(int i) { return reinterpret_cast<NiRender*>(&g_aiRenderers[i]); }

std::vector<NiRender*> g_kOffers;
NiRender* g_pkRefuser = nullptr;
NiRender* g_pkRemoveWhenOffered = nullptr;
bool RecordOffer(NiRender* pkRenderer, NiImage*) {
    g_kOffers.push_back(pkRenderer);
    if (pkRenderer == g_pkRemoveWhenOffered) NiImage::RemoveRenderer(pkRenderer);
    return pkRenderer != g_pkRefuser;
}

class NiImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        NiRegisterCoreClasses();
        Reset();
    }
    void TearDown() override {
        Reset();
        EXPECT_EQ(TestImage::s_iLive, 0);
    }
    static void Reset() {
        NiImage::SetFactory(nullptr);
        NiImage::SetPrepareHook(nullptr);
        NiImage::RemoveAllRenderers();
        NiImage::SetMipmapDefault(false);
        NiImage::SetSecondOptionDefault(false);
        NiImage::SetErrorCode(NI_IMAGE_OK);
        g_kOffers.clear();
        g_pkRefuser = g_pkRemoveWhenOffered = nullptr;
    }
};

std::string DebugText(const NiObject& kObject) {
    NiDebugLines kLines;
    kObject.AppendDebugStrings(kLines);
    std::string kAll;
    for (uint32_t i = 0; i < kLines.GetSize(); ++i)
        if (kLines.GetAt(i)) kAll += std::string(kLines.GetAt(i)) + "\n";
    NiFreeDebugLines(kLines);
    return kAll;
}

}  // namespace

TEST(NiImageMipLevels, AreTheSmallerLogOfTwoPowersOfTwo) {
    struct Case {
        uint32_t w, h, uiLevels;
    } aCases[] = {{256, 64, 6}, {256, 1, 0}, {100, 64, 0}, {0, 64, 0},
                  {96, 64, 0},  {128, 128, 7}, {1, 1, 0}, {0x80000000u, 0x80000000u, 31}};
    for (const Case& c : aCases) EXPECT_EQ(NiImage::MipLevelsFor(c.w, c.h), c.uiLevels) << c.w << "x" << c.h;
}

TEST_F(NiImageTest, ConstructionDefaultsAndSerialNumbers) {
    NiRef<NiImage> spA = new NiImage, spB = new NiImage;
    EXPECT_EQ(spA->GetFileName(), nullptr);
    EXPECT_EQ(spA->GetRawData(), nullptr);
    EXPECT_EQ(spA->GetFlags(), 0u);
    EXPECT_EQ(spA->GetPrefTexFormat(), NiImage::TEX_DEFAULT);
    EXPECT_EQ(spA->GetImageScale(), 128.5f);
    EXPECT_EQ(spA->GetContentsRevision(), 0u);
    EXPECT_GE(spA->GetSerialNumber(), 1u);
    EXPECT_EQ(spB->GetSerialNumber(), spA->GetSerialNumber() + 1);
    EXPECT_FALSE(spA->MarkChanged());
    EXPECT_EQ(spA->CreateCopy(), nullptr);
}

TEST_F(NiImageTest, CreationFailuresSetTheErrorCode) {
    EXPECT_EQ(NiImage::CreateFromFile(nullptr, 2, NiImage::TEX_DEFAULT, 2), nullptr);
    EXPECT_EQ(NiImage::GetErrorCode(), NI_IMAGE_NO_FILE_NAME);
    EXPECT_EQ(NiImage::CreateFromRawData(nullptr, 2, NiImage::TEX_DEFAULT, 2), nullptr);
    EXPECT_EQ(NiImage::GetErrorCode(), NI_IMAGE_NO_RAW_DATA);

    // Without a factory: null, the code unchanged, and the call's reference to the raw
    // data dropped (raw data nobody else holds is freed: the sanitizer sees a leak if not).
    NiImage::SetErrorCode(NI_IMAGE_OK);
    EXPECT_EQ(NiImage::CreateFromFile("a.tga", 2, NiImage::TEX_DEFAULT, 2), nullptr);
    EXPECT_EQ(NiImage::CreateFromRawData(new NiRawImageData, 2, NiImage::TEX_DEFAULT, 2), nullptr);
    EXPECT_EQ(NiImage::GetErrorCode(), NI_IMAGE_OK);
    NiRef<NiRawImageData> spHeld = new NiRawImageData;
    EXPECT_EQ(NiImage::CreateFromRawData(spHeld, 2, NiImage::TEX_DEFAULT, 2), nullptr);
    EXPECT_EQ(spHeld->GetRefCount(), 1);

    NiImage::SetFactory(&MakeNothing);
    EXPECT_EQ(NiImage::CreateFromFile("a.tga", 2, NiImage::TEX_DEFAULT, 2), nullptr);
    EXPECT_EQ(NiImage::GetErrorCode(), NI_IMAGE_NO_FACTORY_IMAGE);
}

TEST_F(NiImageTest, CreationSetsNameFormatAndOptionFlags) {
    NiImage::SetFactory(&MakeTestImage);
    struct Case {
        uint32_t uiMipmap, uiSecond;
        bool bMipDefault, bSecondDefault;
        uint32_t uiFlags;
    } aCases[] = {
        {0, 0, true, true, 0},
        {1, 1, false, false, NiImage::FLAG_MIPMAP | NiImage::FLAG_SECOND_OPTION},
        {2, 2, false, false, 0},
        {2, 2, true, false, NiImage::FLAG_MIPMAP},
        {2, 2, false, true, NiImage::FLAG_SECOND_OPTION},
        {3, 9, true, true, 0},
    };
    for (const Case& c : aCases) {
        NiImage::SetMipmapDefault(c.bMipDefault);
        NiImage::SetSecondOptionDefault(c.bSecondDefault);
        NiRef<NiImage> spImage = NiImage::CreateFromFile("tex\\a.tga", c.uiMipmap, NiImage::TEX_RGBA4444, c.uiSecond);
        ASSERT_NE(spImage, nullptr);
        EXPECT_EQ(spImage->GetRefCount(), 1) << "created without a reference of its own";
        EXPECT_NE(dynamic_cast<TestImage*>(spImage.Get()), nullptr);
        EXPECT_STREQ(spImage->GetFileName(), "tex\\a.tga");
        EXPECT_EQ(spImage->GetPrefTexFormat(), NiImage::TEX_RGBA4444);
        EXPECT_EQ(spImage->GetFlags(), c.uiFlags) << c.uiMipmap << "/" << c.uiSecond;
    }

    NiRef<NiRawImageData> spRaw = new NiRawImageData(NiRawImageData::FORMAT_RGB, 2, 2);
    NiRef<NiImage> spImage = NiImage::CreateFromRawData(spRaw, 1, NiImage::TEX_RGB565, 0);
    ASSERT_NE(spImage, nullptr);
    EXPECT_EQ(spImage->GetRawData(), spRaw.Get());
    EXPECT_EQ(spRaw->GetRefCount(), 2);
    EXPECT_EQ(spImage->GetFileName(), nullptr);
    EXPECT_EQ(spImage->GetFlags(), uint32_t(NiImage::FLAG_MIPMAP));
}

TEST_F(NiImageTest, NewImagesAreOfferedToTheRenderersInOrderUntilOneRefuses) {
    NiImage::SetFactory(&MakeTestImage);
    NiImage::SetPrepareHook(&RecordOffer);
    for (int i = 0; i < 3; ++i) NiImage::AddRenderer(FakeRenderer(i));
    NiImage::AddRenderer(FakeRenderer(1));  // listed once
    EXPECT_EQ(NiImage::GetRendererCount(), 3u);

    NiRef<NiImage> spImage = NiImage::CreateFromFile("a.tga", 0, NiImage::TEX_DEFAULT, 0);
    EXPECT_NE(spImage, nullptr);
    EXPECT_EQ(g_kOffers, (std::vector<NiRender*>{FakeRenderer(0), FakeRenderer(1), FakeRenderer(2)}));

    // A refusal ends the offers and destroys the new image.
    g_kOffers.clear();
    g_pkRefuser = FakeRenderer(1);
    NiRef<NiRawImageData> spRaw = new NiRawImageData;
    EXPECT_EQ(NiImage::CreateFromRawData(spRaw, 0, NiImage::TEX_DEFAULT, 0), nullptr);
    EXPECT_EQ(g_kOffers, (std::vector<NiRender*>{FakeRenderer(0), FakeRenderer(1)}));
    EXPECT_EQ(TestImage::s_iLive, 1);
    EXPECT_EQ(spRaw->GetRefCount(), 1);

    // A renderer that leaves the list while it is offered an image skips nobody.
    g_kOffers.clear();
    g_pkRefuser = nullptr;
    g_pkRemoveWhenOffered = FakeRenderer(0);
    NiRef<NiImage> spSecond = NiImage::CreateFromFile("b.tga", 0, NiImage::TEX_DEFAULT, 0);
    EXPECT_EQ(g_kOffers, (std::vector<NiRender*>{FakeRenderer(0), FakeRenderer(1), FakeRenderer(2)}));
    EXPECT_EQ(NiImage::GetRendererCount(), 2u);

    NiImage::RemoveRenderer(FakeRenderer(0));  // absent: nothing
    NiImage::RemoveRenderer(FakeRenderer(2));
    EXPECT_EQ(NiImage::GetRendererCount(), 1u);
    NiImage::RemoveAllRenderers();
    EXPECT_EQ(NiImage::GetRendererCount(), 0u);
}

TEST_F(NiImageTest, RecordsNamingOneFileBecomeOneImage) {
    NiImage::SetFactory(&MakeTestImage);
    RecordBuilder b;
    b.Header().TopLevel().Record("NiImage", 5).U8(1).Str("no\\such\\file.tga").U32(NiImage::TEX_RGB888).F32(2.0f);
    b.TopLevel().Record("NiImage", 6).U8(1).Str("no\\such\\file.tga").U32(NiImage::TEX_PAL8).F32(3.0f);
    b.TopLevel().Record("NiImage", 7).U8(1).Str("other.tga").U32(NiImage::TEX_PAL8).F32(3.0f).End();
    {
        NiStream kStream;
        ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
        ASSERT_EQ(kStream.GetTopLevelCount(), 2u);
        NiImage* pkFirst = NiCastTo<NiImage>(kStream.TopLevelObject(0));
        ASSERT_NE(pkFirst, nullptr);
        EXPECT_STREQ(pkFirst->GetFileName(), "no\\such\\file.tga");
        EXPECT_EQ(pkFirst->GetPrefTexFormat(), NiImage::TEX_RGB888);
        EXPECT_EQ(pkFirst->GetImageScale(), 2.0f);
        EXPECT_EQ(TestImage::s_iLive, 2) << "the second record's image is freed after the load";
    }
    EXPECT_EQ(TestImage::s_iLive, 0);
}

TEST_F(NiImageTest, ImageRecordsRoundTripWithTheirRawData) {
    NiImage::SetFactory(&MakeTestImage);
    NiImage::SetMipmapDefault(true);
    NiRef<NiRawImageData> spRaw = new NiRawImageData(NiRawImageData::FORMAT_RGBA, 1, 1);
    NiRef<NiImage> spInternal = NiImage::CreateFromRawData(spRaw, 0, NiImage::TEX_RGBA8888, 0);
    NiRef<NiImage> spExternal = NiImage::CreateFromFile("x.bmp", 0, NiImage::TEX_RGB565, 0);
    NiRef<NiImage> spEmpty = new NiImage;
    spInternal->SetImageScale(4.0f);

    NiStream kOut;
    kOut.AddTopLevelObject(spInternal);
    kOut.AddTopLevelObject(spExternal);
    kOut.AddTopLevelObject(spEmpty);
    std::vector<uint8_t> kBytes;
    ASSERT_TRUE(kOut.SaveToMemory(kBytes));

    NiStream kIn;
    ASSERT_TRUE(kIn.LoadFromMemory(kBytes.data(), kBytes.size())) << NiStreamErrorText;
    ASSERT_EQ(kIn.GetTopLevelCount(), 3u);
    NiImage* pkInternal = NiCastTo<NiImage>(kIn.TopLevelObject(0));
    ASSERT_NE(pkInternal, nullptr);
    EXPECT_TRUE(spInternal->IsEqualTo(pkInternal));
    ASSERT_NE(pkInternal->GetRawData(), nullptr);
    EXPECT_NE(pkInternal->GetRawData(), spRaw.Get());
    EXPECT_EQ(pkInternal->GetFlags() & NiImage::FLAG_MIPMAP, uint32_t(NiImage::FLAG_MIPMAP));
    EXPECT_TRUE(spExternal->IsEqualTo(kIn.TopLevelObject(1)));
    EXPECT_TRUE(spEmpty->IsEqualTo(kIn.TopLevelObject(2)));
}

TEST_F(NiImageTest, EqualityComparesPixelsOrNamesFormatAndScaleOnly) {
    NiRef<NiRawImageData> spRawA = new NiRawImageData(NiRawImageData::FORMAT_RGB, 1, 1);
    NiRef<NiRawImageData> spRawB = new NiRawImageData(NiRawImageData::FORMAT_RGB, 1, 1);
    spRawB->GetPixels()[0] = 1;
    auto kMake = [](const char* pcName, NiRawImageData* pkRaw, float fScale) {
        NiImage* pkImage = new NiImage;
        pkImage->SetFileName(pcName);
        pkImage->SetRawData(pkRaw);
        pkImage->SetImageScale(fScale);
        return NiRef<NiImage>(pkImage);
    };
    NiRef<NiImage> spBase = kMake("a.tga", nullptr, 1.0f);
    NiRef<NiImage> spSizes = kMake("a.tga", nullptr, 1.0f);
    spSizes->SetSize(64, 64);
    spSizes->SetFlags(7);
    spSizes->BumpContentsRevision();
    EXPECT_TRUE(spBase->IsEqualTo(spSizes));
    EXPECT_FALSE(spBase->IsEqualTo(kMake("b.tga", nullptr, 1.0f)));
    EXPECT_FALSE(spBase->IsEqualTo(kMake(nullptr, nullptr, 1.0f)));
    EXPECT_FALSE(spBase->IsEqualTo(kMake("a.tga", nullptr, 1.5f)));
    EXPECT_FALSE(spBase->IsEqualTo(kMake("a.tga", spRawA, 1.0f)));
    // With raw data on both sides the names are not compared, the pixels are.
    EXPECT_TRUE(kMake("a.tga", spRawA, 1.0f)->IsEqualTo(kMake("b.tga", spRawA, 1.0f)));
    EXPECT_FALSE(kMake(nullptr, spRawA, 1.0f)->IsEqualTo(kMake(nullptr, spRawB, 1.0f)));
    NiRef<NiImage> spFormat = kMake("a.tga", nullptr, 1.0f);
    spFormat->SetPrefTexFormat(NiImage::TEX_PAL8);
    EXPECT_FALSE(spBase->IsEqualTo(spFormat));

    std::string kText = DebugText(*spFormat);
    EXPECT_NE(kText.find("m_pURL = a.tga\n"), std::string::npos) << kText;
    EXPECT_NE(kText.find("m_ePrefTexFormat = TEX_PAL8\n"), std::string::npos) << kText;
    EXPECT_NE(kText.find("m_fImageScale = 1.000000e+00\n"), std::string::npos) << kText;
}

TEST_F(NiImageTest, WithoutAFactoryTheRecordIsStillReadAndTheFileStaysInStep) {
    RecordBuilder b;
    b.Header().TopLevel().Record("NiImage", 1).U8(0).Link(2).U32(NiImage::TEX_RGB888).F32(1.0f);
    b.TopLevel().Record("NiRawImageData", 2).U32(1).U32(1).U32(1).Raw("\x0a\x0b\x0c", 3).End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    ASSERT_EQ(kStream.GetTopLevelCount(), 2u);
    NiImage* pkImage = NiCastTo<NiImage>(kStream.TopLevelObject(0));
    ASSERT_NE(pkImage, nullptr);
    EXPECT_EQ(pkImage->GetRawData(), kStream.TopLevelObject(1));
    EXPECT_EQ(pkImage->GetPrefTexFormat(), NiImage::TEX_RGB888);
}

TEST_F(NiImageTest, OldRecordsHaveNoImageScaleAndBadLinksFail) {
    RecordBuilder b;
    b.Header("Nimbusware File Format, Version 3.0").TopLevel();
    b.Record("NiImage", 1).U8(1).Str("a.tga").U32(NiImage::TEX_RGB555).End();
    NiStream kStream;
    ASSERT_TRUE(kStream.LoadFromMemory(b.Data(), b.Size())) << NiStreamErrorText;
    NiImage* pkImage = NiCastTo<NiImage>(kStream.TopLevelObject(0));
    ASSERT_NE(pkImage, nullptr);
    EXPECT_EQ(pkImage->GetImageScale(), 128.5f);
    EXPECT_EQ(pkImage->GetPrefTexFormat(), NiImage::TEX_RGB555);

    // A raw data link naming an image object, and a record cut short.
    RecordBuilder kWrongClass;
    kWrongClass.Header().TopLevel().Record("NiImage", 1).U8(0).Link(1).U32(7).F32(1.0f).End();
    NiStream kWrong;
    EXPECT_FALSE(kWrong.LoadFromMemory(kWrongClass.Data(), kWrongClass.Size()));
    EXPECT_EQ(NiStreamErrorCode, NI_STREAM_WRONG_LINK_CLASS);
    RecordBuilder kShort;
    kShort.Header().TopLevel().Record("NiImage", 1).U8(1).U32(5000).Raw("abc", 3);
    NiStream kCut;
    EXPECT_FALSE(kCut.LoadFromMemory(kShort.Data(), kShort.Size()));
}
