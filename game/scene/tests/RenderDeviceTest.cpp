// The render device on the recording display: creation settings, the objects around the
// renderer, re-creation, device-index stepping and scene reset.
#include <gtest/gtest.h>

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/render/NiScreenPolygon.h"
#include "engine/render/d3d/NiD3DTextureManager.h"
#include "engine/render/d3d/tests/D3DTestSupport.h"
#include "game/scene/CRenderDevice.h"
#include "game/shell/DebugTextOverlay.h"

using namespace d3dtest;

namespace {

struct RenderDeviceTest : ::testing::Test {
    HWND m_hWnd = nullptr;
    CRenderDevice m_kDevice;
    void SetUp() override {
        EnsureClasses();
        d3d7::SetBackend(d3d7::Backend::Recording);
        NiD3DRender::ResetDeviceList();
        m_hWnd = MakeWindow(64, 48);
        m_kDevice.SetWidth(64);
        m_kDevice.SetHeight(48);
        m_kDevice.SetFullScreen(0);
        m_kDevice.Set32BitColour(0);
        m_kDevice.SetDeviceIndex(-1);
    }
    void TearDown() override {
        d3d7::SetDesktopDepth(32);
        m_kDevice.ReleaseRenderer();
        DestroyWindow(m_hWnd);
    }
};

TEST_F(RenderDeviceTest, CreationBuildsTheRootTheCamerasAndAQuietOverlay) {
    m_kDevice.Create(m_hWnd);
    ASSERT_TRUE(m_kDevice.GetRenderer());
    EXPECT_EQ(m_kDevice.GetLastCreationFlags(), 3u);
    EXPECT_TRUE(m_kDevice.IsHardwareAvailable());
    ASSERT_TRUE(m_kDevice.GetSceneRoot());
    EXPECT_STREQ(m_kDevice.GetSceneRoot()->GetNameText(), "SeenGraphNode");
    ASSERT_TRUE(m_kDevice.GetCamera());
    EXPECT_STREQ(m_kDevice.GetCamera()->GetNameText(), "Camera");
    EXPECT_EQ(m_kDevice.GetCamera()->GetScene(), m_kDevice.GetSceneRoot());
    EXPECT_EQ(m_kDevice.GetCamera()->GetRenderer(), m_kDevice.GetRenderer());
    EXPECT_EQ(m_kDevice.GetCamera()->GetViewport(), (NiViewport{0.0f, 1.0f, 1.0f, 0.0f}));
    ASSERT_TRUE(m_kDevice.GetSecondCamera());
    EXPECT_EQ(m_kDevice.GetSecondCamera()->GetRenderer(), m_kDevice.GetRenderer());
    EXPECT_EQ(m_kDevice.GetSecondCamera()->GetScene(), nullptr);
    ASSERT_TRUE(m_kDevice.GetOverlay());
    EXPECT_FALSE(m_kDevice.GetOverlay()->IsEnabled());
    EXPECT_TRUE(NiImage::GetMipmapDefault());
    m_kDevice.Set32BitColour(1);
    m_kDevice.Create(m_hWnd);
    EXPECT_EQ(m_kDevice.GetLastCreationFlags(), 19u);
}

TEST_F(RenderDeviceTest, AVideoModeChangeKeepsTheCamerasAndLeavesNothingOfTheOldDevice) {
    m_kDevice.SetClearColour(0.5f, 0.0f, 1.0f);
    m_kDevice.Create(m_hWnd);
    ASSERT_TRUE(m_kDevice.GetRenderer());
    CRaceCamera* pkCamera = m_kDevice.GetCamera();
    NiCamera* pkSecond = m_kDevice.GetSecondCamera();
    NiRef<NiNode> spOldRoot = m_kDevice.GetSceneRoot();
    DebugTextOverlay* pkOldOverlay = m_kDevice.GetOverlay();
    NiRef<NiImage> spImage = SolidImage(16, 16, 1, 2, 3);
    NiRef<NiImage> spSlot;
    IDirectDrawSurface7* pkSurface = nullptr;
    bool bChanged = false, bMip = false;
    ASSERT_TRUE(m_kDevice.GetRenderer()->GetTextureManager()->GetTexture(-1, spImage, spSlot, pkSurface, bChanged, bMip));
    spSlot = nullptr;
    EXPECT_EQ(NiCastTo<NiDDImage>(spImage.Get())->GetSurfaceCount(), 1u);

    m_kDevice.SetWidth(32);
    m_kDevice.SetHeight(32);
    m_kDevice.Create(m_hWnd);
    ASSERT_TRUE(m_kDevice.GetRenderer());
    EXPECT_EQ(m_kDevice.GetCamera(), pkCamera);
    EXPECT_EQ(m_kDevice.GetSecondCamera(), pkSecond);
    EXPECT_NE(m_kDevice.GetSceneRoot(), spOldRoot.Get());
    EXPECT_EQ(pkCamera->GetScene(), m_kDevice.GetSceneRoot());
    EXPECT_EQ(pkCamera->GetRenderer(), m_kDevice.GetRenderer());
    EXPECT_EQ(pkSecond->GetRenderer(), m_kDevice.GetRenderer());
    EXPECT_NE(m_kDevice.GetOverlay(), nullptr);
    (void)pkOldOverlay;
    // The old device's surfaces are gone from the image; the new device prepares it again.
    EXPECT_EQ(NiCastTo<NiDDImage>(spImage.Get())->GetSurfaceCount(), 0u);
    EXPECT_EQ(NiDDDevice::GetLiveCount(), 1u);
    ASSERT_TRUE(m_kDevice.GetRenderer()->GetTextureManager()->GetTexture(-1, spImage, spSlot, pkSurface, bChanged, bMip));
    EXPECT_TRUE(bChanged);
    EXPECT_EQ(NiCastTo<NiDDImage>(spImage.Get())->GetSurfaceCount(), 1u);
    spSlot = nullptr;
    EXPECT_EQ(m_kDevice.GetClearColour(), NiRgb(0.5f, 0.0f, 1.0f));
}

TEST_F(RenderDeviceTest, AFailedCreationStepsTheDeviceIndexFromAutomaticToOne) {
    d3d7::SetDesktopDepth(24);  // windowed creation fails
    m_kDevice.Create(m_hWnd);
    EXPECT_FALSE(m_kDevice.GetRenderer());
    EXPECT_EQ(m_kDevice.GetDeviceIndex(), 1);  // hardware record 0 is skipped, as always
    m_kDevice.Create(m_hWnd);
    EXPECT_EQ(m_kDevice.GetDeviceIndex(), 2);
    // A number past the hardware records falls back to the automatic choice.
    d3d7::SetDesktopDepth(32);
    m_kDevice.SetDeviceIndex(7);
    m_kDevice.Create(m_hWnd);
    EXPECT_TRUE(m_kDevice.GetRenderer());
    EXPECT_EQ(m_kDevice.GetDeviceIndex(), 7);
}

TEST_F(RenderDeviceTest, ResetSceneEmptiesTheRoot) {
    m_kDevice.Create(m_hWnd);
    NiNode* pkRoot = m_kDevice.GetSceneRoot();
    ASSERT_TRUE(pkRoot);
    pkRoot->InsertChild(new NiNode);
    pkRoot->InsertChild(new NiNode);
    pkRoot->AttachProperty(new NiAlphaProperty);
    auto* pkLight = new NiDirectionalLight;
    pkRoot->InsertChild(pkLight);
    pkRoot->AttachEffect(pkLight);
    m_kDevice.GetCamera()->GetScreenPolygons().Add(new NiScreenPolygon);
    m_kDevice.ResetScene();
    EXPECT_EQ(pkRoot->GetUsedChildCount(), 0u);
    EXPECT_EQ(pkRoot->FindPropertyOfType(NiProperty::ALPHA), nullptr);
    EXPECT_EQ(m_kDevice.GetCamera()->GetScreenPolygons().GetUsed(), 0u);
    m_kDevice.ResetScene();  // an empty root stays empty
    EXPECT_EQ(pkRoot->GetUsedChildCount(), 0u);
}

}  // namespace
