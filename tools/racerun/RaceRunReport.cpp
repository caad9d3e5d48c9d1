#include "tools/racerun/RaceRunReport.h"

#include <cmath>

std::string FormatRaceTime(float fSeconds)
{
    // No time, or a kart without a lap (its best lap holds the largest float): a dash.
    if (!std::isfinite(fSeconds) || fSeconds <= 0.0f || fSeconds >= 100.0f * 3600.0f)
        return "-";
    const long lMs = std::lround(static_cast<double>(fSeconds) * 1000.0);
    char acText[32];
    std::snprintf(acText, sizeof acText, "%ld:%02ld.%03ld", lMs / 60000, lMs / 1000 % 60, lMs % 1000);
    return acText;
}

const char* RaceStatusName(int iStatus)
{
    switch (iStatus) {
    case 0: return "racing";
    case 1: return "out";
    case 2: return "disqualified";
    case 3: return "finished";
    default: return "?";
    }
}

void PrintRaceRunHeader(std::FILE* pkOut, const RaceRunOptions& kOptions, const CRaceRun& kRun)
{
    static const char* const CLASSES[] = {"100cc", "125cc", "250cc"};
    std::fprintf(pkOut, "racerun: %s, %s, %d lap%s, %d kart%s, seed %u: %d frames\n", kOptions.m_kTrack.c_str(),
                 CLASSES[kRun.GetKartClass() % 3], kOptions.m_iLaps, kOptions.m_iLaps == 1 ? "" : "s",
                 kOptions.m_iKarts, kOptions.m_iKarts == 1 ? "" : "s", kOptions.m_uSeed, kRun.GetFrames());
}

void PrintClassification(std::FILE* pkOut, const std::vector<RaceRunEntry>& kEntries)
{
    std::fprintf(pkOut, "%-5s %-4s %-24s %-12s %-10s %-10s %-10s %s\n", "place", "kart", "pilot", "status", "time",
                 "best lap", "top km/h", "estimated");
    for (const RaceRunEntry& e : kEntries) {
        const float fKmh = std::isfinite(e.fTopSpeed) ? e.fTopSpeed * 3.6f : 0.0f;
        std::fprintf(pkOut, "%-5d %-4d %-24s %-12s %-10s %-10s %-10.1f %s\n", e.iPlace, e.iKartNumber,
                     e.kPilot.c_str(), RaceStatusName(e.iStatus), FormatRaceTime(e.fTime).c_str(),
                     FormatRaceTime(e.fBestLap).c_str(), static_cast<double>(fKmh), e.bEstimated ? "yes" : "no");
    }
}

bool CheckRaceClassification(const std::vector<RaceRunEntry>& kEntries, int iKarts, std::string& kWhy)
{
    if (kEntries.empty()) {
        kWhy = "no classification";
        return false;
    }
    bool abSeen[8] = {};
    bool bDisqualified = false;
    for (size_t i = 0; i < kEntries.size(); ++i) {
        const RaceRunEntry& e = kEntries[i];
        if (e.iKartNumber < 0 || e.iKartNumber >= 8 || abSeen[e.iKartNumber]) {
            kWhy = "kart " + std::to_string(e.iKartNumber) + " is in the order more than once or not a kart";
            return false;
        }
        abSeen[e.iKartNumber] = true;
        // A kart the race's penalty rules disqualified (two penalties for collisions or
        // passing under the flag) ended its race as the game classifies it, after the
        // finishers; it was not stuck.
        if (e.iStatus == 2) {
            bDisqualified = true;
            continue;
        }
        if (e.iStatus != 3) {
            kWhy = "kart " + std::to_string(e.iKartNumber) + " did not finish";
            return false;
        }
        if (bDisqualified) {
            kWhy = "kart " + std::to_string(e.iKartNumber) + " finished below a disqualified kart";
            return false;
        }
        if (e.bEstimated) {
            kWhy = "kart " + std::to_string(e.iKartNumber) + " has an estimated time";
            return false;
        }
        if (i > 0 && e.fTime < kEntries[i - 1].fTime) {
            kWhy = "place " + std::to_string(e.iPlace) + " has a shorter time than the place before";
            return false;
        }
    }
    if (static_cast<int>(kEntries.size()) != iKarts) {
        kWhy = "the order holds " + std::to_string(kEntries.size()) + " karts of " +
               std::to_string(iKarts);
        return false;
    }
    return true;
}
