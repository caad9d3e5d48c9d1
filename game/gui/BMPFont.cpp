// Bitmap text controls: composed texts, glyph quads and glyph copies.
#include "game/gui/BMPFont.h"

#include <algorithm>
#include <cmath>

#include "engine/core/NiTextureModeProperty.h"
#include "game/gui/BitmapFontCache.h"
#include "game/gui/CGuiSharedProperties.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/WidgetQuads.h"

namespace {

float FontPixelsToScreen(float fPixels, int iScreen, float fReference)
{
    if (iScreen <= 0)
        return fPixels / fReference;
    const double dPixels = std::trunc(double(iScreen) * double(fPixels) / double(fReference));
    return static_cast<float>(dPixels / double(iScreen));
}

const char* TextOrEmpty(const char* pc)
{
    return pc ? pc : "";
}

}  // namespace

// ---------------------------------------------------------------- TextControl

void TextControl::UpdateFrame() {}

// ---------------------------------------------------------------- BMPFont

BMPFont::BMPFont()
{
    AddProperty("text", ScriptBinding::BindString(&m_kText));
    AddProperty("initial_font", ScriptBinding::BindString(&m_akFont[IMAGE_INITIAL]));
    AddProperty("initial_pal", ScriptBinding::BindString(&m_akPalette[IMAGE_INITIAL]));
    AddProperty("over_font", ScriptBinding::BindString(&m_akFont[IMAGE_OVER]));
    AddProperty("over_pal", ScriptBinding::BindString(&m_akPalette[IMAGE_OVER]));
    AddProperty("select_font", ScriptBinding::BindString(&m_akFont[IMAGE_SELECT]));
    AddProperty("select_pal", ScriptBinding::BindString(&m_akPalette[IMAGE_SELECT]));
    AddProperty("unipoly", ScriptBinding::BindBool(&m_bUnipoly));
    AddProperty("filter", ScriptBinding::BindInt(&m_iFilter));
}

BMPFont::BMPFont(float fX, float fY, float fZ, float fWidth, float fHeight, const char* pcText,
                 const char* pcInitialFont, const char* pcInitialPalette, const char* pcOverFont,
                 const char* pcOverPalette, const char* pcSelectFont, const char* pcSelectPalette, bool bUnipoly,
                 int iFilter)
    : BMPFont()
{
    BMPFont::SetPosition(fX, fY, fZ);
    m_fWidth = fWidth;
    m_fHeight = fHeight;
    m_kText = TextOrEmpty(pcText);
    m_akFont[IMAGE_INITIAL] = TextOrEmpty(pcInitialFont);
    m_akPalette[IMAGE_INITIAL] = TextOrEmpty(pcInitialPalette);
    m_akFont[IMAGE_OVER] = TextOrEmpty(pcOverFont);
    m_akPalette[IMAGE_OVER] = TextOrEmpty(pcOverPalette);
    m_akFont[IMAGE_SELECT] = TextOrEmpty(pcSelectFont);
    m_akPalette[IMAGE_SELECT] = TextOrEmpty(pcSelectPalette);
    m_bUnipoly = bUnipoly;
    m_iFilter = iFilter;
}

BMPFont::~BMPFont()
{
    ReleaseGlyphQuads();
}

const char* BMPFont::GetClassName() const
{
    return "BMPFont";
}

bool BMPFont::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "BMPFont" || TextControl::IsKindOf(kClassName);
}

float BMPFont::FontPixelsToWidth(float fPixels)
{
    int iWidth = 0;
    int iHeight = 0;
    GetScreenPixelSize(iWidth, iHeight);
    return FontPixelsToScreen(fPixels, iWidth, REFERENCE_WIDTH);
}

float BMPFont::FontPixelsToHeight(float fPixels)
{
    int iWidth = 0;
    int iHeight = 0;
    GetScreenPixelSize(iWidth, iHeight);
    return FontPixelsToScreen(fPixels, iHeight, REFERENCE_HEIGHT);
}

void BMPFont::OnLoaded()
{
    TextControl::OnLoaded();
    Build();
}

void BMPFont::Build()
{
    if (m_akFont[IMAGE_INITIAL].empty()) {
        BitmapFontCache::Get().LoadTgaGlyphSet();
        return;
    }
    if (m_bUnipoly)
        BuildUnipoly();
    else
        BuildGlyphs();
}

void BMPFont::AttachProperties(NiScreenPolygon* pkPolygon, NiTextureProperty* pkTexture) const
{
    NiTextureModeProperty* pkMode = CGuiSharedProperties::MakeTextureMode();
    pkMode->SetFilterMode(m_iFilter == 1 ? NiTextureModeProperty::FILTER_BILERP : NiTextureModeProperty::FILTER_NEAREST);
    NiPropertyState* pkState = pkPolygon->GetPropertyState();
    pkState->SetProperty(pkTexture);
    pkState->SetProperty(pkMode);
    pkState->SetProperty(CGuiSharedProperties::MakeVertexColour(NiVertexColorProperty::SOURCE_EMISSIVE));
    pkState->SetProperty(CGuiSharedProperties::GetBlending());
    if (m_bZBuffer)
        pkState->SetProperty(CGuiSharedProperties::GetDepthTested());
}

void BMPFont::RenderStates()
{
    for (int i = 0; i < IMAGE_STATES; ++i) {
        if (m_akFont[i].empty() || m_akPalette[i].empty())
            continue;
        m_aspImage[i] = nullptr;
        m_aiPixelWidth[i] = 0;
        m_aiPixelHeight[i] = 0;
        const RenderedText* pkText = BitmapFontCache::Get().RenderText(m_akFont[i], m_akPalette[i], m_kText);
        if (!pkText || !pkText->m_spTexture)
            continue;
        m_aspImage[i] = pkText->m_spTexture;
        m_aiPixelWidth[i] = pkText->m_usWidth;
        m_aiPixelHeight[i] = pkText->m_usHeight;
    }
}

void BMPFont::SetTextCoordinates()
{
    if (!m_spGeometry || !m_spGeometry->m_pTexture)
        return;
    float r = 0.0f;
    float fBottom = 0.0f;
    if (NiImage* pkInitial = m_aspImage[IMAGE_INITIAL]) {
        uint32_t uiWidth = 0;
        uint32_t uiHeight = 0;
        widget::ImagePixelSize(pkInitial, uiWidth, uiHeight);
        r = uiWidth > 0 ? static_cast<float>(m_aiPixelWidth[IMAGE_INITIAL]) / static_cast<float>(uiWidth) : 0.0f;
        fBottom = 1.0f;
    }
    const NiVec2 akTexture[4] = {{0, fBottom}, {r, fBottom}, {r, 0}, {0, 0}};
    std::copy(akTexture, akTexture + 4, m_spGeometry->m_pTexture);
}

void BMPFont::BuildUnipoly()
{
    RenderStates();
    const float fPixelWidth = static_cast<float>(m_aiPixelWidth[IMAGE_INITIAL]);
    const float fPixelHeight = static_cast<float>(m_aiPixelHeight[IMAGE_INITIAL]);
    if (m_fWidth <= 0.0f || m_fHeight <= 0.0f) {
        m_bAutoSize = true;
        if (m_aspImage[IMAGE_INITIAL])
            SetSize(FontPixelsToWidth(fPixelWidth * m_fScaleX), FontPixelsToHeight(fPixelHeight * m_fScaleY));
    } else {
        // A text without width or height keeps the scale of that axis (no division by 0).
        const float fNaturalWidth = FontPixelsToWidth(fPixelWidth);
        const float fNaturalHeight = FontPixelsToHeight(fPixelHeight);
        if (fNaturalWidth > 0.0f)
            m_fScaleX = m_fWidth / fNaturalWidth;
        if (fNaturalHeight > 0.0f)
            m_fScaleY = m_fHeight / fNaturalHeight;
    }
    m_spGeometry = widget::MakeQuad(m_fX, m_fY, m_fZ, m_fWidth, m_fHeight, widget::WHOLE_IMAGE, true);
    SetTextCoordinates();
    m_spTexture = new NiTextureProperty;
    AttachProperties(m_spGeometry, m_spTexture);
}

void BMPFont::BuildGlyphs()
{
    m_fTextWidth = 0.0f;
    m_pkGlyphs = BitmapFontCache::Get().LoadGlyphs(m_akFont[IMAGE_INITIAL], m_akPalette[IMAGE_INITIAL], m_kText);
    if (!m_pkGlyphs)
        return;
    const BitmapFontRecord& kFont = *m_pkGlyphs;
    float fTop = 0.0f;
    for (unsigned char c : m_kText)
        if (kFont.m_aspTextures[c])
            fTop = std::min(fTop, FontPixelsToHeight(kFont.m_akMetrics[c].m_sYOffset));
    const bool bScaled = m_fWidth > 0.0f && m_fHeight > 0.0f;
    float fPen = 0.0f;
    for (unsigned char c : m_kText) {
        NiImage* pkTexture = kFont.m_aspTextures[c];
        if (!pkTexture)
            continue;
        const GlyphMetrics& kMetrics = kFont.m_akMetrics[c];
        uint32_t uiImageWidth = 0;
        uint32_t uiImageHeight = 0;
        widget::ImagePixelSize(pkTexture, uiImageWidth, uiImageHeight);
        float fGlyphWidth = FontPixelsToWidth(kMetrics.m_usWidth);
        float fImageWidth = FontPixelsToWidth(static_cast<float>(uiImageWidth));
        float fImageHeight = FontPixelsToHeight(static_cast<float>(uiImageHeight));
        float fOffsetX = FontPixelsToWidth(kMetrics.m_sXOffset);
        float fOffsetY = FontPixelsToHeight(kMetrics.m_sYOffset) - fTop;
        if (bScaled) {
            fGlyphWidth *= m_fWidth;
            fImageWidth *= m_fWidth;
            fOffsetX *= m_fWidth;
            fImageHeight *= m_fHeight;
            fOffsetY *= m_fHeight;
        }
        const float fLeft = m_fX + fOffsetX + fPen;
        const float fUpper = m_fY - fOffsetY;
        const NiVec3 akPositions[4] = {{fLeft, fUpper, m_fZ},
                                       {fLeft, fUpper - fImageHeight, m_fZ},
                                       {fLeft + fImageWidth, fUpper - fImageHeight, m_fZ},
                                       {fLeft + fImageWidth, fUpper, m_fZ}};
        const NiVec2 akTexture[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        const NiRgba akColours[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
        NiRef<NiScreenPolygon> spQuad = new NiScreenPolygon(4, akPositions, akTexture, akColours);
        NiRef<NiTextureProperty> spTexture = new NiTextureProperty;
        spTexture->SetImage(pkTexture);
        AttachProperties(spQuad, spTexture);
        m_kGlyphQuads.emplace_back(spQuad, spTexture);
        fPen += fGlyphWidth;
    }
    m_fTextWidth = fPen;
}

void BMPFont::ReleaseGlyphQuads()
{
    for (const auto& kQuad : m_kGlyphQuads)
        GetScreenManager()->HidePolygon(kQuad.first);
    m_kGlyphQuads.clear();
}

void BMPFont::Show()
{
    TextControl::Show();
    m_bTextShown = true;
    if (m_bUnipoly) {
        if (!m_spTexture)
            return;
        if (NiImage* pkImage = widget::StateImage(*this))
            m_spTexture->SetImage(pkImage);
    } else {
        for (const auto& kQuad : m_kGlyphQuads)
            GetScreenManager()->ShowPolygon(kQuad.first);
    }
}

void BMPFont::Hide()
{
    m_bTextShown = false;
    TextControl::Hide();
    for (const auto& kQuad : m_kGlyphQuads)
        GetScreenManager()->HidePolygon(kQuad.first);
}

void BMPFont::SetPosition(float fX, float fY, float fZ)
{
    const float fDx = fX - m_fX;
    const float fDy = fY - m_fY;
    const float fOldZ = m_fZ;
    TextControl::SetPosition(fX, fY, fZ);
    if (m_spGeometry)
        widget::PlaceQuad(m_spGeometry, m_fX, m_fY, m_fZ, m_fWidth, m_fHeight);
    const NiVec3 kShift(fDx, fDy, m_fZ - fOldZ);
    for (const auto& kQuad : m_kGlyphQuads)
        for (int i = 0; i < kQuad.first->m_usVertices; ++i)
            kQuad.first->m_pVertex[i] = kQuad.first->m_pVertex[i] + kShift;
}

void BMPFont::OnMouseEnter()
{
    RunEvent(ON_ENTER);
    if (m_bTextShown) {
        Hide();
        Show();
    }
}

void BMPFont::OnMouseLeave()
{
    RunEvent(ON_EXIT);
    if (m_bTextShown) {
        Hide();
        Show();
    }
}

void BMPFont::ChangeText(const std::string& kText)
{
    if (m_bUnipoly) {
        GetScreenManager()->HidePolygon(m_spGeometry);
        m_kText = kText;
        RenderStates();
        const float fNaturalWidth = FontPixelsToWidth(static_cast<float>(m_aiPixelWidth[IMAGE_INITIAL]));
        const float fNaturalHeight = FontPixelsToHeight(static_cast<float>(m_aiPixelHeight[IMAGE_INITIAL]));
        if (m_bAutoSize)
            SetSize(fNaturalWidth, fNaturalHeight);
        else
            SetSize(fNaturalWidth * m_fScaleX, fNaturalHeight * m_fScaleY);
        SetTextCoordinates();
        widget::PlaceQuad(m_spGeometry, m_fX, m_fY, m_fZ, m_fWidth, m_fHeight);
    } else {
        ReleaseGlyphQuads();
        SetText(kText);
        Build();
    }
    if (m_bTextShown)
        Show();
}

// ---------------------------------------------------------------- BMPBlitFont

BMPBlitFont::BMPBlitFont()
{
    AddProperty("text", ScriptBinding::BindString(&m_kText));
    AddProperty("font", ScriptBinding::BindString(&m_kFont));
    AddProperty("pal", ScriptBinding::BindString(&m_kPalette));
}

const char* BMPBlitFont::GetClassName() const
{
    return "BMPBlitFont";
}

bool BMPBlitFont::IsKindOf(std::string_view kClassName) const
{
    return kClassName == "BMPBlitFont" || TextControl::IsKindOf(kClassName);
}

void BMPBlitFont::OnLoaded()
{
    TextControl::OnLoaded();
    if (m_kFont.empty())
        BitmapFontCache::Get().LoadTgaGlyphSet();
    else
        m_pkGlyphs = BitmapFontCache::Get().LoadGlyphs(m_kFont, m_kPalette, m_kText);
}

void BMPBlitFont::UpdateFrame()
{
    if (!m_pkGlyphs)
        return;
    int iX = 0;
    int iY = 0;
    ScreenToPixels(m_fX, m_fY, iX, iY);
    // Far past any back buffer the rest of a long text is not queued.
    constexpr long long PEN_LIMIT = 1 << 16;
    long long llPen = 0;
    for (unsigned char c : m_kText) {
        if (llPen > PEN_LIMIT)
            break;
        if (NiImage* pkGlyph = m_pkGlyphs->m_aspTextures[c]) {
            const GlyphMetrics& kMetrics = m_pkGlyphs->m_akMetrics[c];
            GetScreenManager()->QueueBlit(pkGlyph, iX + static_cast<int>(llPen) + kMetrics.m_sXOffset,
                                          iY + kMetrics.m_sYOffset);
            llPen += kMetrics.m_usWidth;
        } else if (c == ' ') {
            llPen += SPACE_ADVANCE;
        }
    }
}
