// The HUD controls' common part, the digit textures, the time encoding and the reader of
// the HUD's number sections.
#include "game/gui/HudControl.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/gui/ActionAnimableImage.h"
#include "game/gui/BMPFont.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/WidgetQuads.h"
#include "platform/win32/Win32File.h"

namespace hud {

int DigitIndex(char c)
{
    const int i = c - '0';
    return i >= 0 && i < DIGIT_TEXTURE_COUNT ? i : DIGIT_DASH;
}

void SetGlyphEntry(NiScreenPolygon* pkGlyph, const DigitTable* pkTable, int iEntry)
{
    if (!pkGlyph || !pkTable || iEntry < 0 || iEntry >= DIGIT_TEXTURE_COUNT)
        return;
    if (NiTextureProperty* pkTexture = (*pkTable)[static_cast<size_t>(iEntry)])
        pkGlyph->GetPropertyState()->SetProperty(pkTexture);
}

int GlyphEntry(const NiScreenPolygon* pkGlyph, const DigitTable* pkTable)
{
    if (!pkGlyph || !pkTable)
        return -1;
    const NiProperty* pkShown = pkGlyph->GetPropertyState()->GetProperty(NiProperty::TEXTURE);
    for (int i = 0; i < DIGIT_TEXTURE_COUNT; ++i)
        if (pkShown && pkShown == (*pkTable)[static_cast<size_t>(i)])
            return i;
    return -1;
}

void SetGlyphDigit(NiScreenPolygon* pkGlyph, const DigitTable* pkTable, char c)
{
    SetGlyphEntry(pkGlyph, pkTable, DigitIndex(c));
}

void SplitTime(float fSeconds, int& riMinutes, int& riSeconds, int& riHundredths)
{
    // Negative and non-finite times read as 0, and times are held below the reach of the
    // int conversions (about 115 days), so every field is a defined whole number.
    constexpr float LONGEST = 1.0e7f;
    float t = std::isfinite(fSeconds) && fSeconds > 0.0f ? fSeconds : 0.0f;
    if (t > LONGEST)
        t = LONGEST;
    riMinutes = static_cast<int>(t * 0.016666668f);
    riSeconds = static_cast<int>(t) % 60;
    riHundredths = static_cast<int>(t * 100.0f) % 100;
}

void EncodeTime(float fSeconds, char acText[7])
{
    int iMinutes = 0, iSeconds = 0, iHundredths = 0;
    SplitTime(fSeconds, iMinutes, iSeconds, iHundredths);
    // From 100 minutes on the text is longer than six characters: the first six are kept.
    char acFull[32];
    std::snprintf(acFull, sizeof(acFull), "%02d%02d%02d", iMinutes, iSeconds, iHundredths);
    std::memcpy(acText, acFull, 6);
    acText[6] = '\0';
}

std::unique_ptr<BMPFont> MakeDigitText(float fX, float fY, float fZ, float fSize, const char* pcText)
{
    auto pkText = std::make_unique<BMPFont>(fX, fY, fZ, fSize, fSize, pcText, DIGIT_FONT, DIGIT_PALETTE, DIGIT_FONT,
                                            DIGIT_PALETTE, DIGIT_FONT, DIGIT_PALETTE, false, 1);
    pkText->DisableZBuffer();
    pkText->RunLoadedHook();
    return pkText;
}

std::vector<NiScreenPolygon*> FirstGlyphs(const BMPFont* pkText, size_t uiCount)
{
    std::vector<NiScreenPolygon*> kGlyphs;
    if (!pkText)
        return kGlyphs;
    for (const auto& kQuad : pkText->GetGlyphQuads()) {
        if (kGlyphs.size() >= uiCount)
            break;
        kGlyphs.push_back(kQuad.first);
    }
    return kGlyphs;
}

int ReadSection(const char* pcPath, const char* pcTitle, float* pfValues, int iCount)
{
    std::FILE* pkFile = KartFopen(pcPath, "rb");
    if (!pkFile)
        return 0;
    char acWord[256];
    // A word longer than the buffer is read in pieces; none of the pieces is a title.
    auto ReadWord = [&]() { return std::fscanf(pkFile, "%255s", acWord) == 1; };
    bool bFound = false;
    while (ReadWord()) {
        if (std::strcmp(acWord, pcTitle) == 0) {
            bFound = true;
            break;
        }
    }
    int iRead = 0;
    while (bFound && iRead < iCount) {
        if (!ReadWord() || !ReadWord())
            break;
        char* pcEnd = nullptr;
        const float fValue = std::strtof(acWord, &pcEnd);
        if (pcEnd == acWord || *pcEnd != '\0' || !std::isfinite(fValue))
            break;
        pfValues[iRead++] = fValue;
    }
    std::fclose(pkFile);
    return iRead;
}

}  // namespace hud

HudControl::HudControl()
{
    AddPropertyOfKind("display", ScriptBinding::BindObjectList(&m_kDisplay), "Action");
}

HudControl::~HudControl()
{
    if (m_bQuadShown)
        GetScreenManager()->HidePolygon(m_spGeometry);
    for (int i = 0; i < m_kDisplay.GetCount(); ++i) {
        delete m_kDisplay[i];
        m_kDisplay[i] = nullptr;
    }
}

bool HudControl::IsKindOf(std::string_view kClassName) const
{
    return kClassName == GetClassName() || Control::IsKindOf(kClassName);
}

void HudControl::OnLoaded()
{
    SetName(GetClassName());
    for (int i = 0; i < m_kDisplay.GetCount(); ++i)
        if (auto* pkAction = dynamic_cast<Action*>(m_kDisplay[i]))
            pkAction->SetTarget(this);
    Control::OnLoaded();
    Build();
}

void HudControl::OnSceneLoaded()
{
    for (int i = 0; i < m_kDisplay.GetCount(); ++i)
        if (m_kDisplay[i])
            m_kDisplay[i]->OnSceneLoaded();
    Control::OnSceneLoaded();
}

ActionAnimableImage* HudControl::GetImageAction() const
{
    return m_kDisplay.GetCount() > 0 ? dynamic_cast<ActionAnimableImage*>(m_kDisplay[0]) : nullptr;
}

NiImage* HudControl::GetDisplayImage(int i) const
{
    ActionAnimableImage* pkAction = GetImageAction();
    if (!pkAction || i < 0 || i >= static_cast<int>(pkAction->GetImages().size()))
        return nullptr;
    return pkAction->GetImages()[static_cast<size_t>(i)];
}

int HudControl::GetDisplayImageCount() const
{
    ActionAnimableImage* pkAction = GetImageAction();
    return pkAction ? static_cast<int>(pkAction->GetImages().size()) : 0;
}

void HudControl::TellShown()
{
    for (int i = 0; i < m_kDisplay.GetCount(); ++i)
        if (auto* pkAction = dynamic_cast<Action*>(m_kDisplay[i]))
            pkAction->OnTargetShown();
}

void HudControl::TellHidden()
{
    for (int i = 0; i < m_kDisplay.GetCount(); ++i)
        if (auto* pkAction = dynamic_cast<Action*>(m_kDisplay[i]))
            pkAction->OnTargetHidden();
}

void HudControl::BuildQuad(float fX, float fY, float fWidth, float fHeight)
{
    m_spGeometry = widget::MakeQuad(fX, fY, m_fZ, fWidth, fHeight, widget::WHOLE_IMAGE, true);
    m_spTexture = new NiTextureProperty;
    widget::AttachImageProperties(m_spGeometry, m_spTexture, false);
}

void HudControl::ShowImage(int i)
{
    if (NiImage* pkImage = GetDisplayImage(i))
        if (m_spTexture)
            m_spTexture->SetImage(pkImage);
}

void HudControl::ShowQuad()
{
    if (m_spGeometry)
        GetScreenManager()->ShowPolygon(m_spGeometry);
    m_bQuadShown = m_spGeometry != nullptr;
}

void HudControl::HideQuad()
{
    if (m_spGeometry)
        GetScreenManager()->HidePolygon(m_spGeometry);
    m_bQuadShown = false;
}
