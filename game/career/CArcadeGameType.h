// CArcadeGameType: the arcade games. The single race (one circuit, a chosen number of
// karts against computer pilots drawn at random) and the championship (any number of
// circuits over the three classes, each with qualifying and a race, points, standings and
// the season-end screens). It also holds the logic behind the two arcade set-up screens.
#pragma once

#include "game/career/CGameDescription.h"
#include "game/career/CSoloGameType.h"
#include "game/career/CTrackInfo.h"

#include <memory>
#include <string>

constexpr int ARCADE_LIST_ROWS = 20;
constexpr int ARCADE_MAX_LAPS = 16;
constexpr int ARCADE_TRACK_TOLERANCE = 32;
// LastHighlighted right after a set-up screen opens.
constexpr int ARCADE_SCREEN_OPENED = -69;
constexpr int ARCADE_NOT_QUALIFIED_ALERT = 1005;

// Rows of the control-name table.
enum ArcadeControl : int {
    CONTROL_CLASS_100CC = 0,
    CONTROL_CIRCUIT_LIST = 3,
    CONTROL_LAPS = 4,
    CONTROL_KARTS = 5,
    CONTROL_WEATHER_SUNNY = 6,
    CONTROL_WEATHER_MARKER = 10,
    CONTROL_PREVIEW_TEXT = 11,
    CONTROL_PREVIEW_COMMENT = 12,
    CONTROL_PREVIEW_BUTTON = 13,
    CONTROL_ACCEPT = 14,
    CONTROL_CHOSEN_COUNT = 15,
    CONTROL_CLASS_TEXT = 16,
    CONTROL_CLASS_MARKER = 17,
    ARCADE_CONTROL_ROWS = 18
};

class CArcadeGameType : public CSoloGameType {
public:
    // A new game of the single-race (true) or championship (false) form.
    explicit CArcadeGameType(bool bSingle);
    ~CArcadeGameType() override;

    void StartRun(int iRunKind, bool bKeepStage) override;
    void ShowChampionshipWon() override;
    void ShowCareerMenu() override;
    void ShowPreviousMenu() override;
    void ShowKartSetupMenu() override;
    int GetNotQualifiedAlertCode() const override { return ARCADE_NOT_QUALIFIED_ALERT; }
    void CheckCategoryChange(bool bFlag) override;
    void StayIn250cc() override;
    void StayInCategory() override;
    // Laps 1-16 and karts 1-8, shown in their texts.
    virtual void AdjustLaps(int iDelta);
    virtual void AdjustKartCount(int iDelta);
    virtual void ShowBestTime(int iRow) { (void)iRow; }
    virtual const char* GetControlName(int iRow, bool bSingle) const { return ArcadeControlName(iRow, bSingle); }
    // The arcade set-up screens' control names (the table of GetControlName).
    static const char* ArcadeControlName(int iRow, bool bSingle);

    // The set-up screens.
    void InitScreen();
    void SetClass(int iClass);
    void SetWeather(int iWeather);
    void OnCircuitListChanged(bool bForce);
    // The description's circuits from the set-up: every chosen circuit (all, in the
    // championship) or the highlighted one.
    void RebuildCircuitList(bool bAll);
    // Creates the championship; a placeholder only makes one circuit (a saved game then
    // fills the rest).
    void StartChampionship(bool bPlaceholder);
    void ConfirmSettings();
    void ShowChampionshipScreen();
    // The player and NbPlayer - 1 distinct computer pilots.
    void BuildSingleRaceRoster();

    bool IsSingle() const { return Single != 0; }
    // The site of a row of a class's circuit list; -1 past the list.
    int GetListSite(int iClass, int iRow) const;
    int GetListRowCount(int iClass) const { return m_aiListRows[ClampClass(iClass)]; }
    CircuitInstance& GetSettings() { return *m_pkSettings; }

    std::unique_ptr<CircuitInstance> m_pkSettings;
    bool GameOver = false;
    int Single = 1;
    int NbPlayer = 4;
    int SelRace = -1;
    int LastHighlighted = 1;
    int m_aaiTrackLists[KART_CATEGORY_COUNT][ARCADE_LIST_ROWS] = {};
    bool CircuitsChosen[KART_CATEGORY_COUNT][ARCADE_LIST_ROWS] = {};

protected:
    static int ClampClass(int iClass);
    const char* Control(int iRow) const { return GetControlName(iRow, IsSingle()); }
    void FillSetupList();
    void StoreChoices();
    void ShowWeatherButtons(int iWeather);
    void ShowClassButtons();

    int m_aiListRows[KART_CATEGORY_COUNT] = {};
};
