// The race runner's command line:
//   racerun [--track STEM] [--class K] [--laps N] [--karts N] [--seed S] [--draw]
//           [--no-ai-tables]
#pragma once

#include <string>

struct RaceRunOptions {
    std::string m_kTrack = "typique-court";  // the short layout of site 0
    int m_iClass = -1;                       // -1: the first class the site is raced in
    int m_iLaps = 3;
    int m_iKarts = 8;
    unsigned m_uSeed = 1;
    bool m_bDraw = false;
    bool m_bAITables = true;  // false: the pilots drive by the defaults, not the AI tables
    bool m_bHelp = false;
};

// Reads the arguments after the program name. False with the reason for an unknown
// argument, a missing value, or a value out of range (class 0-2, laps 1-99, karts 1-8,
// seed 0-4294967295, a stem that is not a plain file name).
bool ParseRaceRunOptions(int argc, const char* const* argv, RaceRunOptions& kOptions, std::string& kError);

extern const char* const RACERUN_USAGE;
