#include "tools/racerun/RaceRunOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

const char* const RACERUN_USAGE =
    "usage: racerun [--track STEM] [--class K] [--laps N] [--karts N] [--seed S] [--draw]\n"
    "               [--no-ai-tables]\n"
    "  Plays a single race of the game on the layout \"data/circuits/STEM\": the game flow, the\n"
    "  race mode and the game's drivers, kart 0 driven by its computer pilot, fixed frames of\n"
    "  1/60 s; then prints the classification. Run it from the build folder that holds data/.\n"
    "  Exit code 0 only when every kart finished the race on its own (no estimated time).\n"
    "  --track STEM  the layout's file stem (default typique-court)\n"
    "  --class K     0 100cc, 1 125cc, 2 250cc (default: the first class the site is raced in)\n"
    "  --laps N      laps of the race, 1-99 (default 3)\n"
    "  --karts N     karts in the race, 1-8 (default 8)\n"
    "  --seed S      seed of the computer pilots' draw and of the race (default 1)\n"
    "  --draw        draws each frame in a window (otherwise nothing is drawn)\n"
    "  --no-ai-tables  the computer pilots drive by their defaults, not the layout's AI tables\n"
    "                (to compare the two)\n";

namespace {

bool ReadNumber(const char* pcText, unsigned long ulLow, unsigned long ulHigh, unsigned long& ulOut)
{
    if (!pcText || !*pcText || *pcText == '-' || *pcText == '+')
        return false;
    char* pcEnd = nullptr;
    errno = 0;
    const unsigned long ul = std::strtoul(pcText, &pcEnd, 10);
    if (errno != 0 || *pcEnd != '\0' || ul < ulLow || ul > ulHigh)
        return false;
    ulOut = ul;
    return true;
}

}  // namespace

bool ParseRaceRunOptions(int argc, const char* const* argv, RaceRunOptions& kOptions, std::string& kError)
{
    for (int i = 0; i < argc; ++i) {
        const std::string kArg = argv[i];
        if (kArg == "--draw") {
            kOptions.m_bDraw = true;
            continue;
        }
        if (kArg == "--no-ai-tables") {
            kOptions.m_bAITables = false;
            continue;
        }
        if (kArg == "--help" || kArg == "-h") {
            kOptions.m_bHelp = true;
            continue;
        }
        struct Range {
            const char* pcName;
            unsigned long ulLow;
            unsigned long ulHigh;
            const char* pcWhat;
        };
        static const Range RANGES[] = {
            {"--class", 0, 2, "0, 1 or 2"},
            {"--laps", 1, 99, "a count from 1 to 99"},
            {"--karts", 1, 8, "a count from 1 to 8"},
            {"--seed", 0, 4294967295UL, "a number from 0 to 4294967295"},
        };
        const Range* pkRange = nullptr;
        for (const Range& kRange : RANGES)
            if (kArg == kRange.pcName)
                pkRange = &kRange;
        if (!pkRange && kArg != "--track") {
            kError = "unknown argument \"" + kArg + "\"";
            return false;
        }
        if (i + 1 >= argc) {
            kError = kArg + " needs a value";
            return false;
        }
        const char* pcValue = argv[++i];
        if (!pkRange) {
            // A stem names a file of the tracks folder, never a path elsewhere.
            if (!*pcValue || std::strpbrk(pcValue, "/\\") || std::strcmp(pcValue, "..") == 0 ||
                std::strcmp(pcValue, ".") == 0) {
                kError = std::string("--track takes a file stem of data/circuits, not \"") + pcValue + "\"";
                return false;
            }
            kOptions.m_kTrack = pcValue;
            continue;
        }
        unsigned long ulValue = 0;
        if (!ReadNumber(pcValue, pkRange->ulLow, pkRange->ulHigh, ulValue)) {
            kError = kArg + " takes " + pkRange->pcWhat + ", not \"" + pcValue + "\"";
            return false;
        }
        if (kArg == "--class")
            kOptions.m_iClass = static_cast<int>(ulValue);
        else if (kArg == "--laps")
            kOptions.m_iLaps = static_cast<int>(ulValue);
        else if (kArg == "--karts")
            kOptions.m_iKarts = static_cast<int>(ulValue);
        else
            kOptions.m_uSeed = static_cast<unsigned>(ulValue);
    }
    return true;
}
