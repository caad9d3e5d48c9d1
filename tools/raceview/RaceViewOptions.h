// The race viewer's command line:
//   raceview [--track STEM] [--weather 0|1|2] [--frames N] [--shot OUT.bmp] [--bench]
//            [--autopilot] [--no-ai-tables] [--without WAYS] [--front-to-back]
#pragma once

#include <string>

#include "platform/d3d7/D3D7Layer.h"

struct RaceViewOptions {
    std::string m_kTrack = "typique-court";  // the short layout of site 0
    int m_iWeather = 0;
    int m_iFrames = 600;
    std::string m_kShot;  // the BMP the last frame is written to (empty: none)
    bool m_bBench = false;
    bool m_bAutopilot = false;  // kart 0 under a computer pilot too
    bool m_bAITables = true;    // the pilots read the track's AI tables
    bool m_bHelp = false;
    // Ways of drawing faster switched off (a comma-separated list of
    // the race scene's, the camera's and d3d7::SPEED_WAY_NAMES), to measure each one or to
    // compare pictures.
    bool m_bFrontToBack = false;  // --front-to-back: on
    bool m_bSkyBehind = true;
    bool m_bClearColour = true;
    bool m_bGroupPolygons = true;
    d3d7::SpeedOptions m_kSpeed;  // the GL layer's own ways

    // Whether the race is shown in a window (neither a picture nor figures are asked for).
    bool IsWindowed() const { return m_kShot.empty() && !m_bBench; }
};

// Reads the arguments after the program name. False with the reason for an unknown
// argument, a missing value, or a value out of range (weather 0-2, frames 1-1000000, a
// stem that is not a plain file name).
bool ParseRaceViewOptions(int argc, const char* const* argv, RaceViewOptions& kOptions, std::string& kError);

extern const char* const RACEVIEW_USAGE;
