// The race runner's command line:
//   racerun [--track STEM] [--class K] [--laps N] [--karts N] [--seed S] [--draw]
//           [--game G] [--circuits N] [--gen FILE] [--aiqualifs FILE] [--player-level X] [--no-ai-tables]
//           [--host PORT [--players N] [--silence-limit S] | --join [ADDRESS] [--search-port PORT] [--go-silent S]]
//           [--save-after N | --load SLOT [--races-played N]] [--menus PATH]
//           [--keys SCRIPT] [--fps F] [--seconds S] [--trace FILE] [--check BOUNDS] [--place WHAT@T]
//           [--see-all] [--pilot-level X]
// Each option is one row of the parser's table (RaceRunOptions.cpp): its name, whether it
// takes a value, and what it does with it.
#pragma once

#include "tools/racerun/RaceRunKeys.h"

#include <string>

struct RaceRunOptions {
    std::string m_kTrack = "typique-court";  // the short layout of site 0
    int m_iClass = -1;                       // -1: the first class the site is raced in
    int m_iLaps = 3;
    int m_iKarts = 8;
    unsigned m_uSeed = 1;
    bool m_bDraw = false;
    // --unpaced: drawn (as --draw) without keeping to real time; the drawn race's frames per
    // second are printed.
    bool m_bUnpaced = false;
    bool m_bAITables = true;  // false: the pilots drive by the defaults, not the AI tables
    // A measuring run: every track sector counts as seen by the camera, so no computer kart
    // is taken off the physics and moved along the line (hidden mode); a single race only.
    bool m_bSeeAll = false;
    bool m_bHelp = false;
    // The game played: "single" (one single race), "timetrial" (kart 0 alone against its
    // ghost, the run quit after the laps), or the game types' runs of RaceRunGames.h:
    // "championship", "batch", "calibrate".
    std::string m_kGame = "single";
    int m_iCircuits = 3;
    bool m_bLapsGiven = false;
    // The level of kart 0's computer pilot, 0-1 (below 0: the player's own, 0).
    float m_fPlayerLevel = -1.0f;
    // A single race's computer pilots all at this level, 0-1 (below 0: each its own).
    float m_fPilotLevel = -1.0f;
    // Another general-settings file, and the file reference times are written to.
    std::string m_kGeneralSettings;
    std::string m_kReferenceTimes;
    // LAN play on loopback: host on a port, or join a typed address or the first host that
    // a search on the port finds.
    int m_iHostPort = 0;
    bool m_bJoin = false;
    std::string m_kJoinAddress;
    int m_iSearchPort = 33300;
    int m_iPlayers = 1;
    // Host: seconds a player that has not loaded may stay silent while the others load
    // (0: the game's own limit).
    int m_iSilenceLimit = 0;
    // Joiner: once its ready flag has gone out it sends nothing for this many seconds, its
    // connection open, then ends (0: it plays).
    int m_iGoSilent = 0;

    bool IsNetworked() const { return m_iHostPort != 0 || m_bJoin; }
    // Another career file, and the career's auto-win switch.
    std::string m_kCareerTables;
    bool m_bAutoWin = false;
    // Championship: saves the game into a new slot of the profile's arcade saves after that
    // race and ends (0: never); or continues the game saved in that slot (-1: a new one).
    int m_iSaveAfter = 0;
    int m_iLoadSlot = -1;
    // With --load: the races the saved championship had played.
    int m_iRacesPlayed = 0;
    // A path through the game's own menus (championship, attract, career); empty: none.
    std::string m_kMenuPath;

    // Kart 0 driven through the keyboard (the player's keys, not its computer pilot).
    bool m_bKeys = false;
    RaceRunKeys m_kKeys;
    // Frames per second of the fixed frames.
    int m_iFps = 60;
    // Seconds after the green light at which the run ends (negative: when the race is over).
    float m_fSeconds = -1.0f;
    // The CSV file of kart 0's trace (empty: none), and the bounds it is checked against
    // (empty: none; pilot, upright, still or back).
    std::string m_kTrace;
    std::string m_kCheck;
    // Puts kart 0 on its roof ("roof"), beside the track ("outside") or at its top speed
    // toward a barrier, head-on ("wall") or at 30 degrees ("wall30"), at m_fPlaceAt s after
    // the green light (empty: never).
    std::string m_kPlace;
    float m_fPlaceAt = 0.0f;

    float GetFrameTime() const { return 1.0f / static_cast<float>(m_iFps); }
    // A run of kart 0 with its own keys, trace or end time: one single race.
    bool IsKartRun() const { return m_bKeys || !m_kTrace.empty() || !m_kCheck.empty() || m_fSeconds >= 0.0f; }
};

// Reads the arguments after the program name. False with the reason for an unknown
// argument, a missing value, or a value out of range (class 0-2, laps 1-99, karts 1-8,
// seed 0-4294967295, circuits 1-20, ports 1024-65535, players 1-8, silence 1-600 s, a stem
// that is not a plain file name, a game of none of the six names, a menu path of none of the
// three, a joined address off loopback, --host with --join, --go-silent without --join, a
// key list that does not read, fps 20-1000, seconds 0-3600, checks and places of none of
// their names), or options that exclude each other (--see-all with anything but a computer
// pilots' single race).
bool ParseRaceRunOptions(int argc, const char* const* argv, RaceRunOptions& kOptions, std::string& kError);

extern const char* const RACERUN_USAGE;
