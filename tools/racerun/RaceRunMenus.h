// The runs of racerun behind the game's own menus: the menu driver with the committed
// scripts, the runner clicking named buttons and list rows as a player's pointer does, the
// screens' requests and idle handlers setting up and starting each run, and the races
// played headless by the runner's race loop. Every control or text number that the path
// looks up and the data lacks ends the run.
//   championship  a new pilot, a new arcade championship on the shortest layouts, each
//                 circuit raced, the results and standings read off their screens, the
//                 season-end screen and the final standings;
//   attract       the race behind the credits (request 4999 from the main menu), ended by a
//                 key press, the main menu shown again;
//   career        a new career, a race with its earnings, the career saved, left for the
//                 main menu and loaded again into the same state.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class Control;

struct MenuRunOptions {
    std::string kPath;
    int iCircuits = 2;
    int iLaps = 1;
    // The layout the runs race on (the shortest lap).
    std::string kTrack = "stade-court";
    // Another general-settings file (qualifying laps), read once the path's game type is
    // made (each new game type reads the game's own); empty: the game's.
    std::string kGeneralSettings;
    // Another career file (laps, prizes), read before the career is made; empty: the game's.
    std::string kCareerTables;
};

class CRaceRunMenus {
public:
    // One frame of the game (false once the window closed); the race asked for played
    // until the menus are back (false with the reason).
    using Frame = std::function<bool()>;
    using PlayRace = std::function<bool(std::string& kError)>;

    CRaceRunMenus(const MenuRunOptions& kOptions, std::FILE* pkOut, Frame kFrame, PlayRace kPlay);
    ~CRaceRunMenus();

    // The path of the options; false with the reason (the first miss included).
    bool Run(std::string& kError);

    // The container of the shown screen (empty between screens).
    static std::string ShownScreen();
    // The rows of a list control as shown (empty when there is no such list).
    static std::vector<std::string> ListRows(const std::string& kList);

private:
    bool RunChampionship(std::string& kError);
    bool RunAttract(std::string& kError);
    bool RunCareer(std::string& kError);

    // Up to the main menu: a new pilot typed in and accepted when there is none.
    bool ReachMainMenu(std::string& kError);
    // Frames until that container is the shown screen with no screen change pending.
    bool WaitForScreen(const std::string& kContainer, std::string& kError, int iFrames = 1200);
    // Frames; false once the window closed or a miss was seen.
    bool Frames(int iCount, std::string& kError);
    // A click on the named control, shown and active on the shown screen, at its centre.
    bool Press(const std::string& kName, std::string& kError);
    // A click on a row of a list (scrolled into view first, as the wheel does).
    bool PressRow(const std::string& kList, int iRow, std::string& kError);
    // A click into a text box, then the characters typed.
    bool Type(const std::string& kBox, const std::string& kText, std::string& kError);
    // The pointer moved to the point, then the left button pressed and released.
    bool ClickAt(float fX, float fY, std::string& kError);
    // The race a button asked for, played; then the screen it returns to.
    bool PlayRaceTo(const std::string& kContainer, std::string& kError);
    // The race a button asked for, played; then the first screen after it, named.
    bool WaitForRaceScreen(std::string& kShown, std::string& kError);
    // Frames until a screen is shown with no change pending (after one frame at least).
    bool WaitForAnyScreen(std::string& kShown, std::string& kError);
    // Past a sponsor's offer or withdrawal screen (kShown: the screen shown, then the one
    // after); false with the reason.
    bool PassSponsorScreens(std::string& kShown, std::string& kError);
    // The career player's cash (-1 outside a career).
    static int PlayerCash();
    // What a saved career must bring back.
    struct CareerState {
        int iCash = -1;
        int iCircuit = -1;
        int iClass = -1;
        std::string kCashShown;
        std::vector<std::string> kRoster;
        std::string Text() const;
    };
    static CareerState TakeCareerState();
    // The general settings of the options over the new game type's.
    void ApplyGeneralSettings() const;
    // The text of a named text control (empty when it has none).
    static std::string TextOf(const std::string& kName);
    void PrintRows(const char* pcTitle, const std::string& kList);
    bool Failed(std::string& kError);

    MenuRunOptions m_kOptions;
    std::FILE* m_pkOut;
    Frame m_kFrame;
    PlayRace m_kPlay;
    // Names and text numbers the path looked up in vain.
    std::vector<std::string> m_kMisses;
};
