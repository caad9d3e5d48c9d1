// LapTime and BestTime: building, the time rows and the blinking.
#include "game/gui/LapDisplays.h"

#include <cmath>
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

// --- TimeField.

TimeField::TimeField() = default;
TimeField::~TimeField() = default;

void TimeField::Build(int iString, int iRow, float fZ, const char* pcText)
{
    const HudPanelLayout& kLayout = GetCurrentHudLayout();
    m_pkLabel = MakeLabel(iString, kLayout.m_fLabelSize, kLayout.LabelX(), kLayout.LabelY(iRow), fZ);
    m_pkDigitText = hud::MakeDigitText(kLayout.ValueX(), kLayout.ValueY(iRow), fZ, kLayout.m_fDigitSize, pcText);
}

void TimeField::TakeGlyphs()
{
    m_kGlyphs = hud::FirstGlyphs(m_pkDigitText.get(), TIME_GLYPH_COUNT);
}

void TimeField::Draw(const hud::DigitTable* pkTable, const char* pcText)
{
    std::memcpy(m_acText, pcText, 7);
    for (int i = 0; i < 6; ++i)
        if (static_cast<size_t>(TIME_GLYPHS[i]) < m_kGlyphs.size())
            hud::SetGlyphDigit(m_kGlyphs[static_cast<size_t>(TIME_GLYPHS[i])], pkTable, pcText[i]);
}

void TimeField::ShowLabel(bool bShown)
{
    ShowText(m_pkLabel.get(), bShown);
}

void TimeField::ShowDigits(bool bShown)
{
    ShowText(m_pkDigitText.get(), bShown);
}

// --- TimeDisplay.

void TimeDisplay::StartFlash(int iPeriod)
{
    m_iCounter = 0;
    m_iPeriod = iPeriod;
    m_bFlashing = iPeriod != 0;
}

int TimeDisplay::WholeSecondsInMinute(float fClock, float fStart)
{
    // trunc(clock - start) mod 60 with the sign of the difference; 0 for a difference that
    // is not a number.
    const double dWhole = std::trunc(static_cast<double>(fClock) - static_cast<double>(fStart));
    return std::isfinite(dWhole) ? static_cast<int>(std::fmod(dWhole, 60.0)) : 0;
}

void TimeDisplay::StepFlash(float fClock)
{
    if (m_fFlashStart == 0.0f)
        m_fFlashStart = fClock;
    ++m_iCounter;
    if (m_iPeriod != 0 && m_iCounter % m_iPeriod == 0) {
        ShowDigits(!m_bDigitsShown);
        m_iCounter = 0;
    }
    if (FlashEnds(WholeSecondsInMinute(fClock, m_fFlashStart))) {
        m_bFlashing = false;
        m_fFlashStart = 0.0f;
        ShowDigits(true);
    }
}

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
    for (int i = 0; i < TEXT_COUNT; ++i)
        m_akRow[i].Build(aiString[i], aiRow[i], m_fZ, apcText[i]);
}

void LapTime::Setup()
{
    if (!GetImageAction())
        return;
    ShowImage(0);
    for (TimeField& kRow : m_akRow)
        kRow.TakeGlyphs();
}

void LapTime::UpdateFrame()
{
    if (!m_bVisible)
        return;
    const float fClock = GetHudRaceSource()->GetRaceClock();
    if (m_bFlashing)
        StepFlash(fClock);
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
    m_akRow[iRow].Draw(m_pkDigits, acText);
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
    StartFlash(iPeriod);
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
    for (TimeField& kRow : m_akRow)
        kRow.ShowDigits(bShown);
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
    for (TimeField& kRow : m_akRow) {
        kRow.ShowLabel(true);
        kRow.ShowDigits(true);
    }
}

void LapTime::Hide()
{
    TellHidden();
    HideQuad();
    m_bShown = false;
    for (TimeField& kRow : m_akRow) {
        kRow.ShowLabel(false);
        kRow.ShowDigits(false);
    }
}

// --- BestTime.

BestTime::BestTime() = default;
BestTime::~BestTime() = default;

void BestTime::Build()
{
    BuildQuad(m_fX, m_fY, m_fWidth, m_fHeight);
    m_kRow.Build(STRING_BEST_TIME, HudPanelLayout::ROW_BEST_LAP, m_fZ, "--:--.--");
}

void BestTime::Setup()
{
    if (!GetImageAction())
        return;
    ShowImage(0);
    m_kRow.TakeGlyphs();
}

void BestTime::SetTime(float fTime)
{
    m_fBest = fTime < 0.0f ? NO_TIME : fTime;
    ShowTime();
}

void BestTime::ShowTime()
{
    char acText[7];
    if (m_fBest == NO_TIME || m_fBest == 0.0f)
        std::memcpy(acText, hud::NO_TIME, 7);
    else
        hud::EncodeTime(m_fBest, acText);
    m_kRow.Draw(m_pkDigits, acText);
    // The separators of "--:--.--" both take the colon.
    for (size_t i : {size_t(2), size_t(5)})
        if (i < m_kRow.m_kGlyphs.size())
            hud::SetGlyphEntry(m_kRow.m_kGlyphs[i], m_pkDigits, hud::DIGIT_COLON);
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
    StepFlash(pkSource->GetRaceClock());
}

void BestTime::ShowDigits(bool bShown)
{
    if (bShown == m_bDigitsShown)
        return;
    if (BMPFont* pkText = m_kRow.m_pkDigitText.get()) {
        const HudPanelLayout& kLayout = GetCurrentHudLayout();
        const float fY = bShown ? kLayout.ValueY(HudPanelLayout::ROW_BEST_LAP) : HIDDEN_Y;
        pkText->SetPosition(pkText->GetX(), fY, pkText->GetZ());
    }
    m_bDigitsShown = bShown;
}

void BestTime::Flash(int iPeriod)
{
    if (!m_bVisible)
        return;
    StartFlash(iPeriod);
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
        m_kRow.ShowLabel(true);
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
    m_kRow.ShowLabel(true);
    m_kRow.ShowDigits(true);
}

void BestTime::Hide()
{
    TellHidden();
    m_bShown = false;
    m_kRow.ShowLabel(false);
    m_kRow.ShowDigits(false);
}
