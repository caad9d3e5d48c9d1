// Eight karts on a generated track drawn through the GL back end: the karts show in the
// picture and their shadows darken the ground beside them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "engine/core/NiVertexColorProperty.h"
#include "engine/render/NiCamera.h"
#include "engine/render/d3d/tests/D3DTestSupport.h"
#include "game/career/CReplayFrame.h"
#include "game/scene/CKartSet.h"
#include "game/scene/CKartShadows.h"
#include "game/scene/CKartVisual.h"
#include "game/scene/tests/KartTestSupport.h"
#include "game/shell/CRenderSettings.h"

namespace {

constexpr int kW = 96, kH = 72;
constexpr float EYE_HEIGHT = 12.0f;

class GlTrack : public IKartSetHost, public IKartTextureCache {
public:
    NiNode* GetTrackRoot() override { return m_spRoot; }
    std::string GetTrackPath() override { return "tracks/gl"; }
    IKartTrackSectors* GetTrackSectors() override { return nullptr; }
    uint8_t GetCameraSector() override { return IKartTrackSectors::NO_SECTOR; }
    const std::vector<std::array<float, 2>>& GetKartMapCoordinates() override { return m_kUv; }
    // White for every skin; the shadow texture is black (its vertex alpha makes it a
    // half-dark shadow).
    NiImage* GetTexture(const char* pcFile) override {
        NiRef<NiImage>& rspImage = m_kImages[pcFile];
        if (!rspImage) {
            rspImage = std::strstr(pcFile, "SHADOW") ? d3dtest::SolidImage(4, 4, 0, 0, 0, 255)
                                                     : d3dtest::SolidImage(4, 4, 255, 255, 255);
        }
        return rspImage;
    }
    NiRef<NiNode> m_spRoot;
    std::vector<std::array<float, 2>> m_kUv;
    std::map<std::string, NiRef<NiImage>> m_kImages;
};

// Grid slot n (1..8): two rows of four karts.
NiVec3 GridPoint(int n) {
    return NiVec3(((n - 1) % 4) * 2.5f - 3.75f, 0.0f, ((n - 1) / 4) * 4.0f - 2.0f);
}

class KartRaceGlTest : public karttest::WorkingFolderTest {
protected:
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
    // The pixel a ground point falls on: the camera looks down from EYE_HEIGHT with world
    // +x up the screen and +z to the right.
    uint32_t PixelAt(const NiVec3& kPoint) {
        const float fRight = kPoint.z / (EYE_HEIGHT * 0.5f);  // -1..1
        const float fUp = kPoint.x / (EYE_HEIGHT * 0.375f);
        return Pixel(static_cast<int>((fRight + 1) * 0.5f * kW),
                     static_cast<int>((1 - fUp) * 0.5f * kH));
    }

    d3dtest::RendererFixture m_kFix{d3d7::Backend::OpenGL, 3, kW, kH};
};

TEST_F(KartRaceGlTest, EightKartsAndTheirShadowsShowOnTheGround) {
    d3dtest::EnsureClasses();
    ASSERT_TRUE(m_kFix.m_spRender);
    karttest::WriteModel("data/kart/gl_kart.nif", karttest::MakeKartModel());

    // The track: a grey ground and the eight grid nodes.
    GlTrack kTrack;
    kTrack.m_spRoot = karttest::MakeNode("track");
    auto* pkColours = new NiRgba[4];
    for (int i = 0; i < 4; ++i) pkColours[i] = NiRgba(0.5f, 0.5f, 0.5f, 1);
    auto* pkGround = new NiTriShape(
        4, new NiVec3[4]{{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}}, nullptr, pkColours,
        nullptr, 2, new uint16_t[6]{0, 2, 1, 0, 3, 2});
    auto* pkUnlit = new NiVertexColorProperty;
    pkUnlit->SetSourceMode(NiVertexColorProperty::SOURCE_EMISSIVE);
    pkUnlit->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
    kTrack.m_spRoot->AttachProperty(pkUnlit);
    kTrack.m_spRoot->InsertChild(pkGround);
    for (int n = 1; n <= 8; ++n) {
        char acName[sizeof("start0-2147483648")];  // any int fits
        std::snprintf(acName, sizeof(acName), "start0%i", n);
        NiNode* pkStart = karttest::MakeNode(acName);
        pkStart->m_localTranslate = GridPoint(n);
        kTrack.m_spRoot->InsertChild(pkStart);
    }

    CRenderSettings kSettings;
    KartSceneLinks kLinks;
    kLinks.pkTextures = &kTrack;
    kLinks.pkSettings = &kSettings;
    CKartSet kSet(kTrack, kLinks);
    for (int i = 0; i < 8; ++i) kSet.SetKartEntry(i, "data/kart/gl_kart.nif", "k.tga", "p.tga", i, 0, "c.tga");
    kSet.SetKartCount(8);
    ASSERT_TRUE(kSet.Load());
    kSet.Start();
    // Each kart on its slot; the physics' shadow points: a 2 x 2 square 1.2 to the right.
    for (int i = 0; i < 8; ++i) {
        CReplayFrame kFrame;
        kFrame.m_kPosition = kSet.GetGridPosition(i);
        for (int e = 0; e < 4; ++e) {
            kFrame.m_akWheelPosition[e] = kFrame.m_kPosition + kSet.GetVisual(i)->GetWheelOffset(e);
        }
        kSet.GetVisual(i)->ApplyFrame(kFrame);
        NiVec3* pkPoints = kSet.GetVisual(i)->GetShadow()->GetPoints();
        const NiVec3 kCentre = kFrame.m_kPosition + NiVec3(0, -0.2f, 1.2f);
        const NiVec3 akCorners[4] = {{1, 0, 1}, {-1, 0, 1}, {-1, 0, -1}, {1, 0, -1}};
        for (int c = 0; c < 4; ++c) pkPoints[c] = kCentre + akCorners[c];
    }
    kSet.Update(0.5f);

    NiRef<NiCamera> spCamera = new NiCamera;
    spCamera->SetFrustum(NiFrustum{-0.5f, 0.5f, 0.375f, -0.375f, 1.0f, 40.0f});
    spCamera->m_localTranslate = NiVec3(0, EYE_HEIGHT, 0);
    // Looking down (-y) with +x up the screen and +z to the right.
    spCamera->m_localRotate = NiMat3(NiVec3(0, -1, 0), NiVec3(1, 0, 0), NiVec3(0, 0, 1));
    spCamera->SetRenderer(m_kFix.m_spRender);
    ASSERT_TRUE(spCamera->SetScene(kTrack.m_spRoot));
    kTrack.m_spRoot->UpdateSubtree(0.5f);
    kTrack.m_spRoot->RefreshPropertyState();
    kTrack.m_spRoot->RefreshEffectState();
    spCamera->UpdateSubtree(0.0f);
    m_kFix->SetClearColour(NiRgb(0, 0, 1));
    m_kFix->ClearTargets(nullptr, NiRender::CLEAR_COLOUR | NiRender::CLEAR_DEPTH);
    spCamera->DrawScene();

    const uint32_t uiGround = PixelAt(NiVec3(0, 0, 5.5f));
    EXPECT_NEAR(static_cast<int>(uiGround & 255), 128, 12);
    for (int n = 1; n <= 8; ++n) {
        const NiVec3 kKart = GridPoint(n);
        const uint32_t uiKart = PixelAt(kKart);
        const uint32_t uiShadow = PixelAt(kKart + NiVec3(0, 0, 1.9f));
        EXPECT_NE(uiKart, uiGround) << "kart " << n << " is not drawn";
        // Darker than the ground, not black: a half-transparent shadow.
        EXPECT_LT(static_cast<int>(uiShadow & 255), static_cast<int>(uiGround & 255) - 30) << "kart " << n;
        EXPECT_GT(static_cast<int>(uiShadow & 255), 10) << "kart " << n;
    }
    spCamera->SetScene(nullptr);
}

}  // namespace
