// The career's screens: stage tabs and cash, the amateur race screen, the championship
// race entry, the earnings statement, the sponsor list and the sponsor announcements, and
// the choice of screen by race stage.
#include "game/career/CCareerGameType.h"

#include "game/career/CGame.h"
#include "game/career/CGameDescription.h"
#include "game/career/CPilotTable.h"
#include "game/career/CTrackInfo.h"
#include "game/shell/MenuServices.h"
#include "game/shell/StringTable.h"
#include "platform/win32/Crt.h"

#include <algorithm>

namespace {

constexpr const char* CAREER_SCRIPT = "menu_carriere.txt";
constexpr const char* CHAMPIONSHIP_CONTAINER = "container_carriere_championnat";
constexpr const char* EARNINGS_SCRIPT = "menu_carriere_commandite_bourse.txt";
constexpr const char* EARNINGS_CONTAINER = "container_carriere_bourses";
constexpr const char* AMATEUR_SCRIPT = "menu_carriere_course_amateur.txt";
constexpr const char* AMATEUR_CONTAINER = "container_carriere_course_amateur";
constexpr const char* AMATEUR_LIST = "carriere_course_amateur_champ_liste";
constexpr const char* AMATEUR_CASH = "carriere_course_amateur_montant_argent";
constexpr const char* AMATEUR_CHAMPIONSHIP_TAB = "piton_championnat_career_amateur";
constexpr const char* AMATEUR_TAB = "piton_amateurs_amateur";
constexpr const char* EARNINGS_LIST = "renumerations_race_career_list";
constexpr const char* SPONSOR_LIST = "mp_comandites_list";
// The text controls that show the class's name (the screens' font classes).
constexpr const char* AMATEUR_CLASS = "font_class_config_initial";
constexpr const char* SPONSOR_CLASS = "carriere_commanditaire_classe";
constexpr const char* STANDINGS_CLASS = "carriere_classement_classe";
constexpr const char* SEPARATOR_ROW = " | ";
// Rows the earnings list shows before its total.
constexpr int EARNINGS_ROWS = 7;
constexpr float GREYED = 0.6f;

std::string Money(int iAmount)
{
    return std::to_string(iAmount) + " $";
}

void SetText(const std::string& kName, const std::string& kText)
{
    if (IMenuServices* pkMenus = GetMenuServices())
        if (IMenuText* pkText = pkMenus->FindText(kName))
            pkText->SetText(kText);
}

void Activate(const std::string& kName, bool bOn)
{
    if (IMenuServices* pkMenus = GetMenuServices())
        if (IMenuControl* pkControl = pkMenus->FindControl(kName))
            pkControl->SetActivated(bOn);
}

void OpenScreen(const char* pcScript, const std::string& kContainer)
{
    if (IMenuServices* pkMenus = GetMenuServices())
        pkMenus->RequestScript(pcScript, kContainer, false);
}

bool InAmateurEvent(int iStage)
{
    return iStage == STAGE_SINGLE_BETWEEN_RUNS || iStage == STAGE_SINGLE_QUALIFYING;
}

} // namespace

// ---- helpers of every career screen --------------------------------------------------------

void CCareerGameType::ShowStageTabs(const std::string& kChampionshipTab, const std::string& kAmateurTab)
{
    const CircuitInstance* pkCircuit = GetCurrentCircuit();
    if (InAmateurEvent(RaceType)) {
        Activate(kChampionshipTab, false);
        Activate(kAmateurTab, true);
    } else if (pkCircuit && pkCircuit->Qualified) {
        Activate(kChampionshipTab, true);
        Activate(kAmateurTab, false);
    } else {
        Activate(kChampionshipTab, true);
        Activate(kAmateurTab, true);
    }
}

void CCareerGameType::ShowCashOnButton(const std::string& kControl)
{
    IMenuServices* pkMenus = GetMenuServices();
    IMenuButton* pkButton = pkMenus ? pkMenus->FindButton(kControl) : nullptr;
    const KartRecord* pkPlayer = GetPlayerRecord();
    if (!pkButton || !pkPlayer)
        return;
    if (IMenuText* pkLabel = pkButton->GetLabel(0))
        pkLabel->SetText(Money(pkPlayer->Cash));
    pkButton->LayoutLabels();
}

// ---- the amateur race screen ---------------------------------------------------------------

void CCareerGameType::FillAmateurEventList()
{
    bool bWasDrawn = m_bOfferDrawn;
    if (!m_bOfferDrawn) {
        DrawAmateurOffer();
        m_iSelectedAmateur = 0;
    }
    IMenuServices* pkMenus = GetMenuServices();
    IMenuList* pkList = pkMenus ? pkMenus->FindList(AMATEUR_LIST) : nullptr;
    if (pkList) {
        pkList->Clear();
        for (int e = 0; e < m_kAmateurOffer.Count; ++e) {
            const CAmateurTrack& kTrack = m_kAmateurOffer.Tracks[e];
            const CTrackInfo* pkTrack = GetTrackInfo(kTrack.Track);
            std::string kRow = std::string(pkTrack ? pkTrack->GetDisplayName() : "") + " - " +
                               GetLocalString(kTrack.ShortLayout ? TEXT_SHORT_LAYOUT : TEXT_LONG_LAYOUT);
            pkMenus->AddListRow(AMATEUR_LIST, kRow, RaceType == STAGE_SINGLE_BETWEEN_RUNS ? ROW_BLUE : ROW_ORANGE);
            if (RaceType == STAGE_SINGLE_BETWEEN_RUNS)
                pkList->SetRowColour(e, GREYED, GREYED, GREYED);
        }
        pkList->SelectRow(bWasDrawn ? m_iSelectedAmateur : 0);
    }
    ShowCategoryText(AMATEUR_CLASS);
    ShowAmateurEventDetails(true);
    m_bOfferDrawn = true;
    UpdateAmateurButtons();
}

void CCareerGameType::ShowAmateurEventDetails(bool bForce)
{
    IMenuServices* pkMenus = GetMenuServices();
    IMenuList* pkList = pkMenus ? pkMenus->FindList(AMATEUR_LIST) : nullptr;
    int iRow = pkList ? pkList->GetSelectedIndex() : m_iSelectedAmateur;
    if ((iRow == m_iShownAmateur && !bForce) || iRow < 0 || iRow >= m_kAmateurOffer.Count)
        return;
    m_iShownAmateur = iRow;
    m_iSelectedAmateur = iRow;
    const CAmateurEvent& kEvent = m_kAmateurOffer.Events[iRow];
    for (int k = 0; k < 3; ++k)
        SetText("montant_bourse_" + std::to_string(k + 1), Money(kEvent.Prize[k]));
    SetText("montant_cout_amateur", Money(kEvent.Cost));
    if (pkMenus)
        pkMenus->SetCountText("text_carriere_amateurs_nbtours", m_kAmateurOffer.Tracks[iRow].Laps);
    InsertAmateurCircuit();
    ShowWeatherText("amateur_temp");
    ShowCircuitPreview("carriere_champ_map_preview_text", "carriere_champ_map_preview_comment",
                       "carriere_champ_map_preview_button");
    EraseCurrentCircuit();
}

void CCareerGameType::UpdateAmateurButtons()
{
    ShowStageTabs(AMATEUR_CHAMPIONSHIP_TAB, AMATEUR_TAB);
    bool bIn = InAmateurEvent(RaceType);
    const CircuitInstance* pkCircuit = GetCurrentCircuit();
    Activate("carriere_amateur_participer", !bIn);
    Activate("carriere_amateur_abandonner", bIn);
    Activate("piton_amateur_pratique", bIn);
    Activate("piton_qualification_career_amateur", bIn && pkCircuit && !pkCircuit->Qualified);
    Activate("piton_course_career_amateur", bIn);
    Activate(AMATEUR_LIST, !bIn);
}

bool CCareerGameType::JoinAmateurEvent()
{
    Unsaved = true;
    KartRecord* pkPlayer = GetPlayerRecord();
    if (!pkPlayer || m_kAmateurOffer.Count <= 0)
        return false;
    int iEvent = std::clamp(m_iSelectedAmateur, 0, m_kAmateurOffer.Count - 1);
    int iCost = m_kAmateurOffer.Events[iEvent].Cost;
    if (static_cast<long long>(pkPlayer->Cash) - iCost < 0)
        return false;
    ClearAllStatements();
    pkPlayer->AddEarning(ChargeOf(iCost), GetLocalString(TEXT_AMATEUR_FEE));
    RaceType = STAGE_SINGLE_BETWEEN_RUNS;
    InsertAmateurCircuit();
    if (CircuitInstance* pkCircuit = GetCurrentCircuit())
        pkCircuit->Qualified = false;
    UpdateAmateurButtons();
    ShowCashOnButton(AMATEUR_CASH);
    FillAmateurEventList();
    if (iCost != 0)
        PlayCashRegister();

    // The opponents: pilots of the difficulty's experience band first; after twice the
    // pilot count of draws any pilot not taken yet. Never more places than pilots.
    float fLow = 0.0f;
    float fHigh = 0.0f;
    GetAmateurExperienceBand(m_kAmateurOffer.Events[iEvent].Difficulty, fLow, fHigh);
    int iPilots = GetPilotCount();
    int iPlaces = std::min({RosterSize() - 1, MAX_KARTS - 1, iPilots});
    std::vector<bool> kTaken(static_cast<std::size_t>(std::max(iPilots, 0)), false);
    int iTries = 0;
    for (int iFilled = 0; iFilled < iPlaces; ++iTries) {
        int r = CrtRand() % iPilots;
        const CPilotTableEntry* pkPilot = GetPilot(r);
        bool bInBand = pkPilot && pkPilot->Experience >= fLow && pkPilot->Experience < fHigh;
        if (!kTaken[static_cast<std::size_t>(r)] && (bInBand || iTries >= 2 * iPilots)) {
            kTaken[static_cast<std::size_t>(r)] = true;
            ChosenAmateur[iFilled++] = r;
        }
    }
    return true;
}

void CCareerGameType::LeaveAmateurEvent()
{
    Unsaved = true;
    DrawAmateurOffer();
    m_iSelectedAmateur = 0;
    ResetRaceStage();
    UpdateAmateurButtons();
    FillAmateurEventList();
    // Only the inserted amateur circuit is dropped, never a championship one.
    int iCircuit = CurrentCircuitIndex();
    if (iCircuit >= 0 && iCircuit < static_cast<int>(m_kCircuitRows.size()) &&
        m_kCircuitRows[static_cast<std::size_t>(iCircuit)] < 0)
        EraseCurrentCircuit();
    ShowCircuitLabels("text_amateur_qualifie", "text_amateur_pos_qualifie");
    ShowStageTabs(AMATEUR_CHAMPIONSHIP_TAB, AMATEUR_TAB);
}

// ---- screens by stage ----------------------------------------------------------------------

void CCareerGameType::ShowCareerMenu()
{
    switch (RaceType) {
    case STAGE_CHAMPIONSHIP_RACE:
    case STAGE_SINGLE_RACE: OpenScreen(EARNINGS_SCRIPT, EARNINGS_CONTAINER); break;
    case STAGE_SINGLE_BETWEEN_RUNS:
    case STAGE_SINGLE_QUALIFYING:
    case STAGE_SINGLE_PRACTICE: OpenScreen(AMATEUR_SCRIPT, AMATEUR_CONTAINER); break;
    default: OpenScreen(CAREER_SCRIPT, CHAMPIONSHIP_CONTAINER); break;
    }
}

bool CCareerGameType::ShowSponsorOffer()
{
    if (!m_pkSponsors->Pending || m_pkSponsors->QueueCount <= 0)
        return false;
    OpenScreen(EARNINGS_SCRIPT, m_pkSponsors->ContainerName);
    return true;
}

void CCareerGameType::ShowPreviousMenu()
{
    if (!ShowSponsorOffer())
        CSoloGameType::ShowPreviousMenu();
}

void CCareerGameType::ReturnAfterStandings()
{
    if (RaceType == STAGE_CHAMPIONSHIP_RACE)
        OpenScreen(CAREER_SCRIPT, CHAMPIONSHIP_CONTAINER);
    else if (RaceType == STAGE_SINGLE_RACE)
        OpenScreen(AMATEUR_SCRIPT, AMATEUR_CONTAINER);
}

// ---- race entry, earnings and sponsors -----------------------------------------------------

void CCareerGameType::ShowRaceEntryScreen()
{
    const CareerRaceRow* pkRow = GetCurrentRaceRow();
    CareerRaceRow kEmpty;
    const CareerRaceRow& kRow = pkRow ? *pkRow : kEmpty;
    SetText("montant_cout_career", Money(kRow.EntryFee));
    for (int k = 1; k <= PRIZE_PLACES; ++k)
        SetText("montant_career_bourse_" + std::to_string(k), Money(kRow.Prize[k - 1]));
    const CSponsorRecord* pkSponsor = m_pkSponsors->GetSponsor(0, GetCurrentCategory());
    if (kRow.SponsorRace != 0 && pkSponsor) {
        SetText("nom_sponsor", pkSponsor->Name);
        SetText("text_sponsor", "Sponsor");
    } else {
        SetText("nom_sponsor", " ");
        SetText("text_sponsor", " ");
    }
    if (IMenuServices* pkMenus = GetMenuServices())
        pkMenus->SetCountText("text_carriere_nbtours", kRow.Laps);
}

void CCareerGameType::ListPlayerSponsors()
{
    IMenuServices* pkMenus = GetMenuServices();
    const KartRecord* pkPlayer = GetPlayerRecord();
    if (!pkMenus || !pkPlayer)
        return;
    if (IMenuList* pkList = pkMenus->FindList(SPONSOR_LIST))
        pkList->Clear();
    ShowCategoryText(SPONSOR_CLASS);
    int iClass = GetCurrentCategory();
    bool bAny = false;
    for (int i = 0; i < SPONSOR_SLOT_COUNT; ++i) {
        const CSponsorRecord* pkSponsor = m_pkSponsors->GetSponsor(i, iClass);
        if (!pkSponsor || !pkPlayer->Sponsor[i])
            continue;
        pkMenus->AddListRow(SPONSOR_LIST,
                            pkSponsor->Name + "|" + std::to_string(pkSponsor->Pay[0]) + "|" +
                                std::to_string(pkSponsor->Pay[1]) + "|" + std::to_string(pkSponsor->Pay[2]) + "|" +
                                std::to_string(pkSponsor->PoleBonus),
                            ROW_BLUE);
        bAny = true;
    }
    if (!bAny)
        pkMenus->AddListRow(SPONSOR_LIST, GetLocalString(TEXT_NO_SPONSOR) + "|-|-|-|-", ROW_BLUE);
}

void CCareerGameType::ShowCareerStandings()
{
    ShowCashOnButton("carriere_classement_montant_argent");
    ShowCategoryText(STANDINGS_CLASS);
    FillStandingsList("career_classement_list", false);
    ShowStageTabs("piton_championnat_classement", "piton_carriere_classement_amateurs");
}

void CCareerGameType::ShowRaceEarnings()
{
    IMenuServices* pkMenus = GetMenuServices();
    const KartRecord* pkPlayer = GetPlayerRecord();
    if (!pkMenus || !pkPlayer)
        return;
    if (IMenuList* pkList = pkMenus->FindList(EARNINGS_LIST))
        pkList->Clear();
    auto kRow = [&](const std::string& kText, int iAmount) {
        pkMenus->AddListRow(EARNINGS_LIST, kText + "|" + (iAmount > 0 ? "+" : "") + std::to_string(iAmount) + " $",
                            ROW_BLUE);
    };
    const std::vector<std::string>& kLines = pkPlayer->EarningTexts;
    const std::vector<int>& kAmounts = pkPlayer->EarningAmounts;
    int n = static_cast<int>(kLines.size());
    int s = 0;
    long long llTotal = 0;
    // Amounts are taken in order, one per row that shows one (a header shows none), so a
    // group of several sub-lines never reads past the amount list.
    std::size_t uiAmount = 0;
    for (int i = 0; i < n; ++i) {
        std::string kText = kLines[static_cast<std::size_t>(i)];
        if (kText.empty() || kText[0] != ' ') {
            if (i != 0) {
                pkMenus->AddListRow(EARNINGS_LIST, SEPARATOR_ROW, ROW_BLUE);
                ++s;
            }
            if (i + 1 < n && !kLines[static_cast<std::size_t>(i + 1)].empty() &&
                kLines[static_cast<std::size_t>(i + 1)][0] == ' ') {
                pkMenus->AddListRow(EARNINGS_LIST, kText, ROW_BLUE);
                ++i;
                kText = kLines[static_cast<std::size_t>(i)];
            }
        }
        int iAmount = uiAmount < kAmounts.size() ? kAmounts[uiAmount] : 0;
        ++uiAmount;
        kRow(kText, iAmount);
        llTotal += iAmount;
    }
    pkMenus->AddListRow(EARNINGS_LIST, SEPARATOR_ROW, ROW_BLUE);
    for (int k = 0; k < EARNINGS_ROWS - n - s; ++k)
        pkMenus->AddListRow(EARNINGS_LIST, SEPARATOR_ROW, ROW_BLUE);
    kRow(GetLocalString(TEXT_EARNINGS_TOTAL), static_cast<int>(std::clamp<long long>(llTotal, INT32_MIN, INT32_MAX)));
    int iClassText = TEXT_CLASS_100CC + std::clamp(m_iRaceCategory, 0, 2);
    SetText("carriere_nom_course", m_kLastTrackName + " " + GetLocalString(iClassText));
}

void CCareerGameType::ShowSponsorChange()
{
    int iPosition = m_pkSponsors->QueuePosition;
    if (iPosition < 0 || iPosition >= m_pkSponsors->QueueCount || !m_pkSponsors->Queue[iPosition])
        return;
    const CSponsorRecord& kSponsor = *m_pkSponsors->Queue[iPosition];
    if (m_pkSponsors->ContainerName == SPONSOR_WITHDRAWAL_CONTAINER) {
        SetText("carriere_retrait_commandite_nom", kSponsor.Name);
        return;
    }
    SetText("carriere_offre_commandite_nom", kSponsor.Name);
    SetText("montant_nouveau_commandite_1iere", Money(kSponsor.Pay[0]));
    SetText("montant_nouveau_commandite_2ieme", Money(kSponsor.Pay[1]));
    SetText("montant_nouveau_commandite_3ieme", Money(kSponsor.Pay[2]));
    SetText("montant_nouveau_commandite_pole", Money(kSponsor.PoleBonus));
}
