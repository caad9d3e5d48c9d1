// The fixture of the GUI tests that draw through the GL back end: a 320 x 240 renderer
// with the screen manager drawing through its camera, the texture cache on it, the GUI
// script classes registered, and the back buffer read back as 0xRRGGBB pixels.
#pragma once

#include <cstring>
#include <vector>

#include "engine/render/NiCamera.h"
#include "engine/render/d3d/tests/D3DTestSupport.h"
#include "game/gui/tests/GuiTestSupport.h"

namespace guitest {

class GuiGlFixture : public ::testing::Test {
protected:
    static constexpr int kW = 320;
    static constexpr int kH = 240;

    void SetUp() override
    {
        d3dtest::EnsureClasses();
        ASSERT_TRUE(m_kFix.m_spRender);
        m_spCamera = new NiCamera;
        m_spCamera->SetRenderer(m_kFix.m_spRender);
        GetScreenManager()->SetRenderTargets(m_kFix.m_spRender, m_spCamera, nullptr);
        CTextureCache::Get().Clear();
        CTextureCache::Get().SetRenderer(m_kFix.m_spRender);
        RegisterGuiScriptClasses();
    }
    void TearDown() override
    {
        GetGlobalScriptManager()->Clear();
        UnregisterGuiScriptClasses();
        ReleaseGuiResources();
        m_spCamera = nullptr;
    }
    // Reads the back buffer once into the picture.
    void ReadPicture()
    {
        IDirectDrawSurface7* pkBack = m_kFix->GetBackSurface();
        DDSURFACEDESC2 kDesc{};
        kDesc.dwSize = sizeof kDesc;
        ASSERT_EQ(DD_OK, pkBack->Lock(nullptr, &kDesc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr));
        m_kPicture.assign(size_t(kW) * kH, 0);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint32_t v = 0;
                std::memcpy(&v, static_cast<uint8_t*>(kDesc.lpSurface) + y * kDesc.lPitch + x * 4, 4);
                m_kPicture[size_t(y) * kW + size_t(x)] = v & 0xFFFFFF;
            }
        pkBack->Unlock(nullptr);
    }
    uint32_t Pixel(int x, int y) const { return m_kPicture[size_t(y) * kW + size_t(x)]; }

    d3dtest::RendererFixture m_kFix{d3d7::Backend::OpenGL, 3, kW, kH};
    NiRef<NiCamera> m_spCamera;
    ScratchFolder m_kFolder;
    std::vector<uint32_t> m_kPicture;
};

}  // namespace guitest
