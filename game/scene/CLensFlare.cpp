#include "game/scene/CLensFlare.h"

#include <cmath>

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiDitherProperty.h"
#include "engine/core/NiImage.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiTextureModeProperty.h"
#include "engine/core/NiTextureProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/render/NiRender.h"
#include "game/scene/CTextureCache.h"
#include "game/scene/RenderHelpers.h"

namespace {

struct ElementSpec {
    float m_fSize;
    float m_fR, m_fG, m_fB, m_fAlpha;
    float m_fPosition;
};

const ElementSpec s_akElements[CLensFlare::ELEMENT_COUNT] = {
    {0.1f, 1.0f, 0.9f, 0.9f, 0.8f, 0.8f},   {0.09f, 0.6f, 1.0f, 0.8f, 0.8f, 0.75f},
    {0.05f, 0.3f, 1.0f, 1.0f, 0.9f, 0.7f},  {0.4f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
    {0.26f, 0.6f, 0.6f, 1.0f, 0.9f, 0.2f},  {0.04f, 1.0f, 1.0f, 1.0f, 0.9f, -0.5f},
    {0.17f, 0.5f, 1.0f, 0.5f, 0.7f, -0.52f}, {0.4f, 1.0f, 1.0f, 1.0f, 0.8f, -0.8f},
};

constexpr float POLYGON_DEPTH = 0.0001f;
// The dazzle aims at (0.5 - |sun x offset|) x this: 18000 with the sun at the centre.
constexpr float DAZZLE_SCALE = 36000.0f;

// One dither property for every flare of the run.
NiDitherProperty* SharedDither()
{
    static NiRef<NiDitherProperty> s_spDither = [] {
        auto* pkDither = new NiDitherProperty();
        pkDither->SetDithering(true);
        return NiRef<NiDitherProperty>(pkDither);
    }();
    return s_spDither;
}

}  // namespace

void CLensFlareElement::Place(float fX, float fY)
{
    const float fAngle = (fX + fY) * 2.0f;
    const float c = std::cos(fAngle);
    const float s = std::sin(fAngle);
    const float h = -m_fSize / 2.0f;
    // Corners of the square about its centre, in the order of the texture coordinates.
    const float afCorner[4][2] = {{h, h}, {-h, h}, {-h, -h}, {h, -h}};
    NiVec3* pkVertex = m_spPolygon->m_pVertex;
    for (int i = 0; i < 4; ++i) {
        const float u = afCorner[i][0], v = afCorner[i][1];
        pkVertex[i].x = (u * c - v * s) * m_fWidthFactor + fX + 0.5f;
        pkVertex[i].y = (u * s + v * c) + fY + 0.5f;
        pkVertex[i].z = POLYGON_DEPTH;
    }
}

CLensFlare::CLensFlare(NiRender* pkRenderer, const std::string& kTracksFolder) : m_pkRenderer(pkRenderer)
{
    m_spImage = CTextureCache::Get().GetTexture((kTracksFolder + IMAGE_NAME).c_str());
    if (m_spImage && m_pkRenderer)
        m_pkRenderer->LoadTexture(m_spImage, true, false);
    const NiVec3 akVertex[4] = {};
    const NiVec2 akTexture[4] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    for (const ElementSpec& kSpec : s_akElements) {
        CLensFlareElement kElement;
        kElement.m_spPolygon = new NiScreenPolygon(4, akVertex, akTexture, nullptr);
        kElement.m_fSize = kSpec.m_fSize;
        kElement.m_fPositionFactor = kSpec.m_fPosition;
        NiPropertyState* pkState = kElement.m_spPolygon->GetPropertyState();
        auto* pkTexture = new NiTextureProperty();
        pkTexture->SetImage(m_spImage);
        pkState->SetProperty(pkTexture);
        auto* pkMode = new NiTextureModeProperty();
        pkMode->SetApplyMode(NiTextureModeProperty::APPLY_MODULATE);
        pkMode->SetFilterMode(NiTextureModeProperty::FILTER_BILERP);
        pkMode->SetClampMode(NiTextureModeProperty::CLAMP_S_CLAMP_T);
        pkState->SetProperty(pkMode);
        auto* pkColour = new NiVertexColorProperty();
        pkColour->SetSourceMode(NiVertexColorProperty::SOURCE_IGNORE);
        pkColour->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
        pkState->SetProperty(pkColour);
        auto* pkMaterial = new NiMaterialProperty();
        pkMaterial->SetEmittance(NiRgb(kSpec.m_fR, kSpec.m_fG, kSpec.m_fB));
        pkMaterial->SetAlpha(kSpec.m_fAlpha);
        pkState->SetProperty(pkMaterial);
        auto* pkAlpha = new NiAlphaProperty();
        pkAlpha->SetAlphaBlending(true);
        pkAlpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
        pkAlpha->SetDestBlendMode(NiAlphaProperty::ALPHA_ONE);
        pkState->SetProperty(pkAlpha);
        pkState->SetProperty(SharedDither());
        kElement.Place(0.0f, 0.0f);
        m_kElements.push_back(kElement);
    }
}

CLensFlare::~CLensFlare()
{
    SetGammaOffset(m_pkRenderer, 0);
}

void CLensFlare::SetSunPosition(float fX, float fY)
{
    m_fSunX = fX - 0.5f;
    m_fSunY = fY - 0.5f;
    for (CLensFlareElement& kElement : m_kElements)
        kElement.Place(m_fSunX * kElement.m_fPositionFactor, m_fSunY * kElement.m_fPositionFactor);
}

void CLensFlare::Draw(bool bApplyGamma)
{
    int iTarget = 0;
    if (m_bVisible) {
        for (CLensFlareElement& kElement : m_kElements)
            kElement.m_spPolygon->Draw(m_pkRenderer);
        iTarget = static_cast<int>((0.5f - std::fabs(m_fSunX)) * DAZZLE_SCALE);
    }
    m_iDazzle = (iTarget + 9 * m_iDazzle) / 10;
    if (bApplyGamma)
        SetGammaOffset(m_pkRenderer, m_iDazzle);
}
