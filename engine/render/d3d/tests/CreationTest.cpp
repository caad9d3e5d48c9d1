// Creation and shut-down of the renderer on the recording device: device list, messages,
// z-buffer search, capability flags, buffering and failures.
#include <gtest/gtest.h>

#include "engine/render/d3d/tests/D3DTestSupport.h"

using namespace d3dtest;

namespace {

struct CreationTest : ::testing::Test {
    void SetUp() override {
        d3d7::SetBackend(d3d7::Backend::Recording);
        NiD3DRender::ResetDeviceList();
    }
    void TearDown() override {
        d3d7::SetMaxFlipBackBuffers(3);
        d3d7::SetDesktopDepth(32);
        d3d7::SetCaps3D(true, true);
    }
};

TEST_F(CreationTest, DeviceListPutsTheHardwareRecordFirstAndDerivesTheDefaults) {
    const auto& kList = NiD3DRender::GetDeviceList();
    ASSERT_EQ(kList.size(), 2u);
    EXPECT_TRUE(kList[0].m_bHardware);
    EXPECT_FALSE(kList[1].m_bHardware);
    EXPECT_EQ(kList[0].m_uiFlags & 0x06u, 0x06u);  // renders at 32 bits, hardware transform
    EXPECT_NE(kList[0].m_kName.find(" on "), std::string::npos);
    EXPECT_TRUE(kList[0].m_kDeviceType == IID_IDirect3DTnLHalDevice);
    EXPECT_TRUE(kList[1].m_kDeviceType == IID_IDirect3DRGBDevice);
    EXPECT_TRUE(kList[0].HasMode(800, 600, 16));
    EXPECT_TRUE(kList[0].HasMode(640, 480, 32));
    EXPECT_EQ(NiD3DRender::GetWindowedDevice(), &kList[0]);
    EXPECT_EQ(NiD3DRender::GetFullscreenDevice(), &kList[0]);
    EXPECT_EQ(NiD3DRender::GetFallbackDevice(), &kList[1]);
}

TEST_F(CreationTest, WindowedCreationAnnouncesEveryStepInOrderAndSetsTheCapabilities) {
    DebugCapture kDebug;
    RendererFixture kFix(d3d7::Backend::Recording, 3);
    ASSERT_TRUE(kFix.m_spRender);
    const char* apcOrder[] = {
        "NI D3D Renderer: (Creation): Attempting to create Direct3D renderer",
        "(Creation): Attempting to initialize DirectDraw device",
        "(Creation): DirectDraw device initialization succeeded",
        "(Creation): Creating framebuffer object",
        "(Creation): Creating windowed rendering buffers",
        "(Creation): Rendering buffer creation successful",
        "(Creation): Framebuffer object creation succeeded",
        "(Creation): Attempting to create z-buffer",
        "(Creation): Attempting to create Direct3D device",
        "(Creation): Z-buffer creation successful",
        "(Creation): Direct3D device creation successful",
        "(Creation): Z-buffer format does NOT include a Stencil buffer",
        "(Creation): Direct3D device has all required capabilities",
        "(Creation): Attempting to create texture manager",
        "(Creation): Texture manager creation succeeded",
        "(Creation): Render state manager creation succeeded",
        "(Creation): Texture pipeline manager creation succeeded",
        "(Creation): Attempting to initialize multitexturing",
        "(Creation): D3D device supports alpha blending",
        "(Creation): D3D device is true color (24-32 bits)",
        "(Creation): Renderer creation successful",
    };
    int iLast = -1;
    for (const char* pcLine : apcOrder) {
        const int i = kDebug.IndexOf(pcLine);
        EXPECT_GT(i, iLast) << pcLine;
        iLast = i;
    }
    // Flags 3 take the deep format first: 24 bits, no stencil.
    EXPECT_EQ(kFix->GetZFormat().dwZBufferBitDepth, 24u);
    EXPECT_EQ(kFix->GetCapabilityFlags(), 0x01u | 0x04u | 0x08u | 0x40u | 0x100u);
    EXPECT_EQ(kFix->GetScreenWidth(), 64u);
    EXPECT_EQ(kFix->GetScreenHeight(), 48u);
    EXPECT_STREQ(kFix->GetDeviceDescription(), NiD3DRender::GetWindowedDevice()->m_kName.c_str());
}

TEST_F(CreationTest, ZBufferCandidatesFollowTheFlags) {
    struct Case {
        uint32_t uiFlags;
        DWORD dwBits;
        bool bStencil;
    };
    for (const Case& c : {Case{3, 24, false}, Case{1, 16, false}, Case{5, 32, true}, Case{7, 32, true}}) {
        RendererFixture kFix(d3d7::Backend::Recording, c.uiFlags);
        ASSERT_TRUE(kFix.m_spRender) << c.uiFlags;
        EXPECT_EQ(kFix->GetZFormat().dwZBufferBitDepth, c.dwBits) << c.uiFlags;
        EXPECT_EQ((kFix->GetCapabilityFlags() & NiD3DRender::CAPS_STENCIL) != 0, c.bStencil) << c.uiFlags;
    }
    RendererFixture kNone(d3d7::Backend::Recording, 0);
    ASSERT_TRUE(kNone.m_spRender);
    EXPECT_EQ(kNone->GetDepthSurface(), nullptr);
    EXPECT_EQ(kNone->GetCapabilityFlags() & NiD3DRender::CAPS_STENCIL, 0u);
}

TEST_F(CreationTest, FailuresLeaveTheirReasonInTheLastErrorText) {
    {
        d3d7::SetDesktopDepth(24);
        RendererFixture kFix(d3d7::Backend::Recording, 3);
        EXPECT_FALSE(kFix.m_spRender);
        EXPECT_STREQ(NiD3DGetLastError(), "Creation failed: Windowed mode must be 16 or 32 bits");
        d3d7::SetDesktopDepth(32);
    }
    {
        RendererFixture kFix(d3d7::Backend::Recording, 3, 1000, 700, NiD3DRender::MODE_FULLSCREEN);
        EXPECT_FALSE(kFix.m_spRender);
        EXPECT_STREQ(NiD3DGetLastError(), "Creation failed: Desired fullscreen display mode not supported");
    }
    {
        NiRef<NiD3DRender> spRender =
            NiD3DRender::CreateRenderer(NiD3DRender::MODE_WINDOWED, 64, 48, 3, nullptr, nullptr, nullptr);
        EXPECT_FALSE(spRender);
        EXPECT_STREQ(NiD3DGetLastError(), "(Creation): Windowed renderer requires a non-NULL window handle");
    }
}

TEST_F(CreationTest, FullScreenFallsBackToDoubleBufferingWhenTripleIsRefused) {
    {
        DebugCapture kDebug;
        RendererFixture kFix(d3d7::Backend::Recording, 3 | 0x10 | 0x20, 640, 480, NiD3DRender::MODE_FULLSCREEN);
        ASSERT_TRUE(kFix.m_spRender);
        EXPECT_EQ(kFix->GetFramebuffer()->GetBackBufferCount(), 2u);
        EXPECT_TRUE(kDebug.Has("(Creation): Using Triple Buffering"));
    }
    d3d7::SetMaxFlipBackBuffers(1);
    DebugCapture kDebug;
    RendererFixture kFix(d3d7::Backend::Recording, 3 | 0x10 | 0x20, 640, 480, NiD3DRender::MODE_FULLSCREEN);
    ASSERT_TRUE(kFix.m_spRender);
    EXPECT_EQ(kFix->GetFramebuffer()->GetBackBufferCount(), 1u);
    EXPECT_FALSE(kDebug.Has("Triple Buffering"));
    EXPECT_EQ(kFix->GetFramebuffer()->GetKind(), NiD3DFramebuffer::FULLSCREEN);
}

TEST_F(CreationTest, SoftwareRecordGivesARendererWithoutTheHardwareFlag) {
    d3d7::SetBackend(d3d7::Backend::Recording);
    HWND hWnd = MakeWindow(32, 32);
    NiRef<NiD3DRender> spRender = NiD3DRender::CreateRenderer(NiD3DRender::MODE_WINDOWED, 32, 32, 3, hWnd,
                                                              nullptr, NiD3DRender::GetFallbackDevice());
    ASSERT_TRUE(spRender);
    EXPECT_EQ(spRender->GetCapabilityFlags() & NiD3DRender::CAPS_HARDWARE, 0u);
    spRender = nullptr;
    DestroyWindow(hWnd);
}

// A device object announces its release whenever it is destroyed, also when its creation
// failed after DirectDraw was made; a DirectDraw that could not be made leaves no object.
TEST_F(CreationTest, DirectDrawDeviceObjectsAnnounceTheirReleaseWheneverDestroyed) {
    struct Case {
        const char* pcName;
        bool bDriver3D, bEmulation3D, bDriverGuid;
        bool bMade, bHardware3D;
        const char* pcError;  // the creation's error line, or none
        bool bReleaseLines;
    };
    const Case akCases[] = {
        {"hardware", true, true, false, true, true, nullptr, true},
        {"emulation", false, true, false, true, false, nullptr, true},
        {"no 3D", false, false, false, false, false,
         "Creation failed: Software DirectDraw has no 3D capabilities", true},
        {"no DirectDraw", true, true, true, false, false,
         "Creation failed: DirectDrawCreate for HEL failed", false},
    };
    for (const Case& c : akCases) {
        SCOPED_TRACE(c.pcName);
        d3d7::SetCaps3D(c.bDriver3D, c.bEmulation3D);
        NiD3DDeviceRecord kRecord = NiD3DRender::GetDeviceList()[0];
        kRecord.m_bHasDriverGuid = c.bDriverGuid;
        DebugCapture kDebug;
        NiDDDevice* pkDevice = NiDDDevice::Create(kRecord);
        ASSERT_EQ(pkDevice != nullptr, c.bMade);
        if (pkDevice) {
            EXPECT_EQ(pkDevice->HasHardware3D(), c.bHardware3D);
            EXPECT_EQ(kDebug.Has("(Creation): Using DirectDraw software"), !c.bHardware3D);
            EXPECT_EQ(NiDDDevice::GetLiveCount(), 1u);
            pkDevice->RemoveUser();
        }
        const int iError = c.pcError ? kDebug.IndexOf(c.pcError) : -1;
        if (c.pcError) EXPECT_GE(iError, 0);
        const int iReleasing = kDebug.IndexOf("(Shutdown): Releasing DirectDraw encapsulation object");
        const int iReleased = kDebug.IndexOf("(Shutdown): DirectDraw encapsulation object released");
        if (c.bReleaseLines) {
            EXPECT_GT(iReleasing, iError);
            EXPECT_GT(iReleased, iReleasing);
        } else {
            EXPECT_EQ(iReleasing, -1);
            EXPECT_EQ(iReleased, -1);
        }
        EXPECT_EQ(NiDDDevice::GetLiveCount(), 0u);
    }
}

TEST_F(CreationTest, ShutDownReleasesEverythingInOrder) {
    DebugCapture kDebug;
    {
        RendererFixture kFix(d3d7::Backend::Recording, 3);
        ASSERT_TRUE(kFix.m_spRender);
        kDebug.m_kLines.clear();
    }
    const char* apcOrder[] = {
        "(Shutdown): Shutting down D3D Renderer",      "(Shutdown): Destroying cached geometry data",
        "(Shutdown): Destroying texture manager",      "(Shutdown): Releasing D3D device",
        "(Shutdown): Destroying framebuffers",         "(Shutdown): Releasing DirectDraw encapsulation object",
        "(Shutdown): Finished destroying framebuffers", "(Shutdown): Finished shutting down D3D Renderer",
    };
    int iLast = -1;
    for (const char* pcLine : apcOrder) {
        const int i = kDebug.IndexOf(pcLine);
        EXPECT_GT(i, iLast) << pcLine;
        iLast = i;
    }
    EXPECT_FALSE(kDebug.Has("extra reference"));
    EXPECT_FALSE(kDebug.Has("refcount"));
    EXPECT_EQ(NiDDDevice::GetLiveCount(), 0u);
}

}  // namespace
