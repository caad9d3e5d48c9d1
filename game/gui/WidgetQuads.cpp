// Widget rectangles, their properties and state images.
#include "game/gui/WidgetQuads.h"

#include <cmath>

#include "engine/core/NiRawImageData.h"
#include "game/gui/BaseGUI.h"
#include "game/gui/CGuiSharedProperties.h"

namespace widget {

const NiVec2 WHOLE_IMAGE[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

NiScreenPolygon* MakeQuad(float fX, float fY, float fZ, float fWidth, float fHeight, const NiVec2 akTexture[4],
                          bool bColours)
{
    const NiVec3 akPositions[4] = {
        {fX, fY, fZ}, {fX + fWidth, fY, fZ}, {fX + fWidth, fY + fHeight, fZ}, {fX, fY + fHeight, fZ}};
    const NiRgba akColours[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    return new NiScreenPolygon(4, akPositions, akTexture, bColours ? akColours : nullptr);
}

void PlaceQuad(NiScreenPolygon* pkQuad, float fX, float fY, float fZ, float fWidth, float fHeight)
{
    if (!pkQuad || pkQuad->m_usVertices != 4)
        return;
    pkQuad->m_pVertex[0] = NiVec3(fX, fY, fZ);
    pkQuad->m_pVertex[1] = NiVec3(fX + fWidth, fY, fZ);
    pkQuad->m_pVertex[2] = NiVec3(fX + fWidth, fY + fHeight, fZ);
    pkQuad->m_pVertex[3] = NiVec3(fX, fY + fHeight, fZ);
}

void SetQuadAlpha(NiScreenPolygon* pkQuad, float fAlpha)
{
    if (!pkQuad || !pkQuad->m_pColor)
        return;
    for (int i = 0; i < pkQuad->m_usVertices; ++i)
        pkQuad->m_pColor[i] = NiRgba(1.0f, 1.0f, 1.0f, fAlpha);
}

void AttachImageProperties(NiScreenPolygon* pkQuad, NiTextureProperty* pkTexture, bool bDepth)
{
    NiPropertyState* pkState = pkQuad->GetPropertyState();
    pkState->SetProperty(pkTexture);
    pkState->SetProperty(CGuiSharedProperties::GetTextureMode());
    pkState->SetProperty(CGuiSharedProperties::GetVertexColour());
    pkState->SetProperty(CGuiSharedProperties::GetBlending());
    if (bDepth)
        pkState->SetProperty(CGuiSharedProperties::GetDepthTested());
}

NiImage* StateImage(const BaseGUI& kControl)
{
    NiImage* pkOver = kControl.GetImage(BaseGUI::IMAGE_OVER);
    NiImage* pkSelect = kControl.GetImage(BaseGUI::IMAGE_SELECT);
    if (kControl.IsOver() && pkOver)
        return pkOver;
    if ((kControl.IsPressed() || kControl.IsSelected()) && pkSelect)
        return pkSelect;
    return kControl.GetImage(BaseGUI::IMAGE_INITIAL);
}

void ImagePixelSize(const NiImage* pkImage, uint32_t& ruiWidth, uint32_t& ruiHeight)
{
    ruiWidth = 0;
    ruiHeight = 0;
    if (!pkImage)
        return;
    if (const NiRawImageData* pkRaw = pkImage->GetRawData()) {
        ruiWidth = pkRaw->GetWidth();
        ruiHeight = pkRaw->GetHeight();
    } else {
        ruiWidth = pkImage->GetWidth();
        ruiHeight = pkImage->GetHeight();
    }
}

int TruncHeld(float f, int iLow, int iHigh)
{
    if (std::isnan(f) || f <= static_cast<float>(iLow))
        return iLow;
    if (f >= static_cast<float>(iHigh))
        return iHigh;
    return static_cast<int>(f);
}

}  // namespace widget
