// The arcade single race and championship, and their set-up screens.
#include "game/career/CArcadeGameType.h"

#include "game/career/CAIContestantPool.h"
#include "game/career/CGame.h"
#include "game/career/CPilotTable.h"
#include "game/career/CPlayerProfile.h"
#include "game/career/CTrackInfo.h"
#include "game/shell/MenuServices.h"
#include "game/shell/StringTable.h"
#include "platform/win32/Crt.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* NOT_USED = "N/A";

// Championship form, single-race form.
constexpr const char* CONTROL_NAMES[ARCADE_CONTROL_ROWS][2] = {
    {"arcade_champ_100cc_button", "classe_100cc"},
    {"arcade_champ_125cc_button", "classe_125cc"},
    {"arcade_champ_250cc_button", "classe_250cc"},
    {"arcade_championnat_championnat_liste", "course_simple_liste"},
    {"arcade_champ_nbrtours", "arcade_cs_nbrtours"},
    {"arcade_champ_nbrvoitures", "arcade_cs_nbrvoitures"},
    {"arcade_champ_ensoleillee", "arcade_cs_ensoleillee"},
    {"arcade_champ_moderee", "arcade_cs_moderee"},
    {"arcade_champ_pluvieux", "arcade_cs_pluvieux"},
    {"arcade_champ_variable", "arcade_cs_variable"},
    {"arcade_champ_check_temp", "arcade_cs_check_temp"},
    {"arcade_champ_map_preview_text", "arcade_cs_map_preview_text"},
    {"arcade_champ_map_preview_comment", "arcade_cs_map_preview_comment"},
    {"arcade_champ_map_preview_button", "arcade_cs_map_preview_button"},
    {"arcade_championnat_creer_accepter", NOT_USED},
    {"arcade_nbr_course", NOT_USED},
    {"font_class_championnat", NOT_USED},
    {"classe_de_kart_champ", "classe_de_kart_cs"},
};

constexpr int SINGLE_RACE_KARTS = 4;
constexpr int CHAMPIONSHIP_PILOTS = 7;
constexpr int DEFAULT_LAPS = 3;
constexpr int WEATHER_BUTTONS = 4;

IMenuServices* Menus()
{
    return GetMenuServices();
}

void SetText(const char* pcControl, const std::string& kText)
{
    if (IMenuServices* pkMenus = Menus())
        if (IMenuText* pkText = pkMenus->FindText(pcControl))
            pkText->SetText(kText);
}

} // namespace

CArcadeGameType::CArcadeGameType(bool bSingle)
    : CSoloGameType(true), m_pkSettings(std::make_unique<CircuitInstance>())
{
    LastHighlighted = 1;
    GameOver = false;
    RaceType = STAGE_NO_RUN;
    Single = bSingle ? 1 : 0;
    if (CGame* pkGame = GetGame())
        if (CGameDescription* pkDescription = pkGame->GetDescription()) {
            pkDescription->Circuits.clear();
            pkDescription->RefTolerence = ARCADE_TRACK_TOLERANCE;
        }
    SelRace = -1;
    for (int c = 0; c < KART_CATEGORY_COUNT; ++c) {
        std::fill(std::begin(m_aaiTrackLists[c]), std::end(m_aaiTrackLists[c]), -1);
        int iRows = 0;
        for (int s = 0; s < TRACK_COUNT; ++s)
            if (GetTrackInfo(s)->InCategory[c]) {
                m_aaiTrackLists[c][iRows++] = s;
                m_aaiTrackLists[c][iRows++] = s;
            }
        m_aiListRows[c] = iRows;
    }
    CircuitInstance& kSettings = *m_pkSettings;
    kSettings.KartCategory = 0;
    kSettings.Laps = DEFAULT_LAPS;
    kSettings.TrackIndex = 0;
    kSettings.LongTrack = 0;
    kSettings.Weather = WEATHER_SUNNY;
    kSettings.Qualified = false;
    kSettings.Amateur = true;
    NbPlayer = bSingle ? SINGLE_RACE_KARTS : MAX_KARTS;
}

CArcadeGameType::~CArcadeGameType() = default;

int CArcadeGameType::ClampClass(int iClass)
{
    return std::clamp(iClass, 0, KART_CATEGORY_COUNT - 1);
}

int CArcadeGameType::GetListSite(int iClass, int iRow) const
{
    if (iClass < 0 || iClass >= KART_CATEGORY_COUNT || iRow < 0 || iRow >= m_aiListRows[iClass])
        return -1;
    return m_aaiTrackLists[iClass][iRow];
}

const char* CArcadeGameType::ArcadeControlName(int iRow, bool bSingle)
{
    if (iRow < 0 || iRow >= ARCADE_CONTROL_ROWS)
        return NOT_USED;
    return CONTROL_NAMES[iRow][bSingle ? 1 : 0];
}

// ---- screens ---------------------------------------------------------------------------

void CArcadeGameType::ShowChampionshipWon()
{
    if (IsSingle())
        return;
    CSoloGameType::ShowChampionshipWon();
    GameOver = true;
}

void CArcadeGameType::ShowCareerMenu()
{
    if (IMenuServices* pkMenus = Menus()) {
        if (IsSingle())
            pkMenus->RequestScript("menu_arcade.txt", "container_arcade_course_simple", false);
        else
            pkMenus->RequestScript("menu_arcade_championnat.txt", "container_arcade_championnat", false);
    }
}

void CArcadeGameType::ShowPreviousMenu()
{
    if (IsSingle()) {
        CGameType::ShowPreviousMenu();
        return;
    }
    if (GameOver) {
        CSoloGameType::ShowChampionshipWon();
        return;
    }
    if (IMenuServices* pkMenus = Menus())
        pkMenus->RequestScript("menu_arcade_championnat.txt", "container_arcade_championnat", false);
    ShowPendingCategoryScreen();
}

void CArcadeGameType::ShowKartSetupMenu()
{
    if (IMenuServices* pkMenus = Menus())
        pkMenus->RequestScript("menu_arcade_championnat.txt", "container_arcade_championnat", false);
}

void CArcadeGameType::CheckCategoryChange(bool bFlag)
{
    if (!IsSingle())
        CSoloGameType::CheckCategoryChange(bFlag);
}

void CArcadeGameType::StayIn250cc()
{
    if (!IsSingle())
        CSoloGameType::StayIn250cc();
}

void CArcadeGameType::StayInCategory()
{
    if (!IsSingle())
        CSoloGameType::StayInCategory();
}

// ---- set-up ----------------------------------------------------------------------------

void CArcadeGameType::InitScreen()
{
    LastHighlighted = ARCADE_SCREEN_OPENED;
    if (CMenuGame* pkMenu = GetMenuGame())
        pkMenu->MakeNumbersUnique();
    ShowWeatherButtons(m_pkSettings->Weather);
    FillSetupList();
    AdjustLaps(0);
    if (IsSingle())
        AdjustKartCount(0);
    OnCircuitListChanged(true);
    ShowClassButtons();
}

void CArcadeGameType::ShowWeatherButtons(int iWeather)
{
    IMenuServices* pkMenus = Menus();
    if (!pkMenus)
        return;
    for (int w = 0; w < WEATHER_BUTTONS; ++w)
        pkMenus->SetOptionButtonPressed(Control(CONTROL_WEATHER_SUNNY + w), Control(CONTROL_WEATHER_MARKER),
                                        w == iWeather);
}

void CArcadeGameType::ShowClassButtons()
{
    IMenuServices* pkMenus = Menus();
    if (!pkMenus)
        return;
    for (int c = 0; c < KART_CATEGORY_COUNT; ++c)
        pkMenus->SetOptionButtonPressed(Control(CONTROL_CLASS_100CC + c), Control(CONTROL_CLASS_MARKER),
                                        c == m_pkSettings->KartCategory);
}

void CArcadeGameType::FillSetupList()
{
    IMenuServices* pkMenus = Menus();
    if (!pkMenus)
        return;
    const char* pcList = Control(CONTROL_CIRCUIT_LIST);
    IMenuList* pkList = pkMenus->FindList(pcList);
    if (pkList)
        pkList->Clear();
    int iClass = ClampClass(m_pkSettings->KartCategory);
    for (int r = 0; r < m_aiListRows[iClass]; ++r) {
        const CTrackInfo* pkTrack = GetTrackInfo(m_aaiTrackLists[iClass][r]);
        std::string kRow = std::string(pkTrack ? pkTrack->GetDisplayName() : "") + " - " +
                           GetLocalText(r % 2 ? TEXT_LONG_LAYOUT : TEXT_SHORT_LAYOUT);
        pkMenus->AddListRow(pcList, kRow, ROW_ORANGE);
    }
    if (!pkList)
        return;
    if (IsSingle()) {
        if (SelRace < 0)
            SelRace = 0;
        pkList->SelectRow(SelRace);
    } else {
        for (int r = 0; r < m_aiListRows[iClass]; ++r)
            pkList->SetRowChosen(r, CircuitsChosen[iClass][r]);
    }
}

void CArcadeGameType::SetWeather(int iWeather)
{
    ShowWeatherButtons(iWeather);
    m_pkSettings->Weather = iWeather;
}

void CArcadeGameType::SetClass(int iClass)
{
    if (iClass == m_pkSettings->KartCategory || iClass < 0 || iClass >= KART_CATEGORY_COUNT)
        return;
    if (!IsSingle())
        StoreChoices();
    m_pkSettings->KartCategory = iClass;
    SelRace = -1;
    FillSetupList();
    OnCircuitListChanged(true);
    ShowClassButtons();
}

void CArcadeGameType::StoreChoices()
{
    IMenuServices* pkMenus = Menus();
    IMenuList* pkList = pkMenus ? pkMenus->FindList(Control(CONTROL_CIRCUIT_LIST)) : nullptr;
    int iClass = ClampClass(m_pkSettings->KartCategory);
    if (pkList)
        for (int r = 0; r < m_aiListRows[iClass]; ++r)
            CircuitsChosen[iClass][r] = pkList->IsRowChosen(r);
    int iChosen = 0;
    for (const auto& abClass : CircuitsChosen)
        iChosen += static_cast<int>(std::count(std::begin(abClass), std::end(abClass), true));
    if (!pkMenus)
        return;
    if (IMenuControl* pkAccept = pkMenus->FindControl(Control(CONTROL_ACCEPT)))
        pkAccept->SetActivated(iChosen > 0);
    SetText(Control(CONTROL_CHOSEN_COUNT), std::to_string(iChosen));
}

void CArcadeGameType::OnCircuitListChanged(bool bForce)
{
    IMenuServices* pkMenus = Menus();
    IMenuList* pkList = pkMenus ? pkMenus->FindList(Control(CONTROL_CIRCUIT_LIST)) : nullptr;
    int iSelected = pkList ? pkList->GetSelectedIndex() : SelRace;
    bool bChanged = iSelected != SelRace;
    if (!IsSingle() && pkList) {
        int iClass = ClampClass(m_pkSettings->KartCategory);
        for (int r = 0; r < m_aiListRows[iClass]; ++r)
            if (pkList->IsRowChosen(r) != CircuitsChosen[iClass][r])
                bChanged = true;
    }
    LastHighlighted = SelRace;
    if (!bChanged && !bForce)
        return;
    if (!IsSingle())
        StoreChoices();
    SelRace = iSelected;
    RebuildCircuitList(false);
    ShowBestTime(iSelected);
    ShowCircuitPreview(Control(CONTROL_PREVIEW_TEXT), Control(CONTROL_PREVIEW_COMMENT), Control(CONTROL_PREVIEW_BUTTON),
                       m_pkSettings.get());
}

void CArcadeGameType::RebuildCircuitList(bool bAll)
{
    CGame* pkGame = GetGame();
    CGameDescription* pkDescription = pkGame ? pkGame->GetDescription() : nullptr;
    if (!pkDescription)
        return;
    CircuitInstance& kSettings = *m_pkSettings;
    pkDescription->Circuits.clear();
    if (bAll && !IsSingle()) {
        // The 125cc class races the 250cc group unless a 125cc circuit is chosen.
        m_pkAIPool->m_aiClassToGroup[1] = 2;
        for (int c = 0; c < KART_CATEGORY_COUNT; ++c)
            for (int r = 0; r < m_aiListRows[c]; ++r) {
                if (!CircuitsChosen[c][r])
                    continue;
                if (c == 1)
                    m_pkAIPool->m_aiClassToGroup[1] = 1;
                kSettings.TrackIndex = m_aaiTrackLists[c][r];
                kSettings.LongTrack = r % 2;
                kSettings.KartCategory = c;
                kSettings.Qualified = false;
                CircuitInstance kCircuit = kSettings;
                kCircuit.ResolveWeather();
                pkDescription->Circuits.push_back(kCircuit);
            }
        return;
    }
    if (!IsSingle() && SelRace < 0)
        return;
    // Without a highlighted row a single race keeps the settings' own site and layout.
    int iClass = ClampClass(kSettings.KartCategory);
    int iSite = GetListSite(iClass, SelRace);
    if (iSite >= 0) {
        kSettings.TrackIndex = iSite;
        kSettings.LongTrack = SelRace % 2;
    } else if (!IsSingle()) {
        return;
    }
    kSettings.Qualified = true;
    // A single race always runs the description's first and only circuit.
    pkDescription->AddCircuit(kSettings);
    pkDescription->CurrentCircuit = 0;
}

void CArcadeGameType::AdjustLaps(int iDelta)
{
    int iLaps = std::clamp(m_pkSettings->Laps + iDelta, 1, ARCADE_MAX_LAPS);
    m_pkSettings->Laps = iLaps;
    SetText(Control(CONTROL_LAPS), std::to_string(iLaps));
}

void CArcadeGameType::AdjustKartCount(int iDelta)
{
    NbPlayer = std::clamp(NbPlayer + iDelta, 1, MAX_KARTS);
    SetText(Control(CONTROL_KARTS), std::to_string(NbPlayer));
}

void CArcadeGameType::StartChampionship(bool bPlaceholder)
{
    CMenuGame* pkMenu = GetMenuGame();
    if (!pkMenu)
        return;
    if (bPlaceholder) {
        CircuitInstance& kSettings = *m_pkSettings;
        kSettings.TrackIndex = 0;
        kSettings.LongTrack = 1;
        kSettings.KartCategory = 0;
        kSettings.Qualified = false;
        kSettings.Laps = DEFAULT_LAPS;
        pkMenu->GetDescription()->AddCircuit(kSettings);
        for (int p = 0; p < CHAMPIONSHIP_PILOTS; ++p)
            pkMenu->AddAIPilot(p);
        return;
    }
    RebuildCircuitList(true);
    for (int p = 0; p < CHAMPIONSHIP_PILOTS; ++p)
        pkMenu->AddAIPilot(p);
    CheckCategoryChange(false);
}

void CArcadeGameType::ConfirmSettings()
{
    if (IsSingle())
        if (CGame* pkGame = GetGame())
            if (CGameDescription* pkDescription = pkGame->GetDescription())
                pkDescription->AddCircuit(*m_pkSettings);
    GetCurrentProfile().TakeFromLocalPlayer();
}

void CArcadeGameType::ShowChampionshipScreen()
{
    SetRaceStage(STAGE_CHAMPIONSHIP_RACE);
    FillCircuitList("arcade_champ_liste", "champ_map_preview_text", "champ_map_preview_comment",
                    "champ_map_preview_button", true);
    IMenuServices* pkMenus = Menus();
    const CircuitInstance* pkCircuit = GetCurrentCircuit();
    if (pkMenus && pkCircuit)
        pkMenus->SetCountText("text_arcade_nbtours", pkCircuit->Laps);
    ShowCircuitLabels("text_arcade_qualifie", "text_arcade_pos_qualifie");
    if (pkMenus)
        if (IMenuControl* pkButton = pkMenus->FindControl("piton_arcade_qualifs"))
            pkButton->SetActivated(pkCircuit && !pkCircuit->Qualified);
    ShowCategoryText(Control(CONTROL_CLASS_TEXT));
}

void CArcadeGameType::BuildSingleRaceRoster()
{
    CMenuGame* pkMenu = GetMenuGame();
    if (!pkMenu)
        return;
    pkMenu->ResetToLocalPlayer();
    if (KartRecord* pkPlayer = GetKartRecord(0))
        pkPlayer->FitParts(GetCurrentCategory(), true);
    // Distinct pilots; a table with fewer pilots than asked gives a smaller field.
    int iPilots = GetPilotCount();
    std::vector<bool> kDrawn(static_cast<std::size_t>(std::max(iPilots, 0)), false);
    int iWanted = std::min(NbPlayer - 1, iPilots);
    for (int i = 0; i < iWanted; ++i) {
        int iPilot = CrtRand() % iPilots;
        while (kDrawn[static_cast<std::size_t>(iPilot)])
            iPilot = CrtRand() % iPilots;
        kDrawn[static_cast<std::size_t>(iPilot)] = true;
        pkMenu->AddAIPilot(iPilot);
    }
    pkMenu->MakeNumbersUnique();
}

void CArcadeGameType::StartRun(int iRunKind, bool bKeepStage)
{
    AdvanceRaceStage(iRunKind);
    CMenuGame* pkMenu = GetMenuGame();
    if (IsSingle()) {
        RebuildCircuitList(false);
        if (CircuitInstance* pkCircuit = GetCurrentCircuit())
            pkCircuit->ResolveWeather();
        BuildSingleRaceRoster();
        CSoloGameType::StartRun(iRunKind, true);
        FitDefaultParts(true);
        if (pkMenu)
            pkMenu->MakeColoursUnique();
        return;
    }
    // Qualifying and practice: the player drives alone.
    bool bAlone = pkMenu && (RaceType == STAGE_CHAMPIONSHIP_QUALIFYING || RaceType == STAGE_SINGLE_QUALIFYING ||
                             RaceType == STAGE_SINGLE_PRACTICE || RaceType == STAGE_CHAMPIONSHIP_PRACTICE);
    if (bAlone)
        pkMenu->KeepRoster(true);
    if (KartRecord* pkPlayer = GetKartRecord(0))
        pkPlayer->FitParts(GetCurrentCategory(), true);
    FitDefaultParts(true);
    m_bRunStarted = false;
    CSoloGameType::StartRun(iRunKind, true);
    // A run that did not start gives the field back at once.
    if (bAlone && !m_bRunStarted)
        pkMenu->KeepRoster(false);
    (void)bKeepStage;
}
