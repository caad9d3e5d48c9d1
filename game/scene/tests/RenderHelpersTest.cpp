// Render helpers and screenshots: depth samples, gamma offsets, back-buffer flush, mip
// bias, and screenshot files with their headers and numbering.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/render/d3d/tests/D3DTestSupport.h"
#include "game/scene/CScreenshotWriter.h"
#include "game/scene/RenderHelpers.h"

using namespace d3dtest;

namespace {

TEST(RenderHelpers, DepthSampleReadsTheClearedValueEvenAtTheFarEdges) {
    RendererFixture kFix(d3d7::Backend::OpenGL, 3, 40, 30);
    ASSERT_TRUE(kFix.m_spRender);
    kFix->ClearTargets(nullptr, NiRender::CLEAR_DEPTH);
    EXPECT_EQ(SampleDepthBuffer(kFix.m_spRender, 0.5f, 0.5f), 0xFFFFFFu);
    // x = 1 and y = 0 lie one past the last column and row: they read the edge.
    EXPECT_EQ(SampleDepthBuffer(kFix.m_spRender, 1.0f, 0.0f), 0xFFFFFFu);
    RendererFixture kNoDepth(d3d7::Backend::Recording, 0, 40, 30);
    EXPECT_EQ(SampleDepthBuffer(kNoDepth.m_spRender, 0.5f, 0.5f), 0u);
    EXPECT_EQ(SampleDepthBuffer(nullptr, 0.5f, 0.5f), 0u);
}

TEST(RenderHelpers, GammaOffsetsShiftTheRampFromItsBase) {
    RendererFixture kFix(d3d7::Backend::Recording, 3, 40, 30);
    ASSERT_TRUE(kFix.m_spRender);
    ForgetGammaBase();
    IDirectDrawSurface7* pkFront = kFix->GetFrontSurface();
    IDirectDrawGammaControl* pkGamma = nullptr;
    ASSERT_EQ(DD_OK, pkFront->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&pkGamma)));
    DDGAMMARAMP kBase{}, kRamp{};
    pkGamma->GetGammaRamp(0, &kBase);
    pkFront->AddRef();
    const ULONG ulReferences = pkFront->Release();

    SetGammaOffset(kFix.m_spRender, 0);  // the same as before any call: nothing
    pkGamma->GetGammaRamp(0, &kRamp);
    EXPECT_EQ(std::memcmp(&kRamp, &kBase, sizeof kRamp), 0);
    SetGammaOffset(kFix.m_spRender, -65535);
    pkGamma->GetGammaRamp(0, &kRamp);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(kRamp.red[i] | kRamp.green[i] | kRamp.blue[i], 0) << i;
    SetGammaOffset(kFix.m_spRender, 1000);
    pkGamma->GetGammaRamp(0, &kRamp);
    EXPECT_EQ(kRamp.green[0], std::min(65535, kBase.green[0] + 1000));
    EXPECT_EQ(kRamp.green[255], std::min(65535, kBase.green[255] + 1000));
    // The gamma control is released on every path.
    pkFront->AddRef();
    EXPECT_EQ(pkFront->Release(), ulReferences);
    pkGamma->Release();
    ForgetGammaBase();
}

TEST(RenderHelpers, FlushAndMipBias) {
    RendererFixture kFix(d3d7::Backend::Recording, 3, 40, 30);
    ASSERT_TRUE(kFix.m_spRender);
    EXPECT_EQ(FlushBackBuffer(kFix.m_spRender), DD_OK);
    EXPECT_NE(FlushBackBuffer(nullptr), DD_OK);
    SetMipLodBias(kFix.m_spRender, -1.7f);
    for (DWORD dwStage : {0u, 1u}) {
        DWORD dwValue = 0;
        kFix->GetDirect3DDevice()->GetTextureStageState(dwStage, D3DTSS_MIPMAPLODBIAS, &dwValue);
        EXPECT_EQ(dwValue, NiD3DFloatBits(-1.7f));
    }
}

struct ScreenshotTest : ::testing::Test {
    std::filesystem::path m_kFolder;
    void SetUp() override {
        m_kFolder = std::filesystem::temp_directory_path() /
                    ("shots_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_kFolder);
        std::filesystem::create_directories(m_kFolder);
    }
    void TearDown() override { std::filesystem::remove_all(m_kFolder); }
    static std::vector<uint8_t> Read(const std::string& kPath) {
        std::ifstream kIn(kPath, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(kIn), {});
    }
    static uint32_t U32(const std::vector<uint8_t>& k, size_t i) {
        uint32_t v;
        std::memcpy(&v, &k[i], 4);
        return v;
    }
};

TEST_F(ScreenshotTest, WritesTheBackBufferUnderTheNextFreeNumber) {
    RendererFixture kFix(d3d7::Backend::OpenGL, 3, 40, 30);
    ASSERT_TRUE(kFix.m_spRender);
    kFix->SetClearColour(NiRgb(1.0f, 0.0f, 0.0f));
    kFix->ClearTargets(nullptr, NiRender::CLEAR_COLOUR);
    for (int i = 0; i < 5; ++i) {
        char acName[32];
        std::snprintf(acName, sizeof acName, "Screen%.4i.bmp", i);
        std::ofstream(m_kFolder / acName) << "x";
    }
    CScreenshotWriter kWriter;
    ASSERT_TRUE(kWriter.SetFolder((m_kFolder.string() + "/").c_str()));
    IDirectDrawSurface7* pkBack = kFix->GetBackSurface();
    HDC hDC = nullptr;
    ASSERT_EQ(DD_OK, pkBack->GetDC(&hDC));
    kWriter.SetDC(hDC);
    kWriter.SetWindow(kFix.m_hWnd);
    ASSERT_TRUE(kWriter.Capture());
    const std::string kWritten = kWriter.Write();
    pkBack->ReleaseDC(hDC);
    EXPECT_EQ(std::filesystem::path(kWritten).filename(), "Screen0005.bmp");
    const std::vector<uint8_t> kFile = Read(kWritten);
    ASSERT_GE(kFile.size(), 66u);
    EXPECT_EQ(kFile[0], 'B');
    EXPECT_EQ(kFile[1], 'M');
    EXPECT_EQ(U32(kFile, 2), kFile.size());
    EXPECT_EQ(U32(kFile, 10), 66u);  // 14 + 40 + three masks at 32 bits
    EXPECT_EQ(U32(kFile, 18), 40u);  // width
    EXPECT_EQ(U32(kFile, 22), 30u);  // height (rows bottom-up)
    EXPECT_EQ(U32(kFile, 66) & 0xFFFFFF, 0xFF0000u);  // a red pixel
}

TEST_F(ScreenshotTest, HeaderSizesFollowTheDepthAndLongFoldersAreRefused) {
    d3d7::SetBackend(d3d7::Backend::Recording);
    CScreenshotWriter kWriter;
    EXPECT_FALSE(kWriter.SetFolder(std::string(100, 'a').c_str()));
    EXPECT_EQ(kWriter.GetFolder(), "C:\\");
    EXPECT_TRUE(kWriter.SetFolder(std::string(99, 'a').c_str()));
    for (uint32_t uiDepth : {16u, 32u}) {
        d3d7::SetDesktopDepth(uiDepth);
        RendererFixture kFix(d3d7::Backend::Recording, 3, 16, 8);
        ASSERT_TRUE(kFix.m_spRender) << uiDepth;
        HDC hDC = nullptr;
        ASSERT_EQ(DD_OK, kFix->GetBackSurface()->GetDC(&hDC));
        kWriter.SetDC(hDC);
        kWriter.SetWindow(kFix.m_hWnd);
        ASSERT_TRUE(kWriter.Capture());
        const std::string kPath = (m_kFolder / ("d" + std::to_string(uiDepth) + ".bmp")).string();
        EXPECT_TRUE(kWriter.WriteTo(kPath.c_str()));
        kFix->GetBackSurface()->ReleaseDC(hDC);
        const std::vector<uint8_t> kFile = Read(kPath);
        ASSERT_GE(kFile.size(), 66u);
        EXPECT_EQ(U32(kFile, 10), 66u) << uiDepth;
        EXPECT_EQ(kFile[28], uiDepth);
        const uint32_t uiStride = ((16 * uiDepth + 31) / 32) * 4;
        EXPECT_EQ(kFile.size(), 66u + uiStride * 8) << uiDepth;
    }
    d3d7::SetDesktopDepth(32);
}

TEST_F(ScreenshotTest, NothingIsWrittenWhenEveryNumberIsTaken) {
    for (int i = 0; i <= 99; ++i) {
        char acName[32];
        std::snprintf(acName, sizeof acName, "Screen%.4i.bmp", i);
        std::ofstream(m_kFolder / acName) << "x";
    }
    RendererFixture kFix(d3d7::Backend::Recording, 3, 16, 8);
    ASSERT_TRUE(kFix.m_spRender);
    CScreenshotWriter kWriter;
    ASSERT_TRUE(kWriter.SetFolder((m_kFolder.string() + "/").c_str()));
    HDC hDC = nullptr;
    ASSERT_EQ(DD_OK, kFix->GetBackSurface()->GetDC(&hDC));
    kWriter.SetDC(hDC);
    kWriter.SetWindow(kFix.m_hWnd);
    ASSERT_TRUE(kWriter.Capture());
    EXPECT_EQ(kWriter.Write(), "");
    kFix->GetBackSurface()->ReleaseDC(hDC);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_kFolder), {}), 100);
}

}  // namespace
