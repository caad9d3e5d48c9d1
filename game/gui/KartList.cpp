// KartList: lap counter, race position and the lap announcements.
#include "game/gui/KartList.h"

#include <algorithm>
#include <cstdio>

#include "game/career/CGameDescription.h"
#include "game/gui/BMPFont.h"
#include "game/gui/CInGameInterface.h"
#include "game/gui/FastFont.h"
#include "game/gui/HudRaceSource.h"
#include "game/gui/LapDisplays.h"
#include "game/gui/RaceTrack.h"
#include "game/shell/StringTable.h"

namespace {

const NiRgba WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float ROW_RATIO = 0.2f;
constexpr size_t GLYPHS = 8;

// Fade speeds of the top row per second: slow while it is bright, faster as it fades.
float FadeRate(float fAlpha)
{
    if (fAlpha < 0.4f)
        return 0.71428573f;
    if (fAlpha < 0.75f)
        return 0.42857143f;
    return 0.14285715f;
}

void ShowControl(Control* pkControl, bool bShown)
{
    if (!pkControl)
        return;
    if (bShown)
        pkControl->Show();
    else
        pkControl->Hide();
}

}  // namespace

KartList::KartList() = default;
KartList::~KartList() = default;

float KartList::RowY(int iRowSlot)
{
    return GetCurrentHudLayout().m_fY0 - ROW_TOP_GAP - static_cast<float>(iRowSlot) * ROW_HEIGHT;
}

void KartList::Build()
{
    IHudRaceSource* pkSource = GetHudRaceSource();
    const HudPanelLayout& kLayout = GetCurrentHudLayout();
    m_iTotalLaps = pkSource->GetLapsInRace();
    m_bManyLaps = m_iTotalLaps > MANY_LAPS;
    BuildQuad(m_fX, m_fY, m_fWidth, m_fHeight);
    m_pkLabel = std::make_unique<FastFont>(GetLocalString(STRING_LAP).c_str(), kLayout.m_fLabelSize, WHITE, WHITE,
                                           WHITE, 0);
    m_pkLabel->DisableDepthTest();
    m_pkLabel->SetPosition(kLayout.LabelX(), kLayout.LabelY(HudPanelLayout::ROW_LAP_COUNTER), m_fZ);
    hud::ReadSection(hud::NUMBERS_FILE, "KartList::init", m_afInit, 6);
    // The position display stands by the mini-map; without a map there is none.
    if (pkSource->GetKartCount() >= 2)
        if (RaceTrack* pkMap = GetCurrentMap()) {
            float fX = 0.0f, fY = 0.0f;
            pkMap->GetPositionAnchor(fX, fY);
            m_pkPosition = hud::MakeDigitText(fX + m_afInit[0], fY + m_afInit[1], m_fZ, m_afInit[2], "0/0");
            m_kPositionGlyphs = hud::FirstGlyphs(m_pkPosition.get(), GLYPHS);
        }
    const char* pcCounter = m_bManyLaps ? "00" : m_iTotalLaps < 10 ? "0/0" : "00/00";
    m_pkCounter = hud::MakeDigitText(kLayout.ValueX(), kLayout.ValueY(HudPanelLayout::ROW_LAP_COUNTER), m_fZ,
                                     kLayout.m_fDigitSize, pcCounter);
    m_pkLabel->RunLoadedHook();
}

void KartList::Setup()
{
    if (!GetImageAction())
        return;
    IHudRaceSource* pkSource = GetHudRaceSource();
    m_kCounterGlyphs = hud::FirstGlyphs(m_pkCounter.get(), GLYPHS);
    m_iKartCount = std::clamp(pkSource->GetKartCount(), 0, MAX_KARTS);
    for (auto& kFonts : m_akRowFont)
        kFonts.clear();
    for (int j = 0; j < m_iKartCount; ++j) {
        const NiRgba kPilot = pkSource->GetPilotColour(j);
        // The pilot's colour halfway to white, invisible until the row is shown.
        const NiRgba kColour{(1.0f + kPilot.r) / 2.0f, (1.0f + kPilot.g) / 2.0f, (1.0f + kPilot.b) / 2.0f, 0.0f};
        const std::string akText[ROW_TEXTS] = {"1th", pkSource->GetPilotName(j), " 00:00:00"};
        for (int t = 0; t < ROW_TEXTS; ++t) {
            auto pkFont = std::make_unique<FastFont>(akText[t].c_str(), ROW_RATIO, kColour, kColour, kColour, 0);
            pkFont->DisableDepthTest();
            pkFont->RunLoadedHook();
            m_akRowFont[t].push_back(std::move(pkFont));
        }
        m_aiRowSlot[j] = -1;
    }
    UpdateLapCounter(pkSource->GetWatchedKart(), 0);
}

void KartList::OnLap(int iSlot, int iLap, float fLapTime)
{
    IHudRaceSource* pkSource = GetHudRaceSource();
    if (pkSource->IsGameType(GAME_MAIN_MENU) || !ValidSlot(iSlot))
        return;
    m_afTotal[iSlot] += fLapTime;
    m_aiLastLap[iSlot] = iLap;
    UpdateLapCounter(iSlot, iLap);
    if (m_iKartCount == 1)
        return;
    if (iLap > m_iLeaderLap) {
        m_fLeaderTime = m_afTotal[iSlot];
        m_iLeaderLap = iLap;
        ShowRow(iSlot, 0, 0.0f, 0);
        int iMinutes = 0, iSeconds = 0, iHundredths = 0;
        hud::SplitTime(m_afTotal[iSlot], iMinutes, iSeconds, iHundredths);
        char acText[48];
        // The leader's total time: minutes, seconds and hundredths, all three after colons.
        std::snprintf(acText, sizeof(acText), "%02d:%02d:%02d", iMinutes, iSeconds, iHundredths);
        m_akRowFont[ROW_TIME][static_cast<size_t>(iSlot)]->SetText(acText);
        return;
    }
    int iAhead = 0;
    for (int i = 0; i < m_iKartCount; ++i)
        if (i != iSlot && (m_aiLastLap[i] > iLap || (m_aiLastLap[i] == iLap && m_afTotal[iSlot] > m_afTotal[i])))
            ++iAhead;
    ShowRow(iSlot, iLap, m_afTotal[iSlot] - m_fLeaderTime, iAhead);
}

void KartList::ShowRow(int iSlot, int iLap, float fGap, int iAhead)
{
    const size_t k = static_cast<size_t>(iSlot);
    char acText[128];
    if (iLap < m_iLeaderLap) {
        const int iBehind = m_iLeaderLap - iLap;
        std::snprintf(acText, sizeof(acText), "+ %d %s", iBehind,
                      GetLocalString(iBehind == 1 ? STRING_LAP_BEHIND : STRING_LAPS_BEHIND).c_str());
    } else {
        int iMinutes = 0, iSeconds = 0, iHundredths = 0;
        hud::SplitTime(fGap, iMinutes, iSeconds, iHundredths);
        std::snprintf(acText, sizeof(acText), "+ %02d:%02d.%02d", iMinutes, iSeconds, iHundredths);
    }
    m_akRowFont[ROW_TIME][k]->SetText(acText);
    m_akRowFont[ROW_POSITION][k]->SetText(
        GetLocalString(STRING_FIRST_PLACE + std::clamp(iAhead, 0, MAX_KARTS - 1)).c_str());
    int iLargest = -1;
    for (int i = 0; i < m_iKartCount; ++i)
        iLargest = std::max(iLargest, m_aiRowSlot[i]);
    SetRowAlpha(iSlot, 1.0f);
    PlaceRow(iSlot, iLargest + 1);
}

void KartList::PlaceRow(int iSlot, int iRowSlot)
{
    m_aiRowSlot[iSlot] = iRowSlot;
    if (iRowSlot < 0)
        return;
    const float fY = RowY(iRowSlot);
    for (int t = 0; t < ROW_TEXTS; ++t)
        m_akRowFont[t][static_cast<size_t>(iSlot)]->SetPosition(m_afInit[3 + t], fY, m_fZ);
}

void KartList::SetRowAlpha(int iSlot, float fAlpha)
{
    for (int t : {ROW_NAME, ROW_TIME, ROW_POSITION}) {
        FastFont* pkFont = m_akRowFont[t][static_cast<size_t>(iSlot)].get();
        NiRgba kColour = pkFont->GetInitialColour();
        if (kColour.a == fAlpha)
            continue;
        if (kColour.a == 0.0f)
            pkFont->Show();
        kColour.a = fAlpha;
        pkFont->SetInitialColour(kColour);
        pkFont->UpdateColour();
        if (fAlpha == 0.0f)
            pkFont->Hide();
    }
}

void KartList::RemoveRow(int iSlot)
{
    SetRowAlpha(iSlot, 0.0f);
    const int iOld = m_aiRowSlot[iSlot];
    m_aiRowSlot[iSlot] = -1;
    for (int i = 0; i < m_iKartCount; ++i)
        if (m_aiRowSlot[i] > iOld)
            PlaceRow(i, m_aiRowSlot[i] - 1);
}

void KartList::Update(float fElapsed)
{
    for (int i = 0; i < m_iKartCount; ++i) {
        const float fAlpha = m_akRowFont[ROW_NAME][static_cast<size_t>(i)]->GetInitialColour().a;
        if (!(fAlpha > 0.0f) || m_aiRowSlot[i] != 0)
            continue;
        const float fNext = fAlpha - fElapsed * FadeRate(fAlpha);
        if (fNext <= 0.0f)
            RemoveRow(i);
        else
            SetRowAlpha(i, fNext);
    }
    if (!m_pkPosition)
        return;
    IHudRaceSource* pkSource = GetHudRaceSource();
    const int iKart = pkSource->KartOfSlot(pkSource->GetWatchedKart());
    int iPlace = -1;
    for (int j = 0; j < m_iKartCount; ++j)
        if (pkSource->GetRaceOrderEntry(j) == iKart)
            iPlace = j;
    if (iPlace == m_iShownPosition)
        return;
    if (m_kPositionGlyphs.size() > 2) {
        hud::SetGlyphEntry(m_kPositionGlyphs[0], m_pkDigits, iPlace + 1);
        hud::SetGlyphEntry(m_kPositionGlyphs[2], m_pkDigits, m_iKartCount);
    }
    m_iShownPosition = iPlace;
}

void KartList::UpdateLapCounter(int iSlot, int iLap)
{
    IHudRaceSource* pkSource = GetHudRaceSource();
    const bool bWatched = iSlot == pkSource->GetWatchedKart();
    if (m_pkLapTime && bWatched)
        m_pkLapTime->SetLastLap(pkSource->GetLastLapTime(pkSource->KartOfSlot(iSlot)));
    if (pkSource->IsGameType(GAME_MAIN_MENU) || iLap < 0 || !bWatched)
        return;
    const bool bTwoDigits = m_iTotalLaps >= 10;
    char acLap[16];
    std::snprintf(acLap, sizeof(acLap), bTwoDigits ? "%02d" : "%d", std::min(iLap + 1, m_iTotalLaps));
    auto Glyph = [this](size_t i) { return i < m_kCounterGlyphs.size() ? m_kCounterGlyphs[i] : nullptr; };
    hud::SetGlyphDigit(Glyph(0), m_pkDigits, acLap[0]);
    if (bTwoDigits)
        hud::SetGlyphDigit(Glyph(1), m_pkDigits, acLap[1]);
    if (m_bManyLaps)
        return;
    char acTotal[16];
    std::snprintf(acTotal, sizeof(acTotal), bTwoDigits ? ":%02d" : ":%d", m_iTotalLaps);
    hud::SetGlyphDigit(Glyph(bTwoDigits ? 3 : 2), m_pkDigits, acTotal[1]);
    if (bTwoDigits)
        hud::SetGlyphDigit(Glyph(4), m_pkDigits, acTotal[2]);
}

void KartList::SetVisible(bool bVisible)
{
    if (bVisible == m_bRowsAllowed)
        return;
    if (!bVisible)
        for (int i = 0; i < m_iKartCount; ++i)
            SetRowAlpha(i, 0.0f);
    if (bVisible != m_bLabelShown) {
        ShowControl(m_pkLabel.get(), bVisible);
        ShowControl(m_pkCounter.get(), bVisible);
        ShowControl(m_pkPosition.get(), bVisible);
        m_bLabelShown = bVisible;
    }
    m_bRowsAllowed = bVisible;
}

void KartList::Show()
{
    TellShown();
    m_bShown = true;
    ShowControl(m_pkLabel.get(), true);
    ShowControl(m_pkCounter.get(), true);
    ShowControl(m_pkPosition.get(), true);
    m_bLabelShown = m_bRowsAllowed = true;
}

void KartList::Hide()
{
    TellHidden();
    m_bShown = false;
    ShowControl(m_pkLabel.get(), false);
    ShowControl(m_pkCounter.get(), false);
    ShowControl(m_pkPosition.get(), false);
    m_bLabelShown = m_bRowsAllowed = false;
    for (int i = 0; i < m_iKartCount; ++i)
        SetRowAlpha(i, 0.0f);
}

std::string KartList::GetRowText(int iSlot, int iText) const
{
    FastFont* pkFont = GetRowFont(iSlot, iText);
    return pkFont ? pkFont->GetText() : std::string();
}

float KartList::GetRowAlpha(int iSlot) const
{
    FastFont* pkFont = GetRowFont(iSlot, ROW_NAME);
    return pkFont ? pkFont->GetInitialColour().a : 0.0f;
}

FastFont* KartList::GetRowFont(int iSlot, int iText) const
{
    if (iText < 0 || iText >= ROW_TEXTS || iSlot < 0 || static_cast<size_t>(iSlot) >= m_akRowFont[iText].size())
        return nullptr;
    return m_akRowFont[iText][static_cast<size_t>(iSlot)].get();
}
