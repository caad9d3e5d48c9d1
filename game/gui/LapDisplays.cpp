// LapTime and BestTime: building, the time rows and the blinking.
#include "game/gui/LapDisplays.h"

#include <cstring>

#include "game/gui/BMPFont.h"
#include "game/gui/CInGameInterface.h"
#include "game/gui/FastFont.h"
#include "game/gui/HudRaceSource.h"
#include "game/gui/WidgetQuads.h"
#include "game/shell/StringTable.h"

namespace {

const NiRgba WHITE{1.0f, 1.0f, 1.0f, 1.0f};
enum { STRING_BEST_TIME = 430, STRING_RUNNING_TIME = 432, STRING_LAST_LAP = 433 };
// Glyphs of "00:00.00" that take the six characters; 2 and 5 are the separators.
constexpr int TIME_GLYPHS[6] = {0, 1, 3, 4, 6, 7};
constexpr size_t TIME_GLYPH_COUNT = 8;

std::unique_ptr<FastFont> MakeLabel(int iString, float fRatio, float fX, float fY, float fZ)
{
    auto pkLabel = std::make_unique<FastFont>(GetLocalString(iString).c_str(), fRatio, WHITE, WHITE, WHITE, 0);
    pkLabel->DisableDepthTest();
    pkLabel->SetPosition(fX, fY, fZ);
    pkLabel->RunLoadedHook();
    return pkLabel;
}

void DrawTime(const std::vector<NiScreenPolygon*>& kGlyphs, const hud::DigitTable* pkTable, const char* pcText)
{
    for (int i = 0; i < 6; ++i)
        if (static_cast<size_t>(TIME_GLYPHS[i]) < kGlyphs.size())
            hud::SetGlyphDigit(kGlyphs[static_cast<size_t>(TIME_GLYPHS[i])], pkTable, pcText[i]);
}

void ShowText(Control* pkText, bool bShown)
{
    if (!pkText)
        return;
    if (bShown)
        pkText->Show();
    else
        pkText->Hide();
}

}  // namespace

// --- LapTime.

LapTime::LapTime() = default;
LapTime::~LapTime() = default;

void LapTime::Build()
{
    const HudPanelLayout& kLayout = GetCurrentHudLayout();
    m_spGeometry = widget::MakeQuad(kLayout.m_fX0, kLayout.m_fY0, m_fZ, kLayout.m_fX1 - kLayout.m_fX0,
                                    kLayout.m_fY1 - kLayout.m_fY0, widget::WHOLE_IMAGE, true);
    m_spTexture = new NiTextureProperty;
    widget::AttachImageProperties(m_spGeometry, m_spTexture, false);
    if (NiImage* pkInitial = GetImage(IMAGE_INITIAL))
        m_spTexture->SetImage(pkInitial);
    const int aiRow[TEXT_COUNT] = {HudPanelLayout::ROW_RUNNING, HudPanelLayout::ROW_LAST_LAP};
    const int aiString[TEXT_COUNT] = {STRING_RUNNING_TIME, STRING_LAST_LAP};
    const char* apcText[TEXT_COUNT] = {"00:00.00", "--:--.--"};
    for (int i = 0; i < TEXT_COUNT; ++i) {
        m_apkLabel[i] = MakeLabel(aiString[i], kLayout.m_fLabelSize, kLayout.LabelX(), kLayout.LabelY(aiRow[i]), m_fZ);
        m_apkDigitText[i] = hud::MakeDigitText(kLayout.ValueX(), kLayout.ValueY(aiRow[i]), m_fZ,
                                               kLayout.m_fDigitSize, apcText[i]);
    }
}

void LapTime::Setup()
{
    if (!GetImageAction())
        return;
    ShowImage(0);
    for (int i = 0; i < TEXT_COUNT; ++i)
        m_akGlyphs[i] = hud::FirstGlyphs(m_apkDigitText[i].get(), TIME_GLYPH_COUNT);
}

void LapTime::UpdateFrame()
{
    if (!m_bVisible)
        return;
    const float fClock = GetHudRaceSource()->GetRaceClock();
    if (m_bFlashing) {
        if (m_fFlashStart == 0.0f)
            m_fFlashStart = fClock;
        ++m_iCounter;
        if (m_iPeriod != 0 && m_iCounter % m_iPeriod == 0) {
            ShowDigits(!m_bDigitsShown);
            m_iCounter = 0;
        }
        // Stops once the time has passed, also when a long frame jumped over it.
        if (fClock - m_fFlashStart >= FLASH_SECONDS) {
            m_bFlashing = false;
            m_fFlashStart = 0.0f;
            ShowDigits(true);
        }
    }
    Refresh();
    if (Action* pkAction = m_kDisplay.GetCount() > 0 ? dynamic_cast<Action*>(m_kDisplay[0]) : nullptr)
        pkAction->Execute();
}

void LapTime::Refresh()
{
    IHudRaceSource* pkSource = GetHudRaceSource();
    const int iWatched = pkSource->GetWatchedKart();
    const int iEnd = pkSource->GetEndStatus(iWatched);
    const float fClock = pkSource->GetRaceClock();
    float t = 0.0f;
    if (m_bRunningMode) {
        if (iEnd != 0)
            return;
        t = fClock - m_fLapStart;
    } else {
        t = iEnd != 0 ? pkSource->GetFinishTime(pkSource->KartOfSlot(iWatched)) : fClock;
    }
    if (t >= 0.0f)
        SetTime(t, RUNNING);
}

void LapTime::SetTime(float fTime, int iRow)
{
    if (iRow != RUNNING && iRow != LAST_LAP)
        return;
    char acText[7];
    hud::EncodeTime(fTime, acText);
    m_iMinutes = (acText[0] - '0') * 10 + (acText[1] - '0');
    m_iSeconds = (acText[2] - '0') * 10 + (acText[3] - '0');
    m_iHundredths = (acText[4] - '0') * 10 + (acText[5] - '0');
    if (fTime == 0.0f) {
        if (iRow == RUNNING)
            return;
        std::memcpy(acText, hud::NO_TIME, 7);
    }
    std::memcpy(m_aacText[iRow], acText, 7);
    DrawTime(m_akGlyphs[iRow], m_pkDigits, acText);
}

void LapTime::SetLastLap(float fTime)
{
    m_fLapStart = GetHudRaceSource()->GetRaceClock();
    SetTime(fTime, LAST_LAP);
}

void LapTime::Restart()
{
    if (!m_bVisible)
        return;
    m_fLapStart = GetHudRaceSource()->GetRaceClock();
    SetTime(0.0f, LAST_LAP);
}

void LapTime::ResetTime()
{
    SetTime(0.0f, RUNNING);
}

void LapTime::Flash(int iPeriod)
{
    m_iCounter = 0;
    m_iPeriod = iPeriod;
    m_bFlashing = iPeriod != 0;
}

void LapTime::SetVisible(bool bVisible)
{
    if (bVisible == m_bVisible)
        return;
    ShowImage(bVisible ? 0 : 1);
    if (bVisible)
        Show();
    else
        Hide();
    ShowDigits(bVisible);
    m_bVisible = bVisible;
}

void LapTime::ShowDigits(bool bShown)
{
    if (bShown == m_bDigitsShown)
        return;
    for (auto& pkText : m_apkDigitText)
        ShowText(pkText.get(), bShown);
    m_bDigitsShown = bShown;
}

void LapTime::UseSecondImage()
{
    ShowImage(1);
}

void LapTime::Show()
{
    TellShown();
    ShowQuad();
    m_bShown = true;
    for (int i = 0; i < TEXT_COUNT; ++i) {
        ShowText(m_apkLabel[i].get(), true);
        ShowText(m_apkDigitText[i].get(), true);
    }
}

void LapTime::Hide()
{
    TellHidden();
    HideQuad();
    m_bShown = false;
    for (int i = 0; i < TEXT_COUNT; ++i) {
        ShowText(m_apkLabel[i].get(), false);
        ShowText(m_apkDigitText[i].get(), false);
    }
}

// --- BestTime.

BestTime::BestTime() = default;
BestTime::~BestTime() = default;

void BestTime::Build()
{
    BuildQuad(m_fX, m_fY, m_fWidth, m_fHeight);
    const HudPanelLayout& kLayout = GetCurrentHudLayout();
    const int iRow = HudPanelLayout::ROW_BEST_LAP;
    m_pkLabel = MakeLabel(STRING_BEST_TIME, kLayout.m_fLabelSize, kLayout.LabelX(), kLayout.LabelY(iRow), m_fZ);
    m_pkDigitText = hud::MakeDigitText(kLayout.ValueX(), kLayout.ValueY(iRow), m_fZ, kLayout.m_fDigitSize, "--:--.--");
}

void BestTime::Setup()
{
    if (!GetImageAction())
        return;
    ShowImage(0);
    m_kGlyphs = hud::FirstGlyphs(m_pkDigitText.get(), TIME_GLYPH_COUNT);
}

void BestTime::SetTime(float fTime)
{
    m_fBest = fTime < 0.0f ? NO_TIME : fTime;
    ShowTime();
}

void BestTime::ShowTime()
{
    if (m_fBest == NO_TIME || m_fBest == 0.0f)
        std::memcpy(m_acText, hud::NO_TIME, 7);
    else
        hud::EncodeTime(m_fBest, m_acText);
    DrawTime(m_kGlyphs, m_pkDigits, m_acText);
    for (size_t i : {size_t(2), size_t(5)})
        if (i < m_kGlyphs.size())
            hud::SetGlyphEntry(m_kGlyphs[i], m_pkDigits, hud::DIGIT_COLON);
}

void BestTime::UpdateFrame()
{
    if (!m_bVisible || !m_bFlashing)
        return;
    IHudRaceSource* pkSource = GetHudRaceSource();
    if (pkSource->IsPaused()) {
        ShowDigits(true);
        m_iCounter = 0;
        return;
    }
    const float fClock = pkSource->GetRaceClock();
    if (m_fFlashStart == 0.0f)
        m_fFlashStart = fClock;
    ++m_iCounter;
    if (m_iPeriod != 0 && m_iCounter % m_iPeriod == 0) {
        ShowDigits(!m_bDigitsShown);
        m_iCounter = 0;
    }
    if (fClock - m_fFlashStart >= FLASH_SECONDS) {
        m_bFlashing = false;
        m_fFlashStart = 0.0f;
        ShowDigits(true);
    }
}

void BestTime::ShowDigits(bool bShown)
{
    if (bShown == m_bDigitsShown)
        return;
    if (m_pkDigitText) {
        const HudPanelLayout& kLayout = GetCurrentHudLayout();
        const float fY = bShown ? kLayout.ValueY(HudPanelLayout::ROW_BEST_LAP) : HIDDEN_Y;
        m_pkDigitText->SetPosition(m_pkDigitText->GetX(), fY, m_pkDigitText->GetZ());
    }
    m_bDigitsShown = bShown;
}

void BestTime::Flash(int iPeriod)
{
    if (!m_bVisible)
        return;
    m_iCounter = 0;
    m_iPeriod = iPeriod;
    m_bFlashing = iPeriod != 0;
}

void BestTime::StopFlash()
{
    m_bFlashing = false;
    if (!m_bDigitsShown && m_bVisible)
        ShowDigits(true);
}

void BestTime::SetVisible(bool bVisible)
{
    if (bVisible == m_bVisible)
        return;
    if (bVisible) {
        Show();
        ShowText(m_pkLabel.get(), true);
    } else {
        Hide();
    }
    ShowDigits(bVisible);
    m_iCounter = 0;
    m_bVisible = bVisible;
}

void BestTime::Show()
{
    TellShown();
    m_bShown = true;
    ShowText(m_pkLabel.get(), true);
    ShowText(m_pkDigitText.get(), true);
}

void BestTime::Hide()
{
    TellHidden();
    m_bShown = false;
    ShowText(m_pkLabel.get(), false);
    ShowText(m_pkDigitText.get(), false);
}
