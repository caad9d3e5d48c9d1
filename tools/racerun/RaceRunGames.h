// The game-type runs of racerun. Each run is started through the game type's operations as
// the menus' requests start it (on the recording menus), played by the runner until the
// menus are back, and reported from the screens the game type fills:
//   championship  an arcade championship: qualifying alone, the race with the full field,
//                 the tables and the standings after each race, the season-end screen;
//   batch         the batch run's list, faster laps kept as reference times;
//   calibrate     the batch run over every class, site, layout and level band, from default
//                 reference times, at three levels of each band (a slot keeps its fastest
//                 lap): the measured times of "data/scripts/AIqualifs.txt";
//   career        a career season: an amateur event after the first race, each championship
//                 race with its entry fee, prizes, market value and sponsors, the earnings
//                 statement after each race, and the season end.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class CRecordingMenuServices;
struct BatchRun;

struct GameRunOptions {
    std::string kGame = "championship";
    // Championship: circuits over the classes (the lower class first).
    int iCircuits = 3;
    // Laps of every race (0: the game's own).
    int iLaps = 0;
    // Another general-settings file (qualifying laps, experience gain); empty: the game's.
    std::string kGeneralSettings;
    // The file faster reference times are written to; empty: the game's.
    std::string kReferenceTimes;
    // Another career file (seasons, prizes, amateur laps); empty: the game's.
    std::string kCareerTables;
    // Career: the auto-win switch on (every run counts as won by the player).
    bool bAutoWin = false;
    // The generator is seeded before each run from this seed and the run's number, so that a
    // championship continued in another process plays its runs as one process would.
    unsigned uSeed = 1;
    // Championship: saved into a new slot of the arcade saves after that race, then the run
    // ends (0: never); continued from that slot of the arcade saves (-1: a new one).
    int iSaveAfter = 0;
    int iLoadSlot = -1;
    // The races the loaded championship had played (the next one is numbered after them).
    int iRacesPlayed = 0;
};

class CRaceRunGames {
public:
    // Plays the run the game type asked the loading screen for, until the menus are back;
    // false with the reason. bQuit: the race did not end in time and the player quit it.
    using PlayRun = std::function<bool(std::string& kError, bool& bQuit)>;

    CRaceRunGames(const GameRunOptions& kOptions, CRecordingMenuServices& kMenus, std::FILE* pkOut, PlayRun kPlay);

    // The mode of the options; false with the reason.
    bool Run(std::string& kError);
    bool RunChampionship(std::string& kError);
    bool RunBatch(bool bCalibrate, std::string& kError);
    bool RunCareer(std::string& kError);

    // The circuits a championship of n circuits chooses: (class, list row), lower class first.
    static std::vector<std::pair<int, int>> ChampionshipChoice(int iCircuits);
    // The runs that measure every reference time: each class's sites, both layouts, the
    // four level bands (at the middle of each band, the top one at full level).
    static std::vector<BatchRun> CalibrationList(int iLaps);
    // The runs again at another level of each band (round 1, 2, ...): for every slot, or
    // only for the slots a pass left without a time.
    static std::vector<BatchRun> RetryList(int iLaps, int iRound, bool bEverySlot = false);

    // The seed of the run just asked for, to be given to the generator again once its race
    // has loaded (loading a track the first time in a process draws numbers that a second
    // load does not); false when none waits. The runner takes it.
    static bool TakeRaceSeed(unsigned& uSeed);

    // The season-end screen named at the end of a championship (empty before).
    const std::string& GetSeasonEnd() const { return m_kSeasonEnd; }
    int GetRunsPlayed() const { return m_iRuns; }

private:
    // Plays the run a game-type operation has just asked for; false when it asked none.
    bool PlayAskedRun(const char* pcWhat, std::string& kError);
    // One pass of a batch list; false with the reason.
    bool RunBatchPass(bool bCalibrate, const std::vector<BatchRun>* pkList, std::string& kError);
    void PrintRows(const char* pcTitle, const std::string& kList);
    // The player's cash, market value, sponsors and earnings statement.
    void PrintCareerMoney();
    // An amateur event entered, qualified and raced; false with the reason.
    bool PlayAmateurEvent(std::string& kError);
    // The championship of the options: a new one set up, or the saved one loaded.
    bool SetUpChampionship(std::string& kError);
    // Seeds the generator for a run of the championship's race (0, 1, ...).
    void SeedRun(int iRace, int iRunKind) const;

    GameRunOptions m_kOptions;
    CRecordingMenuServices& m_kMenus;
    std::FILE* m_pkOut;
    PlayRun m_kPlay;
    std::string m_kSeasonEnd;
    int m_iRuns = 0;
    bool m_bLastQuit = false;
};
