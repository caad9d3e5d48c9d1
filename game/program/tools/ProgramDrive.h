// Driving the game program in this process, as a player would, for the start-up benchmark
// and the end-to-end tests: the menu screen shown, a single race set up through the game
// type's operations the set-up screen calls, the race asked for, and the race mode.
#pragma once

#include <string>

class CRaceMode;

namespace program_drive {

// The short and long layouts' stems; the one the quick runs race on (the shortest lap).
constexpr const char* SHORT_TRACK = "stade-court";

// The container of the menu screen shown, or empty.
std::string MenuScreen();

// A new arcade single race on the layout (its class: the highest the site is raced in),
// sunny, with that many karts and laps, confirmed and started as the set-up screen's
// buttons do: the game type then asks the menus for the loading screen. False with the
// reason.
bool SetUpSingleRace(const std::string& kStem, int iKarts, int iLaps, std::string& kError);

// What the loading screen's idle step does: the loading screen and the race mode.
void AskForRace();

// The program's race mode (null before the drivers exist).
CRaceMode* GetRaceMode();
// Whether the race mode is the current mode of the game flow.
bool IsRacing();

}  // namespace program_drive
