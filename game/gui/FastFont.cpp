// FastFont: layout, placement and colours of a text.
#include "game/gui/FastFont.h"

#include <algorithm>
#include <cmath>

#include "engine/core/NiTextureProperty.h"
#include "game/gui/CGuiSharedProperties.h"
#include "game/gui/CScreenManager.h"
#include "game/scene/CTextureCache.h"

namespace {

// Snaps a screen coordinate to whole pixels of a screen iPixels wide (or high).
float SnapToPixels(float f, int iPixels)
{
    if (iPixels <= 0 || !std::isfinite(f))
        return f;
    const float fPixels = static_cast<float>(iPixels) * f;
    if (std::fabs(fPixels) >= 2147483520.0f)
        return f;
    return static_cast<float>(static_cast<int>(fPixels)) / static_cast<float>(iPixels);
}

// Horizontal advance of a glyph, in whole pixels when the screen width is known.
float GlyphAdvance(const FontGlyph& kGlyph, float fScale, int iScreenWidth)
{
    const float fTexels = static_cast<float>(kGlyph.m_iRight - kGlyph.m_iLeft);
    if (iScreenWidth <= 0)
        return fTexels * fScale;
    // The product is formed in double precision, as the single-precision factor (just
    // below 1/330) gives it: 33 texels at 800 pixels are 79.99999 pixels, so 79.
    const double dPixels = double(fTexels) * double(iScreenWidth) * double(fScale);
    if (!(std::fabs(dPixels) < 2147483520.0))
        return 0.0f;
    return static_cast<float>(static_cast<int>(dPixels)) / static_cast<float>(iScreenWidth);
}

}  // namespace

FastFont::FastFont()
{
    AddProperty("ratio", ScriptBinding::BindFloat(&m_fRatio));
    AddProperty("initial_color", ScriptBinding::BindVec4(&m_kInitialColour));
    AddProperty("over_color", ScriptBinding::BindVec4(&m_kOverColour));
    AddProperty("select_color", ScriptBinding::BindVec4(&m_kSelectColour));
    AddProperty("disabled_color", ScriptBinding::BindVec4(&m_kDisabledColour));
    AddProperty("text", ScriptBinding::BindString(&m_kText));
    AddProperty("font", ScriptBinding::BindInt(&m_iFont));
    AddProperty("fixed_width", ScriptBinding::BindBool(&m_bFixedWidth));
    AddProperty("multi_column", ScriptBinding::BindFloatList(&m_kMultiColumn));
    AddProperty("auto_center", ScriptBinding::BindBool(&m_bAutoCenter));
    m_spMaterial = new NiMaterialProperty;
}

FastFont::FastFont(const char* pcText, float fRatio, const NiRgba& kInitial, const NiRgba& kSelect,
                   const NiRgba& kOver, int iFont)
    : FastFont()
{
    m_fRatio = fRatio;
    m_kInitialColour = kInitial;
    m_kSelectColour = kSelect;
    m_kOverColour = kOver;
    m_iFont = iFont;
    m_fCentreX = m_fX;
    SetText(pcText);
}

FastFont::~FastFont()
{
    if (m_bShown)
        GetScreenManager()->HidePolygon(m_spPage1);
}

const char* FastFont::GetClassName() const
{
    return "FastFont";
}

bool FastFont::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "FastFont" || Control::IsKindOf(kClassName);
}

void FastFont::OnLoaded()
{
    if (m_kMultiColumn.GetCount() > 0) {
        // Stops past the table's room are ignored.
        m_iColumnCount = std::min(m_kMultiColumn.GetCount(), MAX_COLUMNS);
        for (int i = 0; i < m_iColumnCount; ++i)
            m_afColumns[i] = m_kMultiColumn[i];
    }
    // A script's auto_center centres on the script's x. A centre given in code stays: x
    // may already have been moved off it by placing the text before loading.
    if (!m_bCentreGiven)
        m_fCentreX = m_fX;
    const std::string kText = m_kText;
    SetText(kText.c_str());
    Control::OnLoaded();
}

NiScreenPolygon* FastFont::BuildPage(int iPage, const FontRecord& kFont, float fLineHeight, int iScreenWidth,
                                     bool& rbNeedsPage1)
{
    const float fWidthScale = m_fRatio * WIDTH_SCALE;
    const std::string& kPageName = iPage == 0 ? kFont.m_kPage0 : kFont.m_kPage1;
    NiImage* pkPageImage = CTextureCache::Get().GetTexture(kPageName.c_str());
    std::vector<NiVec3>& kRelative = m_akRelative[iPage];
    kRelative.assign(size_t(m_iVertexCount), NiVec3(0, 0, 0));
    std::vector<NiVec2> kTexture(size_t(m_iVertexCount), NiVec2(0, 0));

    float fPen = 0.0f;
    int iColumn = 0;
    float fSinceSeparator = 0.0f;
    size_t v = 0;
    for (unsigned char c : m_kText) {
        const bool bSeparator = c == static_cast<unsigned char>(SEPARATOR);
        // The separator is an empty glyph for this layout only; the font keeps its '|'.
        const FontGlyph kGlyph = bSeparator ? FontGlyph{} : kFont.m_kGlyphs[c];
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0, fHeight = 0;
        if (static_cast<uint8_t>(kGlyph.m_iPage) == iPage) {
            u0 = static_cast<float>(kGlyph.m_iLeft) / 256.0f;
            v0 = static_cast<float>(kGlyph.m_iTop) / 256.0f;
            u1 = static_cast<float>(kGlyph.m_iRight + 1) / 256.0f;
            v1 = static_cast<float>(kGlyph.m_iBottom + 1) / 256.0f;
            fHeight = fLineHeight;
        } else if (iPage == 0) {
            rbNeedsPage1 = true;
        }
        if (c == ' ' || bSeparator)
            fHeight = 0.0f;
        float fAdvance = 0.0f;
        if (bSeparator) {
            // The k-th separator moves the pen to the k-th column stop; stops past the
            // table advance nothing.
            if (iColumn < MAX_COLUMNS)
                fAdvance = m_afColumns[iColumn] - fSinceSeparator;
            ++iColumn;
            fSinceSeparator = 0.0f;
        } else {
            fAdvance = GlyphAdvance(kGlyph, fWidthScale, iScreenWidth);
            fSinceSeparator += fAdvance;
        }
        if (m_fMaxWidth != 0.0f && fPen >= m_fMaxWidth)
            fAdvance = 0.0f;
        kRelative[v] = NiVec3(fPen, fHeight, 0);
        kTexture[v++] = NiVec2(u0, v0);
        kRelative[v] = NiVec3(fPen, 0, 0);
        kTexture[v++] = NiVec2(u0, v1);
        kRelative[v] = NiVec3(fPen + fAdvance, fHeight, 0);
        kTexture[v++] = NiVec2(u1, v0);
        kRelative[v] = NiVec3(fPen + fAdvance, 0, 0);
        kTexture[v++] = NiVec2(u1, v1);
        fPen += fAdvance;
    }
    if (m_iVertexCount == 5) {
        kRelative[4] = kRelative[3];
        kTexture[4] = kTexture[3];
    }
    m_fTextWidth = fPen;
    if (!m_bFixedWidth)
        m_fWidth = fPen;
    m_fHeight = fLineHeight;

    auto* pkPolygon = new NiScreenPolygon(static_cast<uint16_t>(m_iVertexCount), kRelative.data(), kTexture.data(),
                                          nullptr);
    NiPropertyState* pkState = pkPolygon->GetPropertyState();
    pkState->SetProperty(m_spMaterial);
    pkState->SetProperty(CGuiSharedProperties::MakeTextureMode());
    pkState->SetProperty(CGuiSharedProperties::MakeVertexColour(NiVertexColorProperty::SOURCE_IGNORE));
    auto* pkTexture = new NiTextureProperty;
    pkTexture->SetImage(pkPageImage);
    pkState->SetProperty(pkTexture);
    pkState->SetProperty(CGuiSharedProperties::GetBlending());
    if (m_bDepthTest)
        pkState->SetProperty(CGuiSharedProperties::GetDepthTested());
    pkState->SetProperty(CGuiSharedProperties::GetDither());
    return pkPolygon;
}

std::string FastFont::FitToWidth(const std::string& kText, float fRatio, float fWidth, int iFont, bool bKeepEnd)
{
    const NiRgba kWhite(1.0f, 1.0f, 1.0f, 1.0f);
    FastFont kMeasure(kText.c_str(), fRatio, kWhite, kWhite, kWhite, iFont);
    if (kMeasure.GetTextWidth() <= fWidth)
        return kText;
    for (size_t uiKept = std::min(kText.size(), size_t(MAX_CHARACTERS)); uiKept-- > 0;) {
        const size_t uiHead = bKeepEnd ? uiKept / 2 : uiKept;
        const std::string kCut = kText.substr(0, uiHead) + "..." + kText.substr(kText.size() - (uiKept - uiHead));
        kMeasure.SetText(kCut.c_str());
        if (kMeasure.GetTextWidth() <= fWidth)
            return kCut;
    }
    return "...";
}

void FastFont::SetText(const char* pcText)
{
    const bool bWasShown = m_bTextShown;
    if (bWasShown)
        Hide();
    m_kText = pcText ? pcText : "";
    if (m_kText.size() > size_t(MAX_CHARACTERS))
        m_kText.resize(size_t(MAX_CHARACTERS));
    m_spGeometry = nullptr;
    m_spPage1 = nullptr;
    m_akRelative[0].clear();
    m_akRelative[1].clear();
    m_iColourState = COLOUR_NONE;
    m_fTextWidth = 0.0f;

    int iScreenWidth = 0;
    int iScreenHeight = 0;
    GetScreenPixelSize(iScreenWidth, iScreenHeight);
    const FontRecord* pkFont = GetFont(m_iFont);
    const int iCharacters = static_cast<int>(m_kText.size());
    m_iVertexCount = iCharacters == 1 ? 5 : 4 * iCharacters;
    if (pkFont && iCharacters > 0) {
        const FontGlyph& kA = pkFont->m_kGlyphs['A'];
        const float fLineHeight = static_cast<float>(kA.m_iBottom - kA.m_iTop) * (m_fRatio * HEIGHT_SCALE);
        bool bNeedsPage1 = false;
        m_spGeometry = BuildPage(0, *pkFont, fLineHeight, iScreenWidth, bNeedsPage1);
        if (bNeedsPage1)
            m_spPage1 = BuildPage(1, *pkFont, fLineHeight, iScreenWidth, bNeedsPage1);
        else
            m_akRelative[1].clear();
    }
    SetPosition(m_fX, m_fY, m_fZ);
    if (bWasShown)
        Show();
}

void FastFont::SetPosition(float fX, float fY, float fZ)
{
    if (m_bAutoCenter)
        fX = m_fCentreX - m_fTextWidth * 0.5f;
    Control::SetPosition(fX, fY, fZ);
    if (!m_spGeometry)
        return;
    int iWidth = 0;
    int iHeight = 0;
    GetScreenPixelSize(iWidth, iHeight);
    const float fSnappedX = SnapToPixels(m_fX, iWidth);
    const float fSnappedY = SnapToPixels(m_fY, iHeight);
    NiScreenPolygon* apkPages[2] = {m_spGeometry, m_spPage1};
    for (int p = 0; p < 2; ++p) {
        NiScreenPolygon* pkPage = apkPages[p];
        if (!pkPage)
            continue;
        const std::vector<NiVec3>& kRelative = m_akRelative[p];
        const size_t uiCount = std::min(kRelative.size(), size_t(pkPage->m_usVertices));
        for (size_t i = 0; i < uiCount; ++i)
            pkPage->m_pVertex[i] =
                NiVec3(fSnappedX + kRelative[i].x, fSnappedY + kRelative[i].y, m_fZ + kRelative[i].z);
    }
}

void FastFont::SetSize(float fWidth, float fHeight)
{
    Control::SetSize(fWidth, fHeight);
}

void FastFont::UpdateColour()
{
    if (!m_spGeometry)
        return;
    int iWanted = COLOUR_INITIAL;
    if (!m_bActivated)
        iWanted = COLOUR_DISABLED;
    else if ((m_bPressed || m_bSelected) && m_kSelectColour.a != 0.0f)
        iWanted = COLOUR_SELECT;
    else if (m_bOver && m_kOverColour.a != 0.0f)
        iWanted = COLOUR_OVER;
    if (iWanted == m_iColourState)
        return;
    const NiRgba& kColour = iWanted == COLOUR_DISABLED ? m_kDisabledColour
                            : iWanted == COLOUR_SELECT ? m_kSelectColour
                            : iWanted == COLOUR_OVER   ? m_kOverColour
                                                       : m_kInitialColour;
    m_spMaterial->SetEmittance(NiRgb(kColour.r, kColour.g, kColour.b));
    m_spMaterial->SetAlpha(kColour.a);
    m_spMaterial->SetChanged(true);
    m_iColourState = iWanted;
}

void FastFont::SetInitialColour(const NiRgba& kColour)
{
    m_kInitialColour = kColour;
    if (m_iColourState == COLOUR_INITIAL)
        m_iColourState = COLOUR_NONE;
    UpdateColour();
}

void FastFont::SetAlpha(float fAlpha)
{
    const float fUsed = std::max(fAlpha, 0.0001f);
    for (NiRgba* pkColour : {&m_kInitialColour, &m_kSelectColour, &m_kOverColour})
        if (pkColour->a != 0.0f)
            pkColour->a = fUsed;
    if (m_kDisabledColour.a != 0.0f)
        m_kDisabledColour.a = std::clamp(fAlpha, 0.0001f, 0.7f);
    m_iColourState = COLOUR_NONE;
    UpdateColour();
    Control::SetAlpha(fAlpha);
}

void FastFont::UpdateFrame()
{
    Control::UpdateFrame();
    UpdateColour();
}

void FastFont::OnMouseDown(float, float, int)
{
    if (!GetEventAction(ON_CLICK))
        return;
    GetScreenManager()->PlayClickSound();
    RunEvent(ON_CLICK);
}

void FastFont::OnMouseUp(float, float, int) {}

void FastFont::OnMouseMove(float, float, int, float) {}

void FastFont::OnMouseEnter()
{
    if (m_bActivated && m_kOverColour.a != 0.0f)
        GetScreenManager()->PlayHoverSound();
}

void FastFont::OnMouseLeave()
{
    if (m_bActivated && m_kOverColour.a != 0.0f)
        GetScreenManager()->ClearHover();
}

void FastFont::Show()
{
    m_bTextShown = true;
    if (!m_spGeometry)
        return;
    UpdateColour();
    Control::Show();
    GetScreenManager()->ShowPolygon(m_spPage1);
}

void FastFont::Hide()
{
    m_bTextShown = false;
    Control::Hide();
    GetScreenManager()->HidePolygon(m_spPage1);
}

void FastFont::CenterIn(const BaseGUI* pkControl, float fDx, float fDy)
{
    if (!pkControl)
        return;
    const float fZ = pkControl->GetZ() - 0.00005f;
    SetPosition(pkControl->GetX() + ((pkControl->GetWidth() - m_fTextWidth) * 0.5f + fDx),
                pkControl->GetY() + ((pkControl->GetHeight() - m_fHeight) * 0.5f + fDy), fZ > MIN_Z ? fZ : MIN_Z);
}

void FastFont::SetCentering(bool bOn, float fCentreX)
{
    m_bAutoCenter = bOn;
    m_fCentreX = fCentreX;
    m_bCentreGiven = bOn;
}

void FastFont::SetColumnCount(int iCount)
{
    m_iColumnCount = std::clamp(iCount, 0, MAX_COLUMNS);
}

void FastFont::SetColumn(int iIndex, float fWidth)
{
    if (iIndex >= 0 && iIndex < MAX_COLUMNS)
        m_afColumns[iIndex] = fWidth;
}

float MeasureText(float fRatio, const char* pcText, int iFont)
{
    const FontRecord* pkFont = GetFont(iFont);
    if (!pkFont || !pcText)
        return 0.0f;
    const float fScale = fRatio * FastFont::WIDTH_SCALE;
    float fWidth = 0.0f;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pcText); *p; ++p) {
        if (*p == static_cast<unsigned char>(FastFont::SEPARATOR))
            continue;
        const FontGlyph& kGlyph = pkFont->m_kGlyphs[*p];
        fWidth += fScale * static_cast<float>(kGlyph.m_iRight - kGlyph.m_iLeft);
    }
    return fWidth;
}
