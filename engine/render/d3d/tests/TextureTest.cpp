// Surface images and the texture manager: format choice, texture keys, reduction,
// eviction and its counters, reloads after changed contents.
#include <gtest/gtest.h>

#include "engine/render/d3d/NiD3DTextureManager.h"
#include "engine/render/d3d/NiDDImage.h"
#include "engine/render/d3d/tests/D3DTestSupport.h"

using namespace d3dtest;

namespace {

TEST(TextureFormatChoice, PixelsAndPreferencesPickTheFormat) {
    NiD3DTextureFormat akFormats[7];
    struct Case {
        NiRawImageData::Format ePixels;
        bool bMipmapped;
        uint32_t uiPreferred;
        std::vector<uint32_t> kOffered;  // format indices the device has
        bool bTrueColour;
        uint32_t uiExpected;
    };
    const std::vector<uint32_t> kAll{0, 1, 2, 3, 4, 5, 6}, kNoPal{0, 1, 2, 3, 4, 5};
    const Case akCases[] = {
        {NiRawImageData::FORMAT_RGB, false, 7, kNoPal, true, NiImage::TEX_RGB888},
        {NiRawImageData::FORMAT_RGB, false, 7, kNoPal, false, NiImage::TEX_RGB565},
        {NiRawImageData::FORMAT_RGBA, false, 7, kNoPal, true, NiImage::TEX_RGBA8888},
        {NiRawImageData::FORMAT_RGBA, false, 7, kNoPal, false, NiImage::TEX_RGBA4444},
        {NiRawImageData::FORMAT_RGBA, false, 7, {0, 1, 2, 3, 4}, true, NiImage::TEX_RGBA5551},
        {NiRawImageData::FORMAT_RGBA, false, 7, {0, 1, 2, 3, 4}, false, NiImage::TEX_RGBA4444},
        {NiRawImageData::FORMAT_RGBA, false, 7, {1}, true, NiImage::TEX_RGB565},
        {NiRawImageData::FORMAT_PALETTIZED, false, 7, kAll, true, NiImage::TEX_PAL8},
        {NiRawImageData::FORMAT_PALETTIZED, true, 7, kAll, true, NiImage::TEX_RGB888},
        {NiRawImageData::FORMAT_PALETTIZED, false, 7, kNoPal, false, NiImage::TEX_RGB565},
        {NiRawImageData::FORMAT_RGB, false, NiImage::TEX_RGBA4444, kNoPal, true, NiImage::TEX_RGBA4444},
        {NiRawImageData::FORMAT_RGB, false, NiImage::TEX_PAL8, kAll, true, NiImage::TEX_RGB888},
        {NiRawImageData::FORMAT_RGB, false, NiImage::TEX_RGB555, {1, 2}, true, NiImage::TEX_RGB888},
        {NiRawImageData::FORMAT_RGB, false, 7, {}, true, 7},
    };
    for (const Case& c : akCases) {
        NiD3DTextureFormat* apkTable[7] = {};
        for (uint32_t i : c.kOffered) apkTable[i] = &akFormats[i];
        NiRef<NiRawImageData> spPixels = new NiRawImageData(c.ePixels, 4, 4);
        EXPECT_EQ(NiDDImage::ChooseFormat(spPixels, c.bMipmapped, c.uiPreferred, apkTable, c.bTrueColour),
                  c.uiExpected)
            << "pixels " << c.ePixels << " mip " << c.bMipmapped << " preferred " << c.uiPreferred;
    }
}

TEST(TextureKey, FieldsFollowSizeFormatAndMipmaps) {
    struct Case {
        uint32_t w, h;
        bool bMip;
        uint32_t uiFormat, uiClass, uiKey;
    };
    const Case akCases[] = {
        // log2 h | log2 w << 4 | mip << 8 | (format + 1) << 9 | aspect << 12 | memory class << 15
        {256, 256, true, 5, 2, 8 | 8 << 4 | 1 << 8 | 6 << 9 | 4 << 12 | 10 << 15},
        {16, 16, false, 1, 1, 4 | 4 << 4 | 2 << 9 | 4 << 12 | 1 << 15},
        {1, 1, false, 6, 0, 7 << 9 | 4 << 12},                        // class clamped to 0
        {256, 16, false, 2, 2, 4 | 8 << 4 | 3 << 9 | 7 << 12 | 6 << 15},  // wide: aspect 7
        {16, 256, false, 2, 2, 8 | 4 << 4 | 3 << 9 | 0 << 12 | 6 << 15},  // tall: aspect 0
        {32, 16, false, 0, 1, 4 | 5 << 4 | 1 << 9 | 5 << 12 | 2 << 15},
        {32768, 32768, false, 5, 2, 15 | 15 << 4 | 6 << 9 | 4 << 12 | 15 << 15},  // class clamped to 15
    };
    for (const Case& c : akCases)
        EXPECT_EQ(NiD3DTextureManager::MakeKey(c.w, c.h, c.bMip, c.uiFormat, c.uiClass), c.uiKey)
            << c.w << "x" << c.h;
}

struct TextureTest : ::testing::Test {
    RendererFixture m_kFix{d3d7::Backend::Recording, 3};
    NiD3DTextureManager* m_pkManager = nullptr;
    NiRef<NiImage> m_spSlot;
    void SetUp() override {
        ASSERT_TRUE(m_kFix.m_spRender);
        m_pkManager = m_kFix->GetTextureManager();
    }
    void TearDown() override { d3d7::SetTextureMemoryLimit(0); }
    IDirectDrawSurface7* Use(NiImage* pkImage, bool* pbChanged = nullptr) {
        IDirectDrawSurface7* pkSurface = nullptr;
        bool bChanged = false, bMip = false;
        m_pkManager->GetTexture(-1, pkImage, m_spSlot, pkSurface, bChanged, bMip);
        if (pbChanged) *pbChanged = bChanged;
        return pkSurface;
    }
    std::vector<uint32_t> Counters() {
        uint32_t a[4];
        m_pkManager->GetCounters(a);
        return {a[0], a[1], a[2], a[3]};
    }
};

TEST_F(TextureTest, SurfaceImagesAreMadeOncePerFormatAndRefilledAfterAChange) {
    NiRef<NiImage> spImage = SolidImage(8, 8, 255, 0, 0);
    auto* pkImage = NiCastTo<NiDDImage>(spImage.Get());
    ASSERT_TRUE(pkImage);
    IDirectDraw7* pkDD = m_kFix->GetFramebuffer()->GetDevice()->GetDirectDraw();
    NiD3DTextureFormat kFormat = *m_pkManager->GetFormat(NiImage::TEX_RGB565);
    IDirectDrawSurface7* pkFirst = pkImage->GetSurfaceFor(pkDD, kFormat);
    ASSERT_TRUE(pkFirst);
    d3d7::ClearRecordedCalls();
    EXPECT_EQ(pkImage->GetSurfaceFor(pkDD, kFormat), pkFirst);
    EXPECT_TRUE(Calls("Lock").empty());
    pkImage->MarkChanged();
    EXPECT_EQ(pkImage->GetSurfaceFor(pkDD, kFormat), pkFirst);
    EXPECT_EQ(Calls("Lock").size(), 1u);  // refilled once
    EXPECT_EQ(pkImage->GetSurfaceFor(pkDD, kFormat), pkFirst);
    EXPECT_EQ(Calls("Lock").size(), 1u);
}

TEST_F(TextureTest, ImagesWithoutReadablePixelsFailWithTheirErrorCode) {
    IDirectDraw7* pkDD = m_kFix->GetFramebuffer()->GetDevice()->GetDirectDraw();
    NiD3DTextureFormat* apkTable[NiDDImage::FORMAT_COUNT] = {};
    for (uint32_t i = 0; i < NiDDImage::FORMAT_COUNT; ++i)
        apkTable[i] = const_cast<NiD3DTextureFormat*>(m_pkManager->GetFormat(i));
    NiD3DTextureFormat kFormat = *m_pkManager->GetFormat(NiImage::TEX_RGB565);
    struct Case {
        const char* pcFileName;  // none: neither a file name nor raw data
        bool bTable;
        uint32_t uiError;
    };
    // A request for one format checks for a source first (8); the table path goes straight
    // to reading the pixels, where finding none is an unreadable image (7).
    const Case akCases[] = {
        {nullptr, false, NI_IMAGE_NO_SOURCE},
        {nullptr, true, NI_IMAGE_UNREADABLE_FILE},
        {"no-such-image.tga", false, NI_IMAGE_UNREADABLE_FILE},
        {"no-such-image.tga", true, NI_IMAGE_UNREADABLE_FILE},
    };
    for (const Case& c : akCases) {
        SCOPED_TRACE(std::string(c.pcFileName ? c.pcFileName : "no source") + (c.bTable ? ", table" : ""));
        NiRef<NiDDImage> spImage = new NiDDImage;
        if (c.pcFileName) spImage->SetFileName(c.pcFileName);
        NiImage::SetErrorCode(0);
        uint32_t uiIndex = 99;
        IDirectDrawSurface7* pkSurface = c.bTable ? spImage->GetSurfaceForTable(pkDD, apkTable, true, uiIndex)
                                                  : spImage->GetSurfaceFor(pkDD, kFormat);
        EXPECT_EQ(pkSurface, nullptr);
        EXPECT_EQ(NiImage::GetErrorCode(), c.uiError);
    }
}

TEST_F(TextureTest, BufferImagesReportTheBufferSizeAndOneLevel) {
    NiImage* pkBack = m_kFix->GetBufferImage(NiRender::BUFFER_BACK);
    ASSERT_TRUE(pkBack);
    EXPECT_TRUE(pkBack->IsExactly(&NiDDBufferImage::ms_kTypeRecord));
    EXPECT_EQ(pkBack->GetWidth(), 64u);
    EXPECT_EQ(pkBack->GetHeight(), 48u);
    EXPECT_EQ(pkBack->GetMipLevels(), 1u);
    EXPECT_EQ(m_kFix->GetBufferImage(NiRender::BUFFER_FRONT)->GetWidth(), 64u);
    EXPECT_EQ(m_kFix->GetBufferImage(3), nullptr);
    // Two images of the same pixel masks share one registry id.
    NiD3DTextureFormat kA = NiD3DTextureFormat::FromPixelFormat(m_kFix->GetFramebuffer()->GetPixelFormat().ToPixelFormat());
    NiD3DTextureFormat kB = kA;
    kA.m_uiId = kB.m_uiId = 0;
    EXPECT_EQ(NiD3DTextureFormat::Register(kA), NiD3DTextureFormat::Register(kB));
}

TEST_F(TextureTest, MipSkipAndDeviceLimitsShrinkTheKey) {
    NiRef<NiRawImageData> spRaw = new NiRawImageData(NiRawImageData::FORMAT_RGB, 64, 64);
    NiRef<NiImage> spImage = NiImage::CreateFromRawData(spRaw, NiImage::OPTION_ON, NiImage::TEX_DEFAULT, NiImage::OPTION_OFF);
    auto* pkImage = NiCastTo<NiDDImage>(spImage.Get());
    uint32_t uiKey = 0;
    ASSERT_TRUE(m_pkManager->ComputeKey(pkImage, uiKey));
    EXPECT_EQ(uiKey & 0xFF, 0x66u);
    EXPECT_EQ((uiKey >> 8) & 1, 1u);
    m_pkManager->SetMipSkipLevel(1);
    ASSERT_TRUE(m_pkManager->ComputeKey(pkImage, uiKey));
    EXPECT_EQ(uiKey & 0xFF, 0x55u);  // 32 x 32
    m_pkManager->SetMipSkipLevel(20);  // more than the chain: its last level stays
    DDSURFACEDESC2 kReduced{};
    ASSERT_TRUE(m_pkManager->ComputeKey(pkImage, uiKey, &kReduced));
    EXPECT_EQ(kReduced.dwMipMapCount, 1u);
    EXPECT_EQ(kReduced.dwWidth, 64u >> (pkImage->GetMipLevels() - 1));
    m_pkManager->SetMipSkipLevel(0);
    EXPECT_TRUE(Use(spImage));
    EXPECT_EQ(Calls("Load").size(), 1u);
}

TEST_F(TextureTest, ImagesLargerThanTheDeviceTakesLoseTopLevels) {
    NiRef<NiRawImageData> spRaw = new NiRawImageData(NiRawImageData::FORMAT_RGB, 512, 512);
    NiRef<NiImage> spImage = NiImage::CreateFromRawData(spRaw, NiImage::OPTION_ON, NiImage::TEX_DEFAULT, NiImage::OPTION_OFF);
    m_pkManager->SetMaxTextureSize(256, 256);
    uint32_t uiKey = 0;
    DDSURFACEDESC2 kReduced{};
    ASSERT_TRUE(m_pkManager->ComputeKey(NiCastTo<NiDDImage>(spImage.Get()), uiKey, &kReduced));
    EXPECT_EQ(uiKey & 0xFF, 0x88u);  // 256 x 256
    EXPECT_EQ(kReduced.dwMipMapCount, spImage->GetMipLevels() - 1);
    ASSERT_TRUE(Use(spImage));
    const auto kCreated = Calls("CreateSurface");
    EXPECT_EQ(kCreated.back().args[2], 256u);
}

TEST_F(TextureTest, NonPowerOfTwoImagesFailOnceAndStayFailed) {
    NiRef<NiImage> spImage = SolidImage(12, 8, 1, 2, 3);
    EXPECT_EQ(Use(spImage), nullptr);
    const size_t uiSurfaces = Calls("CreateSurface").size();
    EXPECT_EQ(Use(spImage), nullptr);
    EXPECT_EQ(Calls("CreateSurface").size(), uiSurfaces);
    m_pkManager->Purge(spImage, true, -1);  // a purge lets it try again
    EXPECT_EQ(Use(spImage), nullptr);
}

TEST_F(TextureTest, ARaisedContentsRevisionReloadsTheTexture) {
    NiRef<NiImage> spImage = SolidImage(16, 16, 0, 255, 0);
    bool bChanged = false;
    IDirectDrawSurface7* pkSurface = Use(spImage, &bChanged);
    ASSERT_TRUE(pkSurface);
    EXPECT_TRUE(bChanged);
    EXPECT_EQ(Calls("Load").size(), 1u);
    EXPECT_EQ(Use(spImage, &bChanged), pkSurface);
    EXPECT_FALSE(bChanged);
    EXPECT_EQ(Calls("Load").size(), 1u);
    spImage->MarkChanged();
    spImage->BumpContentsRevision();
    EXPECT_EQ(Use(spImage), pkSurface);
    EXPECT_EQ(Calls("Load").size(), 2u);
    // Invalidated contents reload once more, keeping the surface.
    m_pkManager->InvalidateContents();
    EXPECT_EQ(Use(spImage), pkSurface);
    EXPECT_EQ(Calls("Load").size(), 3u);
}

TEST_F(TextureTest, EvictionTakesTheLeastRecentlyUsedAndReportsItsState) {
    d3d7::SetTextureMemoryLimit(5120);
    NiRef<NiImage> a = SolidImage(16, 16, 1, 0, 0), b = SolidImage(16, 16, 2, 0, 0),
                   c = SolidImage(16, 16, 3, 0, 0), d = SolidImage(32, 32, 4, 0, 0);
    m_pkManager->BeginFrame();
    ASSERT_TRUE(Use(a) && Use(b) && Use(c));
    EXPECT_EQ(Counters(), (std::vector<uint32_t>{3, 3, 3, 3}));
    EXPECT_EQ(m_pkManager->GetStateFlags(), NiD3DTextureManager::STATE_FRAME);

    m_pkManager->BeginFrame();
    ASSERT_TRUE(Use(c));
    ASSERT_TRUE(Use(d));  // needs 4096 bytes: a, then b go
    EXPECT_EQ(m_pkManager->GetStateFlags(), 1u | NiD3DTextureManager::STATE_EVICTED_IDLE);
    EXPECT_EQ(Counters(), (std::vector<uint32_t>{2, 2, 1, 3}));

    m_pkManager->BeginFrame();
    IDirectDrawSurface7* pkOfC = Use(c);
    ASSERT_TRUE(Use(d));
    // Everything was used this frame: the surface of the same key in use is taken over.
    EXPECT_EQ(Use(a), pkOfC);
    EXPECT_EQ(m_pkManager->GetStateFlags(), 1u | NiD3DTextureManager::STATE_RECYCLED_IN_USE);

    // A pinned texture is never a victim.
    m_pkManager->BeginFrame();
    EXPECT_TRUE(m_kFix->LoadTexture(a, true, true));
    m_pkManager->BeginFrame();
    ASSERT_TRUE(Use(b));  // d (idle, other key) goes, not the pinned a
    EXPECT_TRUE(Use(a));
    EXPECT_EQ(m_pkManager->GetStateFlags() & NiD3DTextureManager::STATE_FAILED, 0u);
}

TEST_F(TextureTest, AnIdleSurfaceOfTheSameKeyIsTakenOverFirst) {
    d3d7::SetTextureMemoryLimit(1024);  // one 16 x 16 texture
    NiRef<NiImage> a = SolidImage(16, 16, 1, 0, 0), b = SolidImage(16, 16, 2, 0, 0);
    m_pkManager->BeginFrame();
    IDirectDrawSurface7* pkSurface = Use(a);
    ASSERT_TRUE(pkSurface);
    m_pkManager->BeginFrame();
    d3d7::ClearRecordedCalls();
    EXPECT_EQ(Use(b), pkSurface);
    EXPECT_EQ(m_pkManager->GetStateFlags(), 1u | NiD3DTextureManager::STATE_RECYCLED_IDLE);
    EXPECT_EQ(Calls("Load").size(), 1u);  // reloaded with b's pixels
    // a has lost its surface; the only room is b's, of the same key and used this frame:
    // it is taken over again.
    EXPECT_EQ(Use(a), pkSurface);
    EXPECT_EQ(m_pkManager->GetStateFlags() & NiD3DTextureManager::STATE_RECYCLED_IN_USE,
              NiD3DTextureManager::STATE_RECYCLED_IN_USE);
}

TEST_F(TextureTest, DestroyingAnImagePurgesItsTextures) {
    NiRef<NiImage> spImage = SolidImage(16, 16, 9, 9, 9);
    ASSERT_TRUE(Use(spImage));
    m_spSlot = nullptr;
    EXPECT_EQ(Counters()[0], 1u);
    spImage = nullptr;
    EXPECT_EQ(Counters()[0], 0u);
}

}  // namespace
