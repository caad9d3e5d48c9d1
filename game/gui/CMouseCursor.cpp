// CMouseCursor: the menus' animated pointer.
#include "game/gui/CMouseCursor.h"

#include <cstdio>

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/render/NiCamera.h"
#include "engine/render/NiRender.h"
#include "game/gui/CScreenManager.h"
#include "game/scene/CTextureCache.h"

CMouseCursor::CMouseCursor()
{
    auto* pkMode = new NiTextureModeProperty;
    pkMode->SetApplyMode(NiTextureModeProperty::APPLY_MODULATE);
    pkMode->SetFilterMode(NiTextureModeProperty::FILTER_BILERP);
    pkMode->SetClampMode(NiTextureModeProperty::CLAMP_S_CLAMP_T);
    auto* pkColours = new NiVertexColorProperty;
    pkColours->SetSourceMode(NiVertexColorProperty::SOURCE_EMISSIVE);
    pkColours->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
    auto* pkDepth = new NiZBufferProperty;
    pkDepth->SetZBufferTest(false);
    pkDepth->SetZBufferWrite(false);
    auto* pkAlpha = new NiAlphaProperty;
    pkAlpha->SetAlphaBlending(true);
    pkAlpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
    pkAlpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
    pkAlpha->SetAlphaTesting(false);
    pkAlpha->SetTestMode(NiAlphaProperty::TEST_ALWAYS);

    const NiVec3 akPositions[4] = {};
    const NiVec2 akTexture[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const NiRgba akColours[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    m_spPolygon = new NiScreenPolygon(4, akPositions, akTexture, akColours);
    NiPropertyState* pkState = m_spPolygon->GetPropertyState();
    pkState->SetProperty(pkMode);
    pkState->SetProperty(pkColours);
    pkState->SetProperty(pkDepth);
    pkState->SetProperty(pkAlpha);
    m_spTexture = new NiTextureProperty;
    pkState->SetProperty(m_spTexture);

    m_spFlip = new NiFlipController;
    for (int i = 0; i < IMAGE_COUNT; ++i) {
        char acName[64];
        std::snprintf(acName, sizeof acName, IMAGE_FORMAT, i + 1);
        m_spFlip->SetImageAt(CTextureCache::Get().GetTexture(acName), static_cast<uint32_t>(i));
    }
    m_spFlip->SetFrameInterval(FRAME_INTERVAL);
    m_spFlip->SetStartKeyTime(0.0f);
    m_spFlip->SetAnimType(NiTimeController::APP_INIT);
    m_spFlip->SetCycleType(NiTimeController::LOOP);
    m_spFlip->AttachToTarget(m_spTexture);
    NiTimeController::ActivateSubtree(m_spTexture);

    CScreenManager* pkScreens = GetScreenManager();
    SetPosition(pkScreens->GetMouseX(), pkScreens->GetMouseY());
}

CMouseCursor::~CMouseCursor()
{
    if (m_spFlip && m_spTexture && m_spFlip->GetTarget() == m_spTexture)
        m_spTexture->UnlinkController(m_spFlip);
}

void CMouseCursor::SetPosition(float fX, float fY)
{
    NiVec3* pkVertex = m_spPolygon->m_pVertex;
    pkVertex[0] = NiVec3(fX, fY - SIZE, 1.0f);
    pkVertex[1] = NiVec3(fX + SIZE, fY - SIZE, 1.0f);
    pkVertex[2] = NiVec3(fX + SIZE, fY, 1.0f);
    pkVertex[3] = NiVec3(fX, fY, 1.0f);
}

void CMouseCursor::Update(float fTime)
{
    m_spFlip->SetCycleType(GetScreenManager()->IsHover() ? NiTimeController::LOOP : NiTimeController::CLAMP);
    m_spFlip->AdvanceTo(fTime);
}

void CMouseCursor::Draw(NiCamera* pkCamera)
{
    NiRender* pkRenderer = pkCamera ? pkCamera->GetRenderer() : nullptr;
    if (!pkRenderer)
        return;
    pkRenderer->StartScene(pkCamera);
    m_spPolygon->Draw(pkRenderer);
    pkRenderer->FinishScene();
}
