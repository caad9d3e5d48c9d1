// The requests and screen handlers of the profile, options, multiplayer and loading
// screens: registration into the request and idle tables of the menu actions, and the
// few pieces tests and other screens reach directly.
#pragma once

#include <functional>
#include <string>

// Fills the request table with quitting, profiles, options and multiplayer (0-59,
// 4100-4124 without the numbers that do nothing).
void RegisterProfileOptionRequests();
// Fills the idle table with the screens 0-14.
void RegisterProfileOptionIdleHandlers();

// The screen that shows the chosen prebuilt kart installs how it is shown again after a
// step of the preference (requests 51 and 52); nothing is shown without one.
void SetPrebuiltKartDisplay(std::function<void()> kShow);

// Stepping rules of the volumes, strengths and lap counts: saturate at the bounds.
int StepUp(int iValue, int iStep, int iMaximum);
int StepDown(int iValue, int iStep, int iMinimum);
// "%i%%" of a volume or strength, "Off" for 0.
std::string PercentText(int iValue);
// The profile-name filter: drops every character the string table forbids in a name.
void FilterProfileName(std::string& rkText);
// Forgets the program-wide marks (the sound warning given this run).
void ResetProfileOptionScreens();
