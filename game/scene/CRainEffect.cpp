#include "game/scene/CRainEffect.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiDitherProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/geometry/NiTriShape.h"
#include "engine/geometry/NiTriShapeData.h"
#include "engine/render/NiRender.h"
#include "platform/win32/Crt.h"

namespace {

CRainEffect* g_pkCurrentRain = nullptr;

constexpr int VERTEX_COUNT = CRainEffect::STREAK_COUNT * 3;

// One draw from the shared generator, 0 to 1.
float Unit()
{
    return static_cast<float>(CrtRand()) / static_cast<float>(CRT_RAND_MAX);
}

}  // namespace

void RainStreak::Respawn()
{
    m_fX = Unit() * 200.0f + 30.0f;
    // Farther streaks spread wider so that they cover the same part of the screen.
    const float s = m_fX / 30.0f;
    m_fY = Unit() * 10.0f * s;
    m_fZ = (Unit() * 32.0f - 16.0f) * s;
    m_pkVertices[0].x = m_pkVertices[1].x = m_pkVertices[2].x = m_fX;
    m_pkVertices[0].z = m_fZ;
    m_pkVertices[1].z = m_fZ + CRainEffect::STREAK_HALF_WIDTH;
    m_pkVertices[2].z = m_fZ - CRainEffect::STREAK_HALF_WIDTH;
    m_pkColours[0].a = Unit() * 0.3f + 0.15f;
    m_ucActive = 1;
}

CRainEffect* CRainEffect::GetCurrent() { return g_pkCurrentRain; }

CRainEffect::CRainEffect(NiRender* pkRenderer)
{
    g_pkCurrentRain = this;
    m_spRoot = new NiNode();
    m_spRoot->AssignName("Rain");

    // The rain's own camera looks along +x with y up; its scene is the rain alone.
    m_spCamera = new NiCamera();
    m_spCamera->SetViewport(NiViewport{0.0f, 1.0f, 1.0f, 0.0f});
    m_spCamera->SetScene(m_spRoot);
    m_spCamera->SetRenderer(pkRenderer);
    NiFrustum kFrustum;
    kFrustum.m_fLeft = -0.55f;
    kFrustum.m_fRight = 0.55f;
    kFrustum.m_fTop = 0.41f;
    kFrustum.m_fBottom = -0.41f;
    kFrustum.m_fNear = 2.0f;
    kFrustum.m_fFar = 3000.0f;
    m_spCamera->SetFrustum(kFrustum);
    m_spCamera->m_localTranslate = NiVec3(0.0f, 0.0f, 0.0f);
    m_spCamera->UpdateSubtree(0.0f);
    m_spCamera->AimAt(NiVec3(200.0f, 0.0f, 0.0f), NiVec3(0.0f, 1.0f, 0.0f));
    m_spCamera->UpdateSubtree(0.0f);

    // The arrays go to the geometry data, which frees them; the streaks point into them.
    auto* pkVertices = new NiVec3[VERTEX_COUNT];
    auto* pkColours = new NiRgba[VERTEX_COUNT];
    auto* pkTexture = new NiVec2[VERTEX_COUNT];
    auto* pusList = new uint16_t[VERTEX_COUNT];
    for (int i = 0; i < STREAK_COUNT; ++i) {
        const int v = i * 3;
        pkColours[v] = NiRgba(0.8f, 0.8f, 1.0f, 0.0f);
        pkColours[v + 1] = pkColours[v + 2] = NiRgba(0.8f, 0.9f, 1.0f, 0.0f);
        pkTexture[v] = NiVec2(0.0f, 0.0f);
        pkTexture[v + 1] = NiVec2(1.0f, 0.0f);
        pkTexture[v + 2] = NiVec2(1.0f, 1.0f);
    }
    for (int v = 0; v < VERTEX_COUNT; ++v)
        pusList[v] = static_cast<uint16_t>(v);
    for (int i = 0; i < STREAK_COUNT; ++i) {
        RainStreak& kStreak = m_akStreaks[i];
        kStreak.m_pkVertices = pkVertices + i * 3;
        kStreak.m_pkColours = pkColours + i * 3;
        kStreak.Respawn();
        // The first streaks are spread over the whole height instead of starting together.
        kStreak.m_fY = Unit() * 150.0f - 75.0f;
        WriteHeights(kStreak);
    }
    auto* pkData = new NiTriShapeData(VERTEX_COUNT, pkVertices, nullptr, pkColours, pkTexture,
                                      STREAK_COUNT, pusList);
    m_pkGeometry = new NiTriShape(pkData);
    m_pkGeometry->AssignName("RainStreaks");
    // The rain fills the view wherever its camera looks: it is never culled.
    pkData->m_bound = NiBoundSphere(NiVec3(), 100000.0f);
    m_spRoot->InsertChild(m_pkGeometry);
    m_spRoot->UpdateSubtree(0.0f);
    pkData->MarkChanged();

    auto* pkColour = new NiVertexColorProperty();
    pkColour->SetSourceMode(NiVertexColorProperty::SOURCE_EMISSIVE);
    pkColour->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
    m_pkGeometry->AttachProperty(pkColour);
    auto* pkAlpha = new NiAlphaProperty();
    pkAlpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
    pkAlpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
    pkAlpha->SetAlphaTesting(false);
    pkAlpha->SetAlphaBlending(true);
    m_pkGeometry->AttachProperty(pkAlpha);
    auto* pkDepth = new NiZBufferProperty();
    pkDepth->SetZBufferTest(true);
    pkDepth->SetZBufferWrite(false);
    m_pkGeometry->AttachProperty(pkDepth);
    auto* pkDither = new NiDitherProperty();
    pkDither->SetDithering(true);
    m_pkGeometry->AttachProperty(pkDither);
    m_pkGeometry->RefreshPropertyState();
    m_bRespawn = true;
}

CRainEffect::~CRainEffect()
{
    if (g_pkCurrentRain == this)
        g_pkCurrentRain = nullptr;
    if (m_spCamera)
        m_spCamera->SetScene(nullptr);
    m_spCamera = nullptr;
    m_spRoot = nullptr;
}

void CRainEffect::WriteHeights(RainStreak& kStreak) const
{
    kStreak.m_pkVertices[0].y = kStreak.m_fY;
    kStreak.m_pkVertices[1].y = kStreak.m_pkVertices[2].y = kStreak.m_fY + STREAK_LENGTH;
}

void CRainEffect::Update(float fFrameTime)
{
    for (RainStreak& kStreak : m_akStreaks) {
        if (kStreak.m_ucActive)
            kStreak.m_fY -= FALL_SPEED * fFrameTime;
        if (m_bRespawn && kStreak.m_fY < BOTTOM)
            kStreak.Respawn();
        WriteHeights(kStreak);
    }
    m_pkGeometry->ModelData()->MarkChanged();
    m_pkGeometry->UpdateSubtree(0.0f);
}

void CRainEffect::Render()
{
    m_spCamera->DrawScene();
}

int CRainEffect::CountVisible() const
{
    int n = 0;
    for (const RainStreak& kStreak : m_akStreaks)
        n += kStreak.m_fY >= BOTTOM ? 1 : 0;
    return n;
}
