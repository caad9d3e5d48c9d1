// CGameType: the object that sequences the runs of the current game (free practice,
// qualifying and races, circuit after circuit), turns the results of each run into final
// orders, grids, points and standings, and opens the screens that follow. Exactly one
// exists while a game is set up or played; CMenuGame::NewGame replaces it through the
// factory below.
#pragma once

#include "game/career/CNetRaceResults.h"
#include "game/career/CPilotProfile.h"
#include "game/career/KartRecord.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAIContestantPool;
class CGame;
class CMenuGame;
class CircuitInstance;

// Race stages.
enum RaceStage : int {
    STAGE_CHAMPIONSHIP_QUALIFYING = 0,
    STAGE_CHAMPIONSHIP_RACE = 1,
    STAGE_SINGLE_BETWEEN_RUNS = 2,
    STAGE_SINGLE_QUALIFYING = 3,
    STAGE_SINGLE_RACE = 4,
    STAGE_SINGLE_PRACTICE = 5,
    STAGE_CHAMPIONSHIP_PRACTICE = 6,
    STAGE_NO_RUN = 7
};

// Run kinds.
enum RunKind : int { RUN_PRACTICE = 0, RUN_QUALIFYING = 1, RUN_RACE = 2 };

// The kart class answered past the last circuit.
constexpr int CATEGORY_PAST_END = 3;
// The places that score, and their points.
constexpr int POINTS_BY_PLACE[MAX_KARTS] = {10, 8, 6, 5, 4, 3, 2, 1};
// A best lap or qualifying time that was never set.
constexpr float NO_TIME = 3.4028235e38f;

// Screens the game types open.
constexpr const char* LOADING_SCRIPT = "menu_loading.txt";
constexpr const char* LOADING_CONTAINER = "base_container";
constexpr const char* AFTER_RACE_SCRIPT = "menu_championnat_apres_course.txt";
constexpr const char* AFTER_RACE_CONTAINER = "container_championship_apres_course";
constexpr const char* AFTER_QUALIFYING_CONTAINER = "container_championship_apres_qualif";
constexpr const char* CATEGORY_SCRIPT = "menu_championship_change_category.txt";
constexpr const char* WON_CONTAINER = "container_championship_win_game";
constexpr const char* CHANGE_CATEGORY_CONTAINER = "container_championship_change_category";
constexpr const char* STAY_CATEGORY_CONTAINER = "container_championship_stay_category";
constexpr const char* STAY_250CC_CONTAINER = "container_championship_stay_250cc";
constexpr const char* RESULTS_LIST = "championnat_classement_apres_course";
constexpr const char* QUALIFYING_LIST = "championnat_classement_apres_course_qualif";
constexpr const char* FINAL_CLASS_TEXT = "classement_final_classe";
constexpr const char* FINAL_LIST = "classement_final_list";
constexpr const char* EMPTY_PREVIEW = "data/menus/i_circuit_vide.nif";
constexpr const char* TROPHY_MODELS[3] = {"data/menus/gold.nif", "data/menus/silver.nif",
                                          "data/menus/bronze.nif"};

// String-table numbers of the screens.
enum GameTypeText : int {
    TEXT_SHORT_LAYOUT = 18,
    TEXT_LONG_LAYOUT = 19,
    TEXT_CLASS_100CC = 100,
    TEXT_WEATHER_SUNNY = 400,
    TEXT_DISQUALIFIED = 410,
    TEXT_LEFT_NETWORK_RACE = 411,
    TEXT_NOT_FINISHED = 412,
    TEXT_FINAL_PLACE = 500,
    TEXT_QUALIFIED_CAPTION = 501,
    TEXT_FIRST_PLACE = 511
};

class CGameType {
public:
    // The base part of every game type: results record and AI pool created, the general
    // settings read; with bNewGame the description starts again at its first circuit.
    explicit CGameType(bool bNewGame);
    virtual ~CGameType();
    CGameType(const CGameType&) = delete;
    CGameType& operator=(const CGameType&) = delete;

    // --- The operations the game types replace.
    // Prepares a practice, qualifying run or race and asks for the loading screen.
    virtual void StartRun(int iRunKind, bool bKeepStage);
    // Applies the stored results once, then opens the screen that follows.
    virtual void ProcessRaceResults();
    // From the race-entry screens: a completed entry starts the race itself.
    virtual void FinishRace(bool bCompleted);
    virtual void ShowChampionshipWon();
    // Random start order.
    virtual void SetStartOrder();
    virtual bool IsCareerGame() const { return false; }
    virtual void ShowCareerMenu();
    virtual void ShowPreviousMenu();
    virtual void ShowKartSetupMenu();
    // The code of the alert shown when a race is asked for before qualifying.
    virtual int GetNotQualifiedAlertCode() const { return 0; }
    virtual bool MovesUnfinishedPlayerLast() const { return true; }
    virtual bool UsesQualifyingGrid() const { return true; }
    virtual void ResetRaceStage() { RaceType = STAGE_NO_RUN; }
    virtual void CheckCategoryChange(bool bFlag);
    virtual void StayIn250cc();
    virtual void StayInCategory();
    virtual void RecordQualifyingTimes(const CNetRaceResults& kResults);
    virtual void UpdateAIQualifyingTimes(const CNetRaceResults& kResults) { (void)kResults; }
    virtual void DropCurrentCircuit() {}
    virtual void OnSingleRaceResults(const CNetRaceResults& kResults) { (void)kResults; }
    virtual void ShowAfterRaceMenu();
    virtual void ApplyTrackTemperature();
    virtual void ApplyRaceLevels();
    virtual void BuildGridFromQualifying();

    // --- The current game (all through the game object the application holds).
    static CGame* GetGame();
    // The current menu game; null during a race.
    static CMenuGame* GetMenuGame();
    // The current circuit (the last one past the end); null without circuits.
    static CircuitInstance* GetCurrentCircuit();
    static int CurrentCircuitIndex();
    static int RosterSize();
    // The current circuit's class; 3 past the last circuit (or without a game).
    static int GetCurrentCategory();
    // Callers pass roster indices below RosterSize; null otherwise.
    static KartRecord* GetKartRecord(int iIndex);
    static CPilotProfile* GetRosterEntry(int iIndex);
    static int KartOfSlot(int iIndex);

    // --- Stages.
    void SetRaceStage(int iStage) { RaceType = iStage; }
    int GetRaceStage() const { return RaceType; }
    void AdvanceRaceStage(int iRunKind);
    // 1 qualifying, 2 race, 0 any other stage.
    int GetSeriesKind() const;

    // The results of a run that ended: the configured laps come back, the results are
    // kept until they are processed.
    void StoreRaceResults(const CNetRaceResults& kResults);
    // The tyres of the current circuit's weather on every kart (from roster index 1 unless
    // the player is included), pressures kept.
    void FitDefaultParts(bool bIncludePlayer);
    // Roster indices by rank into Order: by points, or by the given values (one per roster
    // index), greatest first; ties keep roster order unless tie-break values decide. Not a
    // number ranks behind everything.
    void ComputeStandings(bool bFromPoints, const float* pfValues = nullptr, const float* pfTieBreak = nullptr);
    // Refills roster entries 1 and up with the AI pool's pilots of a class.
    void RebuildRoster(int iCategory);

    // --- Screens (named controls of the menus).
    // Circuit name, layout text and preview image of the current circuit.
    void ShowCircuitPreview(const std::string& kName, const std::string& kLayout, const std::string& kImage);
    // ... of the given circuit; null shows none (empty texts, empty preview).
    void ShowCircuitPreview(const std::string& kName, const std::string& kLayout, const std::string& kImage,
                            const CircuitInstance* pkCircuit);
    void ShowCategoryText(const std::string& kText);
    void ShowWeatherText(const std::string& kText);
    void ShowCircuitLabels(const std::string& kCaption, const std::string& kValue);
    void ShowRaceCategoryText(const std::string& kText);
    void ShowFinalPosition(const std::string& kText, const std::string& kUnused);
    void ShowTrophy(const std::string& kControl);
    void FillStandingsList(const std::string& kList, bool bWithoutPole);
    void FillRaceResultsList();
    void ShowFinalClassification();
    // Opens the season-end screen chosen by the last results, once.
    void ShowPendingCategoryScreen();
    void ShowMenu(const std::string& kScript, const std::string& kContainer);
    // The screen the save screen was opened from.
    void GetCurrentMenu(std::string& kScript, std::string& kContainer);
    // The player's place in the standings (the roster size when absent).
    int GetPlayerStandingsPlace() const;

    // --- Fields (the saved games store most of them).
    // Changed since the last save.
    bool Unsaved = true;
    // Roster indices by rank.
    int Order[MAX_KARTS] = {};
    int ChosenAmateur[MAX_KARTS] = {};
    std::unique_ptr<CNetRaceResults> m_pkResults;
    int RaceType = STAGE_NO_RUN;
    int m_iPreviousStage = STAGE_NO_RUN;
    // Results were stored and wait for processing.
    bool EndRaceNormaly = false;
    bool m_bNextScreenPending = false;
    std::string m_kNextScreen;
    std::unique_ptr<CAIContestantPool> m_pkAIPool;
    // Copies of the records and entries when a class's series ended.
    std::vector<KartRecord> m_kFinalRecords;
    std::vector<CPilotProfile> m_kFinalRoster;
    // The class of the circuit whose results were processed last.
    int m_iRaceCategory = 0;
    // The current circuit's laps while a qualifying run or practice changes them; -1 none.
    int m_iConfiguredLaps = -1;
    // A run was started and its end has not been handled yet.
    bool m_bRunStarted = false;

protected:
    // The loading screen, whose idle action starts the race.
    void RequestLoadingScreen();
    // Puts back what a run changed when it ends without results: laps, the practice's
    // pole and the roster set aside for a run alone.
    void RestoreAfterRun();
    // The final order of the stored results: finishers first, the others reversed behind.
    void BuildFinalOrder();
    void ProcessChampionshipRace();
    // Copies the final records and entries over the roster (after a backup).
    void ApplyFinalLists();
};

// --- Process-wide settings of the game types.

constexpr const char* GENERAL_SETTINGS_PATH = "data/championnat/gen.txt";
// Reads the qualifying lap count and the experience gain; a missing file or a value that
// does not parse keeps the previous one.
void LoadGeneralSettings(const char* pcPath = GENERAL_SETTINGS_PATH);
int GetQualifyingLapCount();
float GetExperienceGain();
void SetGeneralSettings(int iQualifyingLaps, float fExperienceGain);

// The switch that makes every processed run count as won by the player.
bool IsAutoWinOn();
void SetAutoWin(bool bOn);
// 1 after a stay in 250cc, 0 after a stay in the class.
int GetStayFlag();
// The start-order byte saved while a free practice puts the player on the pole.
std::uint8_t GetSavedPracticePole();

// The display factor of a kart class (metres per second × factor × 3.6 is shown).
float GetSpeedDisplayFactor(int iClass);

// --- The current game type and its factory.

// Creates the game type of a game-type code (0-3, 5-7); null for codes without one.
using GameTypeFactory = std::function<std::unique_ptr<CGameType>(int iGameTypeCode)>;
// Installs a factory in place of the game's own (none: the game's own).
void SetGameTypeFactory(GameTypeFactory kFactory);
// The game's own types: single race (1), championship (5), batch (6), attract race (7).
std::unique_ptr<CGameType> CreateGameType(int iGameTypeCode);

// The process-wide current game type (null when none).
CGameType* GetCurrentGameType();
// Deletes the current game type and, unless the code has none, creates the one of the
// code through the factory.
void ReplaceCurrentGameType(int iGameTypeCode);
