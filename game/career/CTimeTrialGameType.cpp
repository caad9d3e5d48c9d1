// The time trial and its best times.
#include "game/career/CTimeTrialGameType.h"

#include "game/shell/MenuServices.h"

namespace {

constexpr const char* NOT_USED = "N/A";
constexpr int CONTROL_ROWS = 20;
constexpr const char* CONTROL_NAMES[CONTROL_ROWS] = {
    "course_contre_montre_100cc_button",
    "course_contre_montre_125cc_button",
    "course_contre_montre_250cc_button",
    "course_liste",
    NOT_USED,
    NOT_USED,
    "ensoleillee",
    "moderee",
    "pluvieux",
    "variable",
    "check_temperature",
    "preview_text",
    "preview_comment",
    "preview_button",
    "arcade_championnat_creer_accepter",
    NOT_USED,
    "font_class_championnat",
    "check_category",
    "course_best_100cc_button",
    "course_best_125cc_button",
};

void SetText(const char* pcControl, const std::string& kText)
{
    if (IMenuServices* pkMenus = GetMenuServices())
        if (IMenuText* pkText = pkMenus->FindText(pcControl))
            pkText->SetText(kText);
}

} // namespace

CTimeTrialGameType::CTimeTrialGameType() : CArcadeGameType(true)
{
    RaceType = STAGE_NO_RUN;
    NbPlayer = 1;
    GhostKart = true;
    m_pkSettings->Laps = UNLIMITED_LAPS;
    CurrentClass = m_pkSettings->KartCategory;
    LoadBestTimes();
}

const char* CTimeTrialGameType::GetControlName(int iRow, bool) const
{
    return iRow >= 0 && iRow < CONTROL_ROWS ? CONTROL_NAMES[iRow] : NOT_USED;
}

void CTimeTrialGameType::ShowCareerMenu()
{
    if (IMenuServices* pkMenus = GetMenuServices())
        pkMenus->RequestScript(SCREEN_SCRIPT, SCREEN_CONTAINER, false);
}

void CTimeTrialGameType::InitScreen()
{
    CurrentClass = m_pkSettings->KartCategory;
    CArcadeGameType::InitScreen();
    ShowBestTime(0);
}

void CTimeTrialGameType::ShowBestTime(int iRow)
{
    if (iRow < 0)
        return;
    const int iClass = m_pkSettings->KartCategory;
    const int iEntry = CBestTimes::EntryIndex(GetListSite(iClass, iRow), iRow % 2, iClass);
    if (iEntry < 0)
        return;
    SetText(HOLDER_TEXT, m_kBestTimes.GetHolder(iEntry));
    SetText(TIME_TEXT, CBestTimes::FormatTime(m_kBestTimes.GetTime(iEntry)));
}

void CTimeTrialGameType::FillBestTimesList(int iClass)
{
    IMenuServices* pkMenus = GetMenuServices();
    if (pkMenus)
        if (IMenuList* pkList = pkMenus->FindList(BEST_TIMES_LIST))
            pkList->Clear();
    CurrentClass = iClass;
    std::array<bool, CBestTimes::SITE_COUNT> abRaced{};
    std::array<std::string, CBestTimes::SITE_COUNT> akNames;
    for (int s = 0; s < CBestTimes::SITE_COUNT; ++s) {
        const CTrackInfo* pkTrack = GetTrackInfo(s);
        abRaced[static_cast<std::size_t>(s)] =
            pkTrack && iClass >= 0 && iClass < KART_CATEGORY_COUNT && pkTrack->InCategory[iClass];
        akNames[static_cast<std::size_t>(s)] = pkTrack ? pkTrack->GetDisplayName() : "";
    }
    if (!pkMenus)
        return;
    for (const std::string& kRow : m_kBestTimes.BuildListRows(iClass, abRaced, akNames))
        pkMenus->AddListRow(BEST_TIMES_LIST, kRow, ROW_BLUE);
}

void CTimeTrialGameType::ProcessRaceResults()
{
    // Only the results of a run that ended are recorded, once.
    if (EndRaceNormaly && m_pkResults) {
        const CircuitInstance& kSettings = *m_pkSettings;
        const int iEntry = CBestTimes::EntryIndex(kSettings.TrackIndex, kSettings.LongTrack, kSettings.KartCategory);
        const int iKart = KartOfSlot(0);
        if (iEntry >= 0 && iKart >= 0 && iKart < MAX_KARTS) {
            const CPilotProfile* pkPlayer = GetRosterEntry(0);
            m_kBestTimes.Record(iEntry, m_pkResults->m_afBestLap[iKart], pkPlayer ? pkPlayer->Name : std::string());
        }
    }
    CArcadeGameType::ProcessRaceResults();
}
