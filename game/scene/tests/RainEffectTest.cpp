// The rain overlay: streak placement at respawn, falling and respawning around the rain
// camera, the respawn switch, and drawing through the rain's own camera.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/NiCoreRegistration.h"
#include "engine/geometry/NiGeometryRegistration.h"
#include "engine/geometry/NiTriShape.h"
#include "engine/geometry/NiTriShapeData.h"
#include "engine/render/NiRenderRegistration.h"
#include "engine/render/testing/NiRecordingRender.h"
#include "game/scene/CRainEffect.h"
#include "platform/win32/Crt.h"

namespace {

struct RainEffectTest : ::testing::Test {
    NiRef<NiRecordingRender> m_spRender;
    void SetUp() override
    {
        static bool s_bRegistered = false;
        if (!s_bRegistered) {
            NiRegisterCoreClasses();
            NiRegisterGeometryClasses();
            NiRegisterRenderClasses();
            s_bRegistered = true;
        }
        m_spRender = new NiRecordingRender;
        CrtSrand(11);
    }
};

// Every streak lies where a respawn may put it: depth 30..230, height and side spread by
// the perspective factor, and the three vertices form the 3-unit streak.
void ExpectInVolume(const CRainEffect& kRain, int i, float fHighest)
{
    const RainStreak& k = kRain.GetStreak(i);
    const float s = k.m_fX / 30.0f;
    EXPECT_GE(k.m_fX, 30.0f);
    EXPECT_LE(k.m_fX, 230.0f);
    EXPECT_LE(k.m_fY, 10.0f * s + 1e-3f);
    EXPECT_GE(k.m_fY, fHighest);
    EXPECT_LE(std::abs(k.m_fZ), 16.0f * s + 1e-3f);
    EXPECT_EQ(k.m_pkVertices[0].y, k.m_fY);
    EXPECT_FLOAT_EQ(k.m_pkVertices[1].y, k.m_fY + 3.0f);
    EXPECT_FLOAT_EQ(k.m_pkVertices[1].z, k.m_fZ + 0.1f);
    EXPECT_FLOAT_EQ(k.m_pkVertices[2].z, k.m_fZ - 0.1f);
    EXPECT_GE(k.m_pkColours[0].a, 0.15f);
    EXPECT_LE(k.m_pkColours[0].a, 0.45f + 1e-6f);
    EXPECT_EQ(k.m_pkColours[1].a, 0.0f);
}

}  // namespace

TEST_F(RainEffectTest, StreaksStartSpreadOverTheHeightAndFallAtTheirSpeed)
{
    CRainEffect kRain(m_spRender);
    EXPECT_EQ(CRainEffect::GetCurrent(), &kRain);
    float fLow = 1e9f, fHigh = -1e9f;
    for (int i = 0; i < CRainEffect::STREAK_COUNT; ++i) {
        const RainStreak& k = kRain.GetStreak(i);
        fLow = std::min(fLow, k.m_fY);
        fHigh = std::max(fHigh, k.m_fY);
        EXPECT_GE(k.m_fY, -75.0f);
        EXPECT_LE(k.m_fY, 75.0f);
        EXPECT_GE(k.m_fX, 30.0f);
        EXPECT_LE(k.m_fX, 230.0f);
    }
    EXPECT_LT(fLow, -50.0f);
    EXPECT_GT(fHigh, 50.0f);

    // A frame of 0.05 s: 7 units down for every streak still above the bottom.
    float afBefore[CRainEffect::STREAK_COUNT];
    for (int i = 0; i < CRainEffect::STREAK_COUNT; ++i)
        afBefore[i] = kRain.GetStreak(i).m_fY;
    kRain.Update(0.05f);
    for (int i = 0; i < CRainEffect::STREAK_COUNT; ++i) {
        if (afBefore[i] - 7.0f >= CRainEffect::BOTTOM) {
            EXPECT_NEAR(kRain.GetStreak(i).m_fY, afBefore[i] - 7.0f, 1e-4f);
        } else {
            ExpectInVolume(kRain, i, 0.0f);  // came back at the top, in front of the camera
        }
    }
}

TEST_F(RainEffectTest, StreaksRespawnAroundTheRainCameraWhichLooksAlongX)
{
    CRainEffect kRain(m_spRender);
    NiCamera* pkCamera = kRain.GetCamera();
    // The view runs along +x, y up: the aim point is the screen centre, +y above it.
    float x = 0, y = 0;
    ASSERT_TRUE(pkCamera->WorldToScreen(NiVec3(200.0f, 0.0f, 0.0f), x, y));
    EXPECT_NEAR(x, 0.5f, 1e-4f);
    EXPECT_NEAR(y, 0.5f, 1e-4f);
    ASSERT_TRUE(pkCamera->WorldToScreen(NiVec3(200.0f, 20.0f, 0.0f), x, y));
    EXPECT_GT(y, 0.5f);

    // Seven seconds of 50 ms frames: every streak has respawned at least once.
    for (int f = 0; f < 140; ++f)
        kRain.Update(0.05f);
    int iOnScreen = 0;
    for (int i = 0; i < CRainEffect::STREAK_COUNT; ++i) {
        ExpectInVolume(kRain, i, CRainEffect::BOTTOM);
        const RainStreak& k = kRain.GetStreak(i);
        iOnScreen += pkCamera->WorldToScreen(k.m_pkVertices[0], x, y) ? 1 : 0;
    }
    // The volume is mostly in view: the rain covers the screen.
    EXPECT_GT(iOnScreen, CRainEffect::STREAK_COUNT / 3);
}

TEST_F(RainEffectTest, SwitchedOffTheRainRunsOutAndComesBackAtOnce)
{
    CRainEffect kRain(m_spRender);
    kRain.SetEnabled(false);
    for (int f = 0; f < 40; ++f)  // 2 s
        kRain.Update(0.05f);
    EXPECT_EQ(kRain.CountVisible(), 0);
    kRain.SetEnabled(true);
    kRain.Update(0.05f);
    EXPECT_EQ(kRain.CountVisible(), CRainEffect::STREAK_COUNT);
    for (int i = 0; i < CRainEffect::STREAK_COUNT; ++i)
        ExpectInVolume(kRain, i, 0.0f);
}

TEST_F(RainEffectTest, AZeroStepMovesNothingButMarksTheGeometryChanged)
{
    CRainEffect kRain(m_spRender);
    NiGeometryData* pkData = kRain.GetGeometry()->ModelData();
    const uint16_t usBefore = pkData->GetChangeCount();
    float afBefore[CRainEffect::STREAK_COUNT];
    for (int i = 0; i < CRainEffect::STREAK_COUNT; ++i)
        afBefore[i] = kRain.GetStreak(i).m_fY;
    kRain.Update(0.0f);
    for (int i = 0; i < CRainEffect::STREAK_COUNT; ++i) {
        if (afBefore[i] >= CRainEffect::BOTTOM) {
            EXPECT_EQ(kRain.GetStreak(i).m_fY, afBefore[i]);
        }
    }
    EXPECT_NE(pkData->GetChangeCount(), usBefore);
    EXPECT_NE(pkData->GetChangeCount(), 0);
}

TEST_F(RainEffectTest, DrawsOneShapeOfThreeHundredTrianglesThroughItsCameraAndLetsGo)
{
    {
        CRainEffect kRain(m_spRender);
        m_spRender->ClearLog();
        kRain.Render();
        EXPECT_EQ(m_spRender->Count("StartScene"), 1u);
        ASSERT_EQ(m_spRender->Count("DrawTriShape"), 1u);
        EXPECT_EQ(m_spRender->Count("FinishScene"), 1u);
        auto* pkData = static_cast<NiTriShapeData*>(kRain.GetGeometry()->ModelData());
        EXPECT_EQ(pkData->GetVertexCount(), 900);
        EXPECT_EQ(pkData->GetTriangleCount(), 300);
    }
    EXPECT_EQ(CRainEffect::GetCurrent(), nullptr);
}
