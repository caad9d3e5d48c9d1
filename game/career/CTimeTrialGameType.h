// CTimeTrialGameType: the player alone on one circuit of a chosen class, without a lap
// limit, optionally against the ghost of the best lap of the run; keeps the best time of
// every site, layout and class with its holder in "save/best.sav".
#pragma once

#include "game/career/CArcadeGameType.h"
#include "game/career/CBestTimes.h"

class CTimeTrialGameType : public CArcadeGameType {
public:
    static constexpr const char* SCREEN_SCRIPT = "menu_course_montre.txt";
    static constexpr const char* SCREEN_CONTAINER = "container_course_montre_menu_principal";
    static constexpr const char* BEST_TIMES_LIST = "liste";
    static constexpr const char* HOLDER_TEXT = "owner_best";
    static constexpr const char* TIME_TEXT = "time_best";
    // The settings' laps: no limit.
    static constexpr int UNLIMITED_LAPS = 2147483647;

    // A new single-race game for the player alone, its best times read.
    CTimeTrialGameType();

    // The run's best lap becomes the best time of its site, layout and class when it beats
    // it; then the results are handled as for any run.
    void ProcessRaceResults() override;
    void ShowCareerMenu() override;
    // The time trial has no after-race screen of its own.
    void ShowAfterRaceMenu() override {}
    void AdjustLaps(int) override {}
    void AdjustKartCount(int) override {}
    // The best time and holder of a row of the circuit list, in the class of the settings.
    void ShowBestTime(int iRow) override;
    const char* GetControlName(int iRow, bool bSingle) const override;

    void LoadBestTimes() { m_kBestTimes.Load(); }
    void InitScreen();
    void FillBestTimesList(int iClass);
    const CBestTimes& GetBestTimes() const { return m_kBestTimes; }

    // Race against the ghost kart.
    bool GhostKart = true;
    // The class whose best times are listed.
    int CurrentClass = 0;

private:
    CBestTimes m_kBestTimes;
};
