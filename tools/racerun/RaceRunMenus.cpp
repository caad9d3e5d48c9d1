// Engine and scene headers come before the window layer's (its GDI macros clash with them).
#include "game/gui/CMenuDriver.h"
#include "game/gui/CScreenManager.h"
#include "game/gui/InGameDialog.h"
#include "game/gui/Container.h"
#include "game/gui/FastFont.h"
#include "game/gui/List.h"
#include "game/gui/MenuButton.h"
#include "game/gui/TextBox.h"

#include "tools/racerun/RaceRunMenus.h"

#include "game/career/CArcadeGameType.h"
#include "game/career/CCareerGameType.h"
#include "game/career/CGame.h"
#include "game/career/CGameType.h"
#include "game/career/CTrackInfo.h"
#include "game/career/CareerTables.h"
#include "game/career/CurrentGame.h"
#include "game/career/KartRecord.h"
#include "game/shell/InputEvent.h"
#include "game/shell/StringTable.h"
#include "platform/dinput/DInputTesting.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace {

constexpr const char* MAIN_MENU = "container_menu_principal";
constexpr const char* NEW_PILOT = "container_sp_nouveau";
constexpr const char* PILOT_NAME = "Runner";
// Championship screens.
constexpr const char* CHAMPIONSHIP_SETUP = "container_arcade_championnat_selection";
constexpr const char* CHAMPIONSHIP = "container_arcade_championnat";
constexpr const char* CHAMPIONSHIP_STANDINGS = "container_championnat_classement_general";
constexpr const char* AFTER_QUALIFYING = "container_championship_apres_qualif";
constexpr const char* AFTER_RACE = "container_championship_apres_course";
constexpr const char* FINAL_STANDINGS = "container_championship_classement_final";
constexpr const char* CLASS_BUTTONS[3] = {"arcade_champ_100cc_button", "arcade_champ_125cc_button",
                                          "arcade_champ_250cc_button"};
// Career screens.
constexpr const char* CAREER = "container_carriere_championnat";
constexpr const char* SAVE_SCREEN = "container_general_sauver_charger";
constexpr const char* LOAD_SCREEN = "container_charger";
// The key pressed during the attract race (its scan code).
constexpr int KEY_SPACE = 57;
constexpr const char* EARNINGS = "container_carriere_bourses";

// The season-end screens a championship's last race leads to, with the button that shows
// the final standings.
struct SeasonEnd {
    const char* pcContainer;
    const char* pcStandingsButton;
};
constexpr SeasonEnd SEASON_ENDS[] = {
    {"container_championship_change_category", "championship_nouvelle_classement"},
    {"container_championship_stay_category", "championship_meme_classement"},
    {"container_championship_stay_250cc", "championship_stay250_classement"},
    {"container_championship_win_game", "champion_classement"},
};

}  // namespace

CRaceRunMenus::CRaceRunMenus(const MenuRunOptions& kOptions, std::FILE* pkOut, Frame kFrame, PlayRace kPlay)
    : m_kOptions(kOptions), m_pkOut(pkOut), m_kFrame(std::move(kFrame)), m_kPlay(std::move(kPlay))
{
    SetMenuLookupMissObserver([this](const std::string& kName) {
        if (std::find(m_kMisses.begin(), m_kMisses.end(), "control \"" + kName + "\"") == m_kMisses.end())
            m_kMisses.push_back("control \"" + kName + "\"");
    });
    SetMissingTextObserver([this](int iNumber) {
        const std::string kMiss = "text number " + std::to_string(iNumber);
        if (std::find(m_kMisses.begin(), m_kMisses.end(), kMiss) == m_kMisses.end())
            m_kMisses.push_back(kMiss);
    });
}

CRaceRunMenus::~CRaceRunMenus()
{
    SetMenuLookupMissObserver(nullptr);
    SetMissingTextObserver(nullptr);
}

bool CRaceRunMenus::Run(std::string& kError)
{
    bool bDone = false;
    if (m_kOptions.kPath == "championship")
        bDone = RunChampionship(kError);
    else if (m_kOptions.kPath == "attract")
        bDone = RunAttract(kError);
    else if (m_kOptions.kPath == "career")
        bDone = RunCareer(kError);
    else
        kError = "no menu path \"" + m_kOptions.kPath + "\"";
    // A miss is the first fault, whatever it led to.
    if (!m_kMisses.empty()) {
        Failed(kError);
        return false;
    }
    return bDone;
}

bool CRaceRunMenus::Failed(std::string& kError)
{
    if (m_kMisses.empty())
        return false;
    kError = "the menus looked up what the data lacks (on screen \"" + ShownScreen() + "\"):";
    for (const std::string& kMiss : m_kMisses)
        kError += " " + kMiss;
    return true;
}

std::string CRaceRunMenus::ShownScreen()
{
    CScreenManager* pkScreens = GetScreenManager();
    Container* pkRoot = pkScreens ? pkScreens->GetRoot() : nullptr;
    return pkRoot ? pkRoot->GetName() : std::string();
}

std::vector<std::string> CRaceRunMenus::ListRows(const std::string& kList)
{
    std::vector<std::string> kRows;
    if (List* pkList = FindMenuControl<List>(kList))
        for (int i = 0; i < pkList->GetChildCount(); ++i)
            if (auto* pkRow = dynamic_cast<FastFont*>(pkList->GetChild(i)))
                kRows.push_back(pkRow->GetText());
    return kRows;
}

std::string CRaceRunMenus::TextOf(const std::string& kName)
{
    Anything* pkObject = FindMenuObject(kName);
    if (auto* pkText = dynamic_cast<FastFont*>(pkObject))
        return pkText->GetText();
    if (auto* pkBox = dynamic_cast<TextBox*>(pkObject))
        return pkBox->GetText();
    if (auto* pkButton = dynamic_cast<MenuButton*>(pkObject))
        if (FastFont* pkLabel = pkButton->GetLabel(0))
            return pkLabel->GetText();
    return std::string();
}

void CRaceRunMenus::PrintRows(const char* pcTitle, const std::string& kList)
{
    std::fprintf(m_pkOut, "  %s:\n", pcTitle);
    for (const std::string& kRow : ListRows(kList)) {
        std::string kShown = kRow;
        std::replace(kShown.begin(), kShown.end(), '|', ' ');
        std::fprintf(m_pkOut, "    %s\n", kShown.c_str());
    }
}

bool CRaceRunMenus::Frames(int iCount, std::string& kError)
{
    for (int i = 0; i < iCount; ++i) {
        if (!m_kFrame()) {
            kError = "the window was closed";
            return false;
        }
        if (Failed(kError))
            return false;
    }
    return true;
}

bool CRaceRunMenus::WaitForScreen(const std::string& kContainer, std::string& kError, int iFrames)
{
    CMenuDriver* pkDriver = CMenuDriver::GetInstance();
    for (int i = 0; i < iFrames; ++i) {
        if (pkDriver && pkDriver->GetPendingScript().empty() && ShownScreen() == kContainer &&
            !GetCurrentRaceGame()) {
            std::fprintf(m_pkOut, "screen: %s\n", kContainer.c_str());
            // A shown screen's handler sets it up on its first runs.
            return Frames(2, kError);
        }
        if (!Frames(1, kError))
            return false;
    }
    kError = "the screen \"" + kContainer + "\" did not come (shown: \"" + ShownScreen() + "\")";
    return false;
}

bool CRaceRunMenus::ClickAt(float fX, float fY, std::string& kError)
{
    CMenuDriver* pkDriver = CMenuDriver::GetInstance();
    int iWidth = 0;
    int iHeight = 0;
    if (!pkDriver || !GetScreenPixelSize(iWidth, iHeight)) {
        kError = "the menus have no screen to click on";
        return false;
    }
    // Pointer pixels count from the lower-left corner, as the input driver gives them.
    InputEvent kEvent;
    kEvent.deviceKind = InputEvent::KIND_MOUSE;
    kEvent.x = static_cast<int>(fX * static_cast<float>(iWidth));
    kEvent.y = static_cast<int>(fY * static_cast<float>(iHeight));
    kEvent.state = InputEvent::MOVED;
    pkDriver->OnInputEvent(&kEvent);
    if (!Frames(1, kError))
        return false;
    kEvent.action = CMenuDriver::ACTION_VALIDATE;
    kEvent.state = InputEvent::PRESSED;
    pkDriver->OnInputEvent(&kEvent);
    if (!Frames(1, kError))
        return false;
    kEvent.state = InputEvent::RELEASED;
    pkDriver->OnInputEvent(&kEvent);
    return Frames(1, kError);
}

bool CRaceRunMenus::Press(const std::string& kName, std::string& kError)
{
    auto* pkControl = FindMenuControl<BaseGUI>(kName);
    if (!pkControl) {
        Failed(kError);
        return false;
    }
    const auto* pkButton = dynamic_cast<const MenuButton*>(pkControl);
    if ((pkButton && !pkButton->IsVisible()) || !pkControl->IsShown() || !pkControl->IsActivated()) {
        kError = "\"" + kName + "\" is not shown or not active on screen \"" + ShownScreen() + "\"";
        return false;
    }
    std::fprintf(m_pkOut, "  click: %s\n", kName.c_str());
    return ClickAt(pkControl->GetX() + 0.5f * pkControl->GetWidth(), pkControl->GetY() + 0.5f * pkControl->GetHeight(),
                   kError);
}

bool CRaceRunMenus::PressRow(const std::string& kList, int iRow, std::string& kError)
{
    auto* pkList = FindMenuControl<List>(kList);
    if (!pkList) {
        Failed(kError);
        return false;
    }
    std::vector<Control*> kRows;
    for (int i = 0; i < pkList->GetChildCount(); ++i)
        if (auto* pkRow = dynamic_cast<FastFont*>(pkList->GetChild(i)))
            kRows.push_back(pkRow);
    if (iRow < 0 || iRow >= static_cast<int>(kRows.size())) {
        kError = "the list \"" + kList + "\" has no row " + std::to_string(iRow);
        return false;
    }
    // Scrolled as far as the row needs, as the wheel would.
    if (iRow < pkList->GetScrollPosition() || iRow >= pkList->GetShownEnd()) {
        pkList->SetScrollPosition(iRow);
        pkList->Layout();
    }
    const Control* pkRow = kRows[static_cast<std::size_t>(iRow)];
    std::fprintf(m_pkOut, "  click: %s row %d\n", kList.c_str(), iRow);
    return ClickAt(pkRow->GetX() + 0.5f * pkRow->GetWidth(), pkRow->GetY() + 0.5f * pkRow->GetHeight(), kError);
}

bool CRaceRunMenus::Type(const std::string& kBox, const std::string& kText, std::string& kError)
{
    if (!Press(kBox, kError))
        return false;
    CMenuDriver* pkDriver = CMenuDriver::GetInstance();
    for (char c : kText) {
        pkDriver->OnCharacter(static_cast<std::uint8_t>(c));
        if (!Frames(1, kError))
            return false;
    }
    if (TextOf(kBox) != kText) {
        kError = "the box \"" + kBox + "\" shows \"" + TextOf(kBox) + "\" after \"" + kText + "\" was typed";
        return false;
    }
    return true;
}

bool CRaceRunMenus::ReachMainMenu(std::string& kError)
{
    for (int i = 0; i < 1200; ++i) {
        const std::string kShown = ShownScreen();
        if (kShown == MAIN_MENU || kShown == NEW_PILOT)
            break;
        if (!Frames(1, kError))
            return false;
    }
    if (ShownScreen() == NEW_PILOT) {
        std::fprintf(m_pkOut, "screen: %s\n", NEW_PILOT);
        if (!Type("sp_player_name", PILOT_NAME, kError) || !Press("menu_sp_nouveau_accepter", kError))
            return false;
    }
    return WaitForScreen(MAIN_MENU, kError);
}

bool CRaceRunMenus::WaitForAnyScreen(std::string& kShown, std::string& kError)
{
    CMenuDriver* pkDriver = CMenuDriver::GetInstance();
    for (int i = 0; i < 1200; ++i) {
        if (!Frames(1, kError))
            return false;
        if (pkDriver->GetPendingScript().empty() && !ShownScreen().empty() && !GetCurrentRaceGame()) {
            kShown = ShownScreen();
            std::fprintf(m_pkOut, "screen: %s\n", kShown.c_str());
            return Frames(2, kError);
        }
    }
    kError = "no menu screen came";
    return false;
}

bool CRaceRunMenus::PlayRaceTo(const std::string& kContainer, std::string& kError)
{
    if (!m_kPlay(kError))
        return false;
    if (Failed(kError))
        return false;
    return WaitForScreen(kContainer, kError);
}

void CRaceRunMenus::ApplyGeneralSettings() const
{
    if (!m_kOptions.kGeneralSettings.empty())
        LoadGeneralSettings(m_kOptions.kGeneralSettings.c_str());
}

bool CRaceRunMenus::RunChampionship(std::string& kError)
{
    if (!ReachMainMenu(kError))
        return false;
    if (!Press("menu_arcade", kError) || !Press("arcade_champ", kError) || !Press("arcade_champ_new", kError) ||
        !WaitForScreen(CHAMPIONSHIP_SETUP, kError))
        return false;
    auto* pkArcade = dynamic_cast<CArcadeGameType*>(GetCurrentGameType());
    if (!pkArcade) {
        kError = "the new-championship button made no arcade game";
        return false;
    }
    ApplyGeneralSettings();
    // The class the layout is raced in first, its row and the other short layouts' rows
    // after it, up to the circuits asked for.
    int iSite = -1;
    for (int i = 0; i < TRACK_COUNT; ++i)
        if (m_kOptions.kTrack == GetTrackInfo(i)->ShortStem)
            iSite = i;
    int iClass = 0;
    while (iSite >= 0 && iClass < KART_CATEGORY_COUNT - 1 && !GetTrackInfo(iSite)->InCategory[iClass])
        ++iClass;
    if (!Press(CLASS_BUTTONS[iClass], kError) || !Frames(2, kError))
        return false;
    std::vector<int> kChosen;
    for (int iRow = 0; iRow < pkArcade->GetListRowCount(iClass); iRow += 2)
        if (pkArcade->GetListSite(iClass, iRow) == iSite)
            kChosen.push_back(iRow);
    for (int iRow = 0; iRow < pkArcade->GetListRowCount(iClass) && static_cast<int>(kChosen.size()) < m_kOptions.iCircuits;
         iRow += 2)
        if (pkArcade->GetListSite(iClass, iRow) != iSite)
            kChosen.push_back(iRow);
    for (int iRow : kChosen)
        if (!PressRow("arcade_championnat_championnat_liste", iRow, kError))
            return false;
    // Laps down to the count asked for (the button stops at one).
    for (int i = 0; i < 20 && TextOf("arcade_champ_nbrtours") != std::to_string(m_kOptions.iLaps); ++i)
        if (!Press(TextOf("arcade_champ_nbrtours") < std::to_string(m_kOptions.iLaps) ? "arcade_champ_tours_plus"
                                                                                       : "arcade_champ_tours_moins",
                   kError))
            return false;
    std::fprintf(m_pkOut, "  circuits chosen: %s, laps %s\n", TextOf("arcade_nbr_course").c_str(),
                 TextOf("arcade_champ_nbrtours").c_str());
    if (!Press("arcade_championnat_creer_accepter", kError) || !WaitForScreen(CHAMPIONSHIP, kError))
        return false;
    const CGameDescription* pkDescription = GetCurrentGame() ? GetCurrentGame()->GetDescription() : nullptr;
    if (!pkDescription || pkDescription->CircuitCount() != m_kOptions.iCircuits) {
        kError = "the championship holds " + std::to_string(pkDescription ? pkDescription->CircuitCount() : 0) +
                 " circuits, not " + std::to_string(m_kOptions.iCircuits);
        return false;
    }
    std::vector<std::string> kFirstStandings;
    for (int iCircuit = 0; iCircuit < m_kOptions.iCircuits; ++iCircuit) {
        std::fprintf(m_pkOut, "circuit %d/%d\n", iCircuit + 1, m_kOptions.iCircuits);
        PrintRows("circuits", "arcade_champ_liste");
        // Qualifying alone, its grid, then the race.
        if (!Press("piton_arcade_qualifs", kError) || !PlayRaceTo(AFTER_QUALIFYING, kError))
            return false;
        PrintRows("grid", "championnat_classement_apres_course_qualif");
        if (!Press("championnat_apres_qualif_continuer", kError) || !WaitForScreen(CHAMPIONSHIP, kError))
            return false;
        if (!Press("piton_arcade_course", kError) || !PlayRaceTo(AFTER_RACE, kError))
            return false;
        PrintRows("results", "championnat_classement_apres_course");
        if (!Press("championnat_apres_course_continuer", kError))
            return false;
        if (iCircuit + 1 < m_kOptions.iCircuits) {
            // The standings between the circuits, from the championship screen's button.
            if (!WaitForScreen(CHAMPIONSHIP, kError) || !Press("piton_arcade_classement", kError) ||
                !WaitForScreen(CHAMPIONSHIP_STANDINGS, kError))
                return false;
            PrintRows("standings", "arcade_classement_list");
            kFirstStandings = ListRows("arcade_classement_list");
            if (!Press("arcade_classement_retour", kError) || !WaitForScreen(CHAMPIONSHIP, kError))
                return false;
        }
    }
    // The season's end: its screen, then the final standings.
    const SeasonEnd* pkEnd = nullptr;
    for (int i = 0; i < 1200 && !pkEnd; ++i) {
        for (const SeasonEnd& k : SEASON_ENDS)
            if (ShownScreen() == k.pcContainer)
                pkEnd = &k;
        if (!pkEnd && !Frames(1, kError))
            return false;
    }
    if (!pkEnd) {
        kError = "no season-end screen after the last circuit (shown: \"" + ShownScreen() + "\")";
        return false;
    }
    if (!WaitForScreen(pkEnd->pcContainer, kError) || !Press(pkEnd->pcStandingsButton, kError) ||
        !WaitForScreen(FINAL_STANDINGS, kError))
        return false;
    PrintRows("final standings", "classement_final_list");
    const std::vector<std::string> kFinal = ListRows("classement_final_list");
    const int iRoster = GetCurrentMenuGame() ? GetCurrentMenuGame()->GetRosterSize() : 0;
    if (kFinal.empty() || static_cast<int>(kFinal.size()) != iRoster) {
        kError = "the final standings show " + std::to_string(kFinal.size()) + " rows for " + std::to_string(iRoster) +
                 " karts";
        return false;
    }
    // Points fall with the places, and the season's races added to the first one's.
    const auto Points = [](const std::vector<std::string>& kRows) {
        std::vector<int> kPoints;
        for (const std::string& kRow : kRows) {
            std::vector<std::string> kFields(1);
            for (char c : kRow) {
                if (c == '|')
                    kFields.emplace_back();
                else
                    kFields.back().push_back(c);
            }
            kPoints.push_back(kFields.size() > 3 ? std::atoi(kFields[3].c_str()) : -1);
        }
        return kPoints;
    };
    const std::vector<int> kFinalPoints = Points(kFinal);
    if (!std::is_sorted(kFinalPoints.rbegin(), kFinalPoints.rend()) || kFinalPoints.back() < 0) {
        kError = "the final standings' points do not fall with the places";
        return false;
    }
    const std::vector<int> kFirstPoints = Points(kFirstStandings);
    const int iFirst = std::accumulate(kFirstPoints.begin(), kFirstPoints.end(), 0);
    const int iFinal = std::accumulate(kFinalPoints.begin(), kFinalPoints.end(), 0);
    std::fprintf(m_pkOut, "  points given: %d after the first circuit, %d in all\n", iFirst, iFinal);
    if (m_kOptions.iCircuits > 1 && (kFirstStandings.size() != kFinal.size() || iFirst <= 0 || iFinal <= iFirst)) {
        kError = "the standings did not add the later circuits' points";
        return false;
    }
    return true;
}

bool CRaceRunMenus::WaitForRaceScreen(std::string& kShown, std::string& kError)
{
    if (!m_kPlay(kError) || Failed(kError))
        return false;
    CMenuDriver* pkDriver = CMenuDriver::GetInstance();
    for (int i = 0; i < 1200; ++i) {
        if (pkDriver->GetPendingScript().empty() && !ShownScreen().empty() && !GetCurrentRaceGame()) {
            kShown = ShownScreen();
            std::fprintf(m_pkOut, "screen: %s\n", kShown.c_str());
            return Frames(2, kError);
        }
        if (!Frames(1, kError))
            return false;
    }
    kError = "no menu screen came after the race";
    return false;
}

bool CRaceRunMenus::RunAttract(std::string& kError)
{
    if (!ReachMainMenu(kError))
        return false;
    // The credits button asks for the attract race; the credits scroll over it.
    if (!Press("menu_generique", kError))
        return false;
    int iFrames = 0;
    for (; iFrames < 3600 && ShownScreen() != CCreditsScreen::CONTAINER; ++iFrames)
        if (!Frames(1, kError))
            return false;
    const CGame* pkGame = GetCurrentGame();
    if (ShownScreen() != CCreditsScreen::CONTAINER || !GetCurrentRaceGame() || !pkGame ||
        !pkGame->IsGameType(GAME_MAIN_MENU)) {
        kError = "the credits button started no attract race behind the credits (shown: \"" + ShownScreen() + "\")";
        return false;
    }
    std::fprintf(m_pkOut, "attract race: %d karts, credits shown after %d frames\n",
                 GetCurrentRaceGame()->GetContestantCount(), iFrames);
    // A few seconds of the race, then any key.
    if (!Frames(180, kError))
        return false;
    const float fClock = GetCurrentRaceGame()->m_fRaceClock;
    if (!(fClock > 0.0f)) {
        kError = "the attract race's clock does not run";
        return false;
    }
    std::fprintf(m_pkOut, "  race clock %.1f s: a key is pressed\n", fClock);
    DInputTestKey(KEY_SPACE, true);
    DInputTestWaitForReaders(2000);
    if (!Frames(2, kError))
        return false;
    DInputTestKey(KEY_SPACE, false);
    DInputTestWaitForReaders(2000);
    // Back to the main menu at once (well before the race's 120 s).
    return WaitForScreen(MAIN_MENU, kError, 600);
}

bool CRaceRunMenus::PassSponsorScreens(std::string& kShown, std::string& kError)
{
    // An offer or a withdrawal is read, then continued past (a screen that keeps coming
    // back is a fault).
    for (int i = 0; i < 3; ++i) {
        const bool bOffer = kShown == "container_carriere_offre_commandite";
        if (!bOffer && kShown != "container_carriere_retrait_commandite")
            return true;
        std::fprintf(m_pkOut, "  sponsor %s: %s\n", bOffer ? "offer" : "withdrawal",
                     TextOf(bOffer ? "carriere_offre_commandite_nom" : "carriere_retrait_commandite_nom").c_str());
        if (!Press(bOffer ? "carriere_offre_continuer" : "carriere_retrait_continuer", kError) ||
            !WaitForAnyScreen(kShown, kError))
            return false;
    }
    kError = "the sponsor screens keep coming back (\"" + kShown + "\")";
    return false;
}

int CRaceRunMenus::PlayerCash()
{
    CCareerGameType* pkCareer = dynamic_cast<CCareerGameType*>(GetCurrentGameType());
    const KartRecord* pkPlayer = pkCareer ? pkCareer->GetPlayerRecord() : nullptr;
    return pkPlayer ? pkPlayer->Cash : -1;
}

bool CRaceRunMenus::RunCareer(std::string& kError)
{
    if (!ReachMainMenu(kError))
        return false;
    if (!m_kOptions.kCareerTables.empty() && !ReadCareerTables(m_kOptions.kCareerTables.c_str())) {
        kError = "the career file " + m_kOptions.kCareerTables + " cannot be read whole";
        return false;
    }
    if (!Press("menu_carriere", kError) || !Press("carriere_new", kError) || !WaitForScreen(CAREER, kError))
        return false;
    if (!dynamic_cast<CCareerGameType*>(GetCurrentGameType())) {
        kError = "the new-career button made no career";
        return false;
    }
    ApplyGeneralSettings();
    const int iCashBefore = PlayerCash();
    const std::string kCashShown = TextOf("carriere_montant_argent");
    std::fprintf(m_pkOut, "career: cash %d $ (shown \"%s\")\n", iCashBefore, kCashShown.c_str());
    // Qualifying, then the race.
    std::string kShown;
    if (!Press("piton_career_qualifs", kError) || !WaitForRaceScreen(kShown, kError))
        return false;
    if (kShown == AFTER_QUALIFYING) {
        PrintRows("grid", "championnat_classement_apres_course_qualif");
        if (!Press("championnat_apres_qualif_continuer", kError))
            return false;
    }
    if (!WaitForScreen(CAREER, kError))
        return false;
    if (!Press("piton_carriere_course", kError) || !WaitForRaceScreen(kShown, kError))
        return false;
    // The race's results; continue leads to the sponsors' news, if any, and the earnings
    // statement.
    if (kShown != AFTER_RACE) {
        kError = "the career race led to \"" + kShown + "\", not to its results";
        return false;
    }
    PrintRows("results", "championnat_classement_apres_course");
    if (!Press("championnat_apres_course_continuer", kError) || !WaitForAnyScreen(kShown, kError) ||
        !PassSponsorScreens(kShown, kError))
        return false;
    if (kShown != EARNINGS) {
        kError = "the career led to \"" + kShown + "\", not to the earnings statement";
        return false;
    }
    PrintRows("earnings", "renumerations_race_career_list");
    if (ListRows("renumerations_race_career_list").empty()) {
        kError = "the earnings statement is empty after the race";
        return false;
    }
    if (!Press("carriere_bourses_continuer", kError) || !WaitForScreen(CAREER, kError))
        return false;
    const int iCashAfter = PlayerCash();
    std::fprintf(m_pkOut, "  cash %d $ -> %d $ (shown \"%s\")\n", iCashBefore, iCashAfter,
                 TextOf("carriere_montant_argent").c_str());
    if (iCashAfter == iCashBefore || TextOf("carriere_montant_argent") != std::to_string(iCashAfter) + " $") {
        kError = "the career race did not change the cash shown";
        return false;
    }

    // The career as it is now, saved into a new slot from the save screen.
    const CareerState kBefore = TakeCareerState();
    if (!Press("piton_carriere_sauver", kError) || !WaitForScreen(SAVE_SCREEN, kError))
        return false;
    const std::size_t uRowsBefore = ListRows("general_charger_sauver_list").size();
    // Saving returns to the career; the save screen opened again lists the new game.
    if (!Press("general_sauver_button", kError) || !WaitForScreen(CAREER, kError) ||
        !Press("piton_carriere_sauver", kError) || !WaitForScreen(SAVE_SCREEN, kError))
        return false;
    PrintRows("saved games", "general_charger_sauver_list");
    if (ListRows("general_charger_sauver_list").size() != uRowsBefore + 1) {
        kError = "the saved game is not listed on the save screen";
        return false;
    }
    // Back to the career, left for the main menu, then the saved game loaded.
    if (!Press("general_retour", kError) || !WaitForScreen(CAREER, kError) ||
        !Press("piton_carriere_quitter", kError) || !WaitForScreen(MAIN_MENU, kError))
        return false;
    if (!Press("menu_carriere", kError) || !Press("carriere_load", kError) || !WaitForScreen(LOAD_SCREEN, kError))
        return false;
    PrintRows("saved games", "charger_list");
    if (ListRows("charger_list").empty()) {
        kError = "the load screen lists no saved game";
        return false;
    }
    if (!PressRow("charger_list", 0, kError) || !Press("charger_start", kError) || !WaitForScreen(CAREER, kError))
        return false;
    const CareerState kAfter = TakeCareerState();
    std::fprintf(m_pkOut, "  saved: %s\n  loaded: %s\n", kBefore.Text().c_str(), kAfter.Text().c_str());
    if (kAfter.Text() != kBefore.Text()) {
        kError = "the loaded career differs from the saved one";
        return false;
    }
    return true;
}

std::string CRaceRunMenus::CareerState::Text() const
{
    std::string k = "cash " + std::to_string(iCash) + ", circuit " + std::to_string(iCircuit) + ", class " +
                    std::to_string(iClass) + ", cash shown \"" + kCashShown + "\", roster";
    for (const std::string& kEntry : kRoster)
        k += " " + kEntry;
    return k;
}

CRaceRunMenus::CareerState CRaceRunMenus::TakeCareerState()
{
    CareerState k;
    k.iCash = PlayerCash();
    const CGame* pkGame = GetCurrentGame();
    if (const CGameDescription* pkDescription = pkGame ? pkGame->GetDescription() : nullptr)
        k.iCircuit = pkDescription->CurrentCircuit;
    k.iClass = CGameType::GetCurrentCategory();
    k.kCashShown = TextOf("carriere_montant_argent");
    if (const CMenuGame* pkMenu = GetCurrentMenuGame())
        for (const CPilotProfile& kEntry : pkMenu->GetRoster())
            k.kRoster.push_back(kEntry.Name + "#" + std::to_string(kEntry.KartNumber));
    if (CGame* pkNow = GetCurrentGame())
        for (const KartRecord* pkKart : pkNow->KartRecordList())
            if (pkKart) {
                std::string kSponsors;
                for (bool bBacks : pkKart->Sponsor)
                    kSponsors += bBacks ? '1' : '0';
                char acValue[32];
                std::snprintf(acValue, sizeof acValue, "%.3f", pkKart->MarketValue);
                k.kRoster.push_back(std::to_string(pkKart->Points) + "pts/" + std::to_string(pkKart->Cash) + "$/value " +
                                    acValue + "/sponsors " + kSponsors);
            }
    return k;
}
