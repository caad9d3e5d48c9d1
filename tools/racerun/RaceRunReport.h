// The race runner's printed report: the race's line and the classification table.
#pragma once

#include "tools/racerun/CRaceRun.h"

#include <cstdio>
#include <string>
#include <vector>

// "m:ss.mmm" of a time in seconds; "-" for none (0 or less, or not finite).
std::string FormatRaceTime(float fSeconds);
// The end status as a word.
const char* RaceStatusName(int iStatus);

void PrintRaceRunHeader(std::FILE* pkOut, const RaceRunOptions& kOptions, const CRaceRun& kRun);
// One line per place: place, kart number, pilot, status, race time, best lap, top speed
// (km/h), whether the time is estimated.
void PrintClassification(std::FILE* pkOut, const std::vector<RaceRunEntry>& kEntries);
// Every kart of the race finished on its own (none estimated), each kart number stands in
// the order once and the times rise with the places; false with the first reason.
bool CheckRaceClassification(const std::vector<RaceRunEntry>& kEntries, int iKarts, std::string& kWhy);
