// Scenes drawn through the whole renderer on the GL back end and read back in a few pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiFogProperty.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiMultiTextureProperty.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/geometry/NiLines.h"
#include "engine/geometry/NiParticles.h"
#include "engine/geometry/NiTriShape.h"
#include "engine/geometry/NiTriStrip.h"
#include "engine/render/NiCamera.h"
#include "engine/render/d3d/tests/D3DTestSupport.h"

using namespace d3dtest;

namespace {

constexpr int kW = 80, kH = 60;

// Within tolerance per channel of 0x00RRGGBB.
::testing::AssertionResult Near(uint32_t uiActual, uint32_t uiExpected, int iTolerance = 12) {
    for (int s = 0; s < 24; s += 8) {
        const int a = int((uiActual >> s) & 255), e = int((uiExpected >> s) & 255);
        if (std::abs(a - e) > iTolerance)
            return ::testing::AssertionFailure() << std::hex << "got 0x" << uiActual << ", expected 0x" << uiExpected;
    }
    return ::testing::AssertionSuccess();
}

struct GlScene : ::testing::Test {
    RendererFixture m_kFix{d3d7::Backend::OpenGL, 3, kW, kH};
    NiRef<NiNode> m_spRoot;
    NiRef<NiCamera> m_spCamera;

    void SetUp() override {
        EnsureClasses();
        ASSERT_TRUE(m_kFix.m_spRender) << NiD3DGetLastError();
        m_spRoot = new NiNode;
        m_spCamera = new NiCamera;  // looks along +X, up +Y
        m_spCamera->SetFrustum(NiFrustum{-0.5f, 0.5f, 0.375f, -0.375f, 1.0f, 9.0f});
        m_spCamera->SetRenderer(m_kFix.m_spRender);
        m_spCamera->SetScene(m_spRoot);
    }
    void TearDown() override {
        if (m_spCamera) m_spCamera->SetScene(nullptr);
    }
    void Draw(const std::function<void()>& kExtra = {}) {
        m_spRoot->UpdateSubtree(0.0f);
        m_spRoot->RefreshPropertyState();
        m_spRoot->RefreshEffectState();
        m_spCamera->UpdateSubtree(0.0f);
        m_kFix->SetClearColour(NiRgb(0, 0, 0));
        m_kFix->ClearTargets(nullptr, NiRender::CLEAR_COLOUR | NiRender::CLEAR_DEPTH);
        m_spCamera->DrawScene();
        if (kExtra) {
            m_kFix->StartScene(m_spCamera);
            kExtra();
            m_kFix->FinishScene();
        }
    }
    uint32_t Pixel(int x, int y) {
        IDirectDrawSurface7* pkBack = m_kFix->GetBackSurface();
        DDSURFACEDESC2 kDesc{};
        kDesc.dwSize = sizeof kDesc;
        EXPECT_EQ(DD_OK, pkBack->Lock(nullptr, &kDesc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr));
        uint32_t v = 0;
        std::memcpy(&v, static_cast<uint8_t*>(kDesc.lpSurface) + y * kDesc.lPitch + x * 4, 4);
        pkBack->Unlock(nullptr);
        return v & 0xFFFFFF;
    }
    uint32_t Centre() { return Pixel(kW / 2, kH / 2); }
    void ExpectBlackCorners() {
        EXPECT_TRUE(Near(Pixel(1, 1), 0));
        EXPECT_TRUE(Near(Pixel(kW - 2, kH - 2), 0));
    }
    // A quad facing the camera at distance 5, y and z in -1..1.
    static NiTriShape* Quad(bool bNormals, bool bTexture, NiRgba* pkColours = nullptr) {
        return new NiTriShape(new NiTriShapeData(
            4, Array<NiVec3>({{5, -1, -1}, {5, -1, 1}, {5, 1, 1}, {5, 1, -1}}),
            bNormals ? Array<NiVec3>({{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}) : nullptr, pkColours,
            bTexture ? Array<NiVec2>({{0, 1}, {1, 1}, {1, 0}, {0, 0}}) : nullptr, 2,
            Array<uint16_t>({0, 1, 2, 0, 2, 3})));
    }
    static NiVertexColorProperty* Unlit() {
        auto* p = new NiVertexColorProperty;
        p->SetSourceMode(NiVertexColorProperty::SOURCE_EMISSIVE);
        p->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
        return p;
    }
};

TEST_F(GlScene, LitTexturedQuad) {
    NiTriShape* pkQuad = Quad(true, true);
    auto* pkTexture = new NiTextureProperty;
    pkTexture->SetImage(SolidImage(16, 16, 0, 255, 0));
    auto* pkMode = new NiTextureModeProperty;
    pkMode->SetApplyMode(NiTextureModeProperty::APPLY_MODULATE);
    auto* pkMaterial = new NiMaterialProperty;
    pkMaterial->SetDiffuseColor(NiRgb(1, 1, 1));
    pkMaterial->SetAmbientColor(NiRgb(0, 0, 0));
    pkMaterial->SetEmittance(NiRgb(0, 0, 0));
    pkQuad->AttachProperty(pkTexture);
    pkQuad->AttachProperty(pkMode);
    pkQuad->AttachProperty(pkMaterial);
    m_spRoot->InsertChild(pkQuad);
    auto* pkLight = new NiDirectionalLight;  // shines along +X, onto the quad
    pkLight->m_amb = NiRgb(0, 0, 0);
    m_spRoot->InsertChild(pkLight);
    m_spRoot->AttachEffect(pkLight);
    Draw();
    EXPECT_TRUE(Near(Centre(), 0x00FF00));
    ExpectBlackCorners();
    // Half the light: half the green.
    pkLight->m_fDimmer = 0.5f;
    pkLight->revision++;
    Draw();
    EXPECT_TRUE(Near(Centre(), 0x008000));
}

TEST_F(GlScene, MultiTexturedFoggedQuad) {
    NiTriShape* pkQuad = Quad(false, true);
    auto* pkTexture = new NiTextureProperty;
    pkTexture->SetImage(SolidImage(16, 16, 255, 255, 255));
    auto* pkMulti = new NiMultiTextureProperty;
    auto* pkDark = new NiMultiTextureMap;
    pkDark->m_spImage = SolidImage(16, 16, 128, 128, 128);
    pkMulti->SetMap(NiMultiTextureProperty::DARK_INDEX, pkDark);
    auto* pkMode = new NiTextureModeProperty;
    pkMode->SetApplyMode(NiTextureModeProperty::APPLY_REPLACE);  // drawn unlit
    pkQuad->AttachProperty(pkTexture);
    pkQuad->AttachProperty(pkMulti);
    pkQuad->AttachProperty(pkMode);
    m_spRoot->InsertChild(pkQuad);
    Draw();
    EXPECT_TRUE(Near(Centre(), 0x808080));
    ExpectBlackCorners();
    // Linear fog from the near to the far plane: at 5 of 1..9, half fogged.
    auto* pkFog = new NiFogProperty;
    pkFog->SetFog(true);
    pkFog->SetDepth(1.0f);
    pkFog->SetFogColor(NiRgb(0, 0, 1));
    pkQuad->AttachProperty(pkFog);
    Draw();
    EXPECT_TRUE(Near(Centre(), 0x4040C0, 24));
}

TEST_F(GlScene, StripLinesAndParticles) {
    auto* pkStrip = new NiTriStrip(new NiTriStripData(
        4, Array<NiVec3>({{5, -1, -1}, {5, -1, 1}, {5, 1, -1}, {5, 1, 1}}), nullptr,
        Array<NiRgba>({{1, 1, 0, 1}, {1, 1, 0, 1}, {1, 1, 0, 1}, {1, 1, 0, 1}}), nullptr));
    pkStrip->AttachProperty(Unlit());
    m_spRoot->InsertChild(pkStrip);
    Draw();
    EXPECT_TRUE(Near(Centre(), 0xFFFF00));
    ExpectBlackCorners();
    m_spRoot->RemoveChild(pkStrip);

    auto* pkLines = new NiLines(2, Array<NiVec3>({{5, -1.5f, 0}, {5, 1.5f, 0}}),
                                Array<NiRgba>({{1, 1, 1, 1}, {1, 1, 1, 1}}), nullptr, Array<uint8_t>({1, 0}));
    pkLines->AttachProperty(Unlit());
    m_spRoot->InsertChild(pkLines);
    Draw();
    const bool bLine = Near(Pixel(kW / 2, kH / 2), 0xFFFFFF, 40) || Near(Pixel(kW / 2 - 1, kH / 2), 0xFFFFFF, 40);
    EXPECT_TRUE(bLine);
    EXPECT_TRUE(Near(Pixel(kW / 2 + 8, kH / 2), 0));
    m_spRoot->RemoveChild(pkLines);

    auto* pkParticles = new NiParticles(1, Array<NiVec3>({{5, 0, 0}}), nullptr, Array<NiRgba>({{1, 0, 1, 1}}));
    pkParticles->AttachProperty(Unlit());
    m_spRoot->InsertChild(pkParticles);
    Draw();
    EXPECT_TRUE(Near(Centre(), 0xFF00FF));
    ExpectBlackCorners();
}

TEST_F(GlScene, ScreenPolygonCoversItsPartOfTheViewport) {
    States kStates({Unlit()});
    const NiVec3 akPoints[4] = {{0.25f, 0.25f, 1}, {0.75f, 0.25f, 1}, {0.75f, 0.75f, 1}, {0.25f, 0.75f, 1}};
    const NiRgba akColours[4] = {{0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}};
    Draw([&] {
        m_kFix->SetPropertyState(kStates.m_pkState);
        EXPECT_TRUE(m_kFix->DrawScreenPolygon(4, akPoints, nullptr, akColours));
    });
    EXPECT_TRUE(Near(Centre(), 0x00FFFF));
    EXPECT_TRUE(Near(Pixel(kW / 2, kH / 8), 0));  // above the polygon
    ExpectBlackCorners();
}

TEST_F(GlScene, ClippedProjectedLightLightsOnlyTheFrontOfItsPlane) {
    NiTriShape* pkQuad = Quad(true, true);
    auto* pkTexture = new NiTextureProperty;
    pkTexture->SetImage(SolidImage(16, 16, 192, 192, 192));
    auto* pkMode = new NiTextureModeProperty;
    pkMode->SetApplyMode(NiTextureModeProperty::APPLY_REPLACE);
    pkQuad->AttachProperty(pkTexture);
    pkQuad->AttachProperty(pkMode);
    m_spRoot->InsertChild(pkQuad);
    // A light projected onto the quad, cut by the plane z = 0 (+Z is the screen's right).
    auto* pkLight = new NiTextureEffect;
    pkLight->SetImage(SolidImage(16, 16, 255, 255, 255));
    pkLight->m_eTextureMode = NiTextureEffect::PROJECTED_LIGHT;
    pkLight->m_bPlaneEnable = true;
    pkLight->m_modelPlane = NiPlaneEq(NiVec3(0, 0, 1), 0.0f);
    m_spRoot->InsertChild(pkLight);
    m_spRoot->AttachEffect(pkLight);
    Draw();
    EXPECT_TRUE(Near(Pixel(kW / 2 + 6, kH / 2), 0xC0C0C0));  // lit, then the base modulates
    EXPECT_TRUE(Near(Pixel(kW / 2 - 6, kH / 2), 0));         // behind the plane: no light
    ExpectBlackCorners();
}

TEST_F(GlScene, BlitClipsOnEveryEdge) {
    m_kFix->ClearTargets(nullptr, NiRender::CLEAR_COLOUR);
    NiRef<NiImage> spImage = SolidImage(32, 32, 255, 0, 0);
    EXPECT_TRUE(m_kFix->BlitImage(spImage, nullptr, -16, -16, false));
    EXPECT_TRUE(Near(Pixel(0, 0), 0xFF0000));
    EXPECT_TRUE(Near(Pixel(15, 15), 0xFF0000));
    EXPECT_TRUE(Near(Pixel(17, 17), 0));
    EXPECT_TRUE(m_kFix->BlitImage(spImage, nullptr, kW - 4, kH - 4, false));
    EXPECT_TRUE(Near(Pixel(kW - 1, kH - 1), 0xFF0000));
    EXPECT_FALSE(m_kFix->BlitImage(spImage, nullptr, kW + 5, 0, false));
    const NiPixelRect kInverted{20, 10, 0, 8};
    EXPECT_FALSE(m_kFix->BlitImage(spImage, &kInverted, 0, 0, false));
}

}  // namespace

namespace {

TEST(GlPresent, FullScreenAndWindowedFramesReachTheDisplay) {
    for (uint32_t uiMode : {NiD3DRender::MODE_FULLSCREEN, NiD3DRender::MODE_WINDOWED}) {
        const int iW = uiMode == NiD3DRender::MODE_FULLSCREEN ? 640 : 48;
        const int iH = uiMode == NiD3DRender::MODE_FULLSCREEN ? 480 : 32;
        RendererFixture kFix(d3d7::Backend::OpenGL, 19, iW, iH, uiMode);
        ASSERT_TRUE(kFix.m_spRender) << NiD3DGetLastError();
        kFix->SetClearColour(NiRgb(0.0f, 1.0f, 0.0f));
        ASSERT_TRUE(kFix->ClearTargets(nullptr, NiRender::CLEAR_COLOUR | NiRender::CLEAR_DEPTH));
        ASSERT_TRUE(kFix->PresentFrame());
        std::vector<uint32_t> kPixels;
        int iOutW = 0, iOutH = 0;
        ASSERT_TRUE(d3d7::ReadPresentedImage(kPixels, iOutW, iOutH));
        ASSERT_FALSE(kPixels.empty());
        EXPECT_TRUE(Near(kPixels[kPixels.size() / 2] & 0xFFFFFF, 0x00FF00)) << uiMode;
    }
}

}  // namespace
