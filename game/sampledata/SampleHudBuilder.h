// The race HUD's pictures for the sample data: the speedometer's dial and needles, the time
// panel, the mini-map's frames and markers, the race flags, and the replay bar's strip and
// buttons.
#pragma once

#include <string>

#include "game/sampledata/SampleImageBuilder.h"

// Needle i of ten, from the dial's lowest mark (0) to its highest (9).
SampleCanvas BuildSampleSpeedoNeedle(int iIndex);
// Flag images by kart status: 0 none (transparent), 1 close behind, 2 finished, 3 standing
// still, 4 disqualified, 5 penalty, 6 race started.
SampleCanvas BuildSampleFlag(int iType);

// The mini-map's frame in its 256-pixel square picture: a border round the square from
// MAP_FRAME_LOW to MAP_FRAME_HIGH pixels on both axes; nothing is drawn outside it.
constexpr int MAP_FRAME_LOW = 23;
constexpr int MAP_FRAME_HIGH = 233;

// Writes "data/interface/ig_*.nif" and "data/menus/ig_replay_background.nif" with the
// replay buttons ("data/menus/ig_<name>.nif" and "_over") under the folder that holds
// "data". Files that would not change are left alone.
bool WriteSampleHudData(const std::string& kRoot, std::string& rkError);
