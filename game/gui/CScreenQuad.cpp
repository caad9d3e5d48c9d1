// Screen quads and tiles.
#include "game/gui/CScreenQuad.h"

#include "game/gui/CGuiSharedProperties.h"
#include "game/gui/CScreenManager.h"

CScreenQuad::CScreenQuad(float fX, float fY, float fZ, float fWidth, float fHeight)
    : m_fX(fX), m_fY(fY), m_fZ(fZ), m_fWidth(fWidth), m_fHeight(fHeight)
{
    const NiVec3 akPositions[4] = {
        {fX, fY, fZ}, {fX + fWidth, fY, fZ}, {fX + fWidth, fY + fHeight, fZ}, {fX, fY + fHeight, fZ}};
    const NiVec2 akTexture[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const NiRgba akColours[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    m_spPolygon = new NiScreenPolygon(4, akPositions, akTexture, akColours);
    m_spTexture = new NiTextureProperty;
    NiPropertyState* pkState = m_spPolygon->GetPropertyState();
    pkState->SetProperty(CGuiSharedProperties::GetTextureMode());
    pkState->SetProperty(CGuiSharedProperties::GetDither());
    pkState->SetProperty(CGuiSharedProperties::GetVertexColour());
    pkState->SetProperty(m_spTexture);
}

CScreenQuad::~CScreenQuad() = default;

CScreenQuad* CScreenQuad::MakeTile(const NiRawImageData* pkSource, uint32_t uiColumn, uint32_t uiRow,
                                   uint32_t uiWidth, uint32_t uiHeight, float fX, float fY, float fZ,
                                   float fWidth, float fHeight, bool bOpaque)
{
    if (!pkSource || pkSource->GetWidth() == 0 || pkSource->GetHeight() == 0)
        return nullptr;
    // The tile keeps the source's pixel format; a palettised source is copied as RGBA (a
    // copy into palettised pixels is not offered), with index colours and full alpha.
    const NiRawImageData::Format eFormat = pkSource->GetFormat() == NiRawImageData::FORMAT_PALETTIZED
                                               ? NiRawImageData::FORMAT_RGBA
                                               : pkSource->GetFormat();
    NiRef<NiRawImageData> spPixels = new NiRawImageData(eFormat, uiWidth, uiHeight);
    if (!spPixels->GetPixels() || !spPixels->BlitFrom(pkSource, uiColumn, uiRow, 1.0f))
        return nullptr;
    NiImage* pkImage = NiImage::CreateFromRawData(spPixels, NiImage::OPTION_OFF, NiImage::TEX_RGBA8888,
                                                  NiImage::OPTION_DEFAULT);
    const float fScaleX = fWidth / static_cast<float>(pkSource->GetWidth());
    const float fScaleY = fHeight / static_cast<float>(pkSource->GetHeight());
    const float fTileHeight = static_cast<float>(uiHeight) * fScaleY;
    auto* pkTile = new CScreenQuad(fX + static_cast<float>(uiColumn) * fScaleX,
                                   fY + fHeight - static_cast<float>(uiRow) * fScaleY - fTileHeight, fZ,
                                   static_cast<float>(uiWidth) * fScaleX, fTileHeight);
    pkTile->m_spTileImage = pkImage;
    pkTile->SetTexture(pkImage);
    NiPropertyState* pkState = pkTile->m_spPolygon->GetPropertyState();
    if (bOpaque) {
        pkState->SetProperty(CGuiSharedProperties::GetDepthWriteOnly());
    } else {
        pkState->SetProperty(CGuiSharedProperties::GetBlending());
        pkState->SetProperty(CGuiSharedProperties::GetDepthTested());
    }
    return pkTile;
}

void CScreenQuad::SetTexture(NiImage* pkImage)
{
    m_spTexture->SetImage(pkImage);
}

void CScreenQuad::EnableBlending()
{
    m_spPolygon->GetPropertyState()->SetProperty(CGuiSharedProperties::GetBlending());
}

void CScreenQuad::Draw()
{
    if (NiRender* pkRenderer = GetScreenManager()->GetRenderer())
        m_spPolygon->Draw(pkRenderer);
}

void CScreenQuad::SetColour(const NiRgba& kColour)
{
    if (!m_spPolygon->m_pColor)
        return;
    for (int i = 0; i < m_spPolygon->m_usVertices; ++i)
        m_spPolygon->m_pColor[i] = kColour;
}
