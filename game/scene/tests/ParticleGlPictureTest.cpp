// Particles drawn through the whole renderer on the GL back end and read back in a few
// pixels: red billboards in the middle of the view, a green two-sided quad to the side.
#include "game/scene/tests/ParticleTestSupport.h"

#include "engine/render/NiCamera.h"
#include "engine/render/d3d/tests/D3DTestSupport.h"

#include <cstring>

namespace {

constexpr int W = 80, H = 60;

bool Near(uint32_t uiActual, uint32_t uiExpected, int iTolerance = 16)
{
    for (int s = 0; s < 24; s += 8) {
        const int a = static_cast<int>((uiActual >> s) & 255), e = static_cast<int>((uiExpected >> s) & 255);
        if (std::abs(a - e) > iTolerance)
            return false;
    }
    return true;
}

class ParticleGlPictureTest : public ParticleTest {
protected:
    uint32_t Pixel(int x, int y)
    {
        IDirectDrawSurface7* pkBack = m_kFix->GetBackSurface();
        DDSURFACEDESC2 kDesc{};
        kDesc.dwSize = sizeof kDesc;
        EXPECT_EQ(DD_OK, pkBack->Lock(nullptr, &kDesc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr));
        uint32_t v = 0;
        std::memcpy(&v, static_cast<uint8_t*>(kDesc.lpSurface) + y * kDesc.lPitch + x * 4, 4);
        pkBack->Unlock(nullptr);
        return v & 0xFFFFFF;
    }

    d3dtest::RendererFixture m_kFix{d3d7::Backend::OpenGL, 3, W, H};
};

} // namespace

TEST_F(ParticleGlPictureTest, BillboardsAndTwoSidedQuadsReachThePicture)
{
    ASSERT_TRUE(m_kFix.m_spRender);
    // Still particles in front of the camera, lit by their own vertex colours.
    const std::string kCommon = "SPEED 0\nLIFE_TIME 100\nCREATION_RATE 30\nSYSTEM_NB_OF_PARTICLES 1\n"
                                "IS_VERTEX_COLOR YES\nVERTEX_COLOR_SRC_MODE SOURCE_EMISSIVE\n"
                                "VERTEX_COLOR_LIT_MODE LIGHTING_E\n";
    Load("NEW ParticleSystem\n{\nSYSTEM_NAME \"Red\"\nSYSTEM_SHAPE_TYPE BILLBOARD\n"
         "LOCAL_TRANSLATE_POS <5,0,0>\nPARTICLES_SCALE 0.5\nSTART_SIZE 1\nEND_SIZE 1\n"
         "START_COLOR <255,0,0,255>\nEND_COLOR <255,0,0,255>\n" + kCommon + "}\n");
    // A quad moving up and towards the camera: one edge along that motion, one along z
    // (across the view), so it leans towards the viewer below and beside the centre.
    Load("NEW ParticleSystem\n{\nSYSTEM_NAME \"Green\"\nSYSTEM_SHAPE_TYPE QUAD_2SIDED\n"
         "LOCAL_TRANSLATE_POS <5,-1,0.8>\nSPEED 0.001\nYAW 45\nPITCH 90\nSTART_SIZE 0.8\nEND_SIZE 0.8\n"
         "START_COLOR <0,255,0,255>\nEND_COLOR <0,255,0,255>\nLIFE_TIME 100\nCREATION_RATE 30\n"
         "SYSTEM_NB_OF_PARTICLES 1\nIS_VERTEX_COLOR YES\nVERTEX_COLOR_SRC_MODE SOURCE_EMISSIVE\n"
         "VERTEX_COLOR_LIT_MODE LIGHTING_E\n}\n");
    for (BaseParticleSystem* p = m_kManager.GetHead(); p; p = p->m_pNextSystem)
        p->StartEmitting();
    float fTime = 0.0f;
    for (int i = 0; i < 3; ++i) {
        fTime += 0.05f;
        m_spRoot->UpdateSubtree(fTime);
        m_kManager.UpdateAll(fTime);
    }
    NiRef<NiCamera> spCamera = new NiCamera;  // looks along +x, up +y
    spCamera->SetFrustum(NiFrustum{-0.5f, 0.5f, 0.375f, -0.375f, 1.0f, 20.0f});
    spCamera->SetRenderer(m_kFix.m_spRender);
    spCamera->SetScene(m_spRoot);
    m_spRoot->UpdateSubtree(fTime);
    m_spRoot->RefreshPropertyState();
    m_spRoot->RefreshEffectState();
    spCamera->UpdateSubtree(fTime);
    m_kFix->SetClearColour(NiRgb(0, 0, 0));
    m_kFix->ClearTargets(nullptr, NiRender::CLEAR_COLOUR | NiRender::CLEAR_DEPTH);
    spCamera->DrawScene();
    spCamera->SetScene(nullptr);

    EXPECT_TRUE(Near(Pixel(W / 2, H / 2), 0xFF0000)) << std::hex << Pixel(W / 2, H / 2);
    EXPECT_TRUE(Near(Pixel(2, 2), 0x000000)) << std::hex << Pixel(2, 2);
    EXPECT_TRUE(Near(Pixel(W - 3, H - 3), 0x000000));
    // The quad shows as a patch of green away from the centre.
    int iGreen = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            iGreen += Near(Pixel(x, y), 0x00FF00) ? 1 : 0;
    EXPECT_GT(iGreen, 20);
}
