#include "tools/racerun/RaceRunOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

const char* const RACERUN_USAGE =
    "usage: racerun [--track STEM] [--class K] [--laps N] [--karts N] [--seed S] [--draw]\n"
    "               [--game G] [--circuits N] [--gen FILE] [--aiqualifs FILE] [--player-level X]\n"
    "               [--no-ai-tables] [--career FILE] [--auto-win]\n"
    "               [--host PORT [--players N] [--silence-limit S] |\n"
    "                --join [ADDRESS] [--search-port PORT] [--go-silent S]]\n"
    "               [--save-after N | --load SLOT [--races-played N]] [--menus PATH]\n"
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
    "  --unpaced     draws as --draw, each frame as soon as the last is done, and prints the\n"
    "                drawn race's frames per second and the process's CPU share\n"
    "  --game G      single (default): the race above, set up and started through the arcade\n"
    "                single race, then its replay from the start with the replay bar's\n"
    "                commands; timetrial: kart 0 alone against the ghost of its best lap, the\n"
    "                run quit from the pause dialog after the laps, its best lap in\n"
    "                save/best.sav (exit code 0 when the ghost and the file were right);\n"
    "                championship: an arcade championship through qualifying and\n"
    "                races, the standings after each race and the season-end screen; batch: the\n"
    "                batch run's list, faster laps kept as reference times; calibrate: the\n"
    "                reference times measured for every class, site, layout and level band;\n"
    "                career: a career season with an amateur event, fees, prizes, sponsors and\n"
    "                the earnings statement after each race, up to the season end\n"
    "  --circuits N  circuits of a championship (lower class first) or of a LAN series, 1-20\n"
    "                (default 3)\n"
    "  --gen FILE    another general-settings file (qualifying laps, experience gain)\n"
    "  --aiqualifs FILE  the file reference times are written to (default\n"
    "                data/scripts/AIqualifs.txt)\n"
    "  --player-level X  the level of kart 0's computer pilot in races, 0 to 1 (default: the\n"
    "                player's own, 0)\n"
    "  --career FILE another career file (seasons, prizes, amateur laps)\n"
    "  --auto-win    career: the auto-win switch of the career screens is on (every run\n"
    "                counts as won by the player)\n"
    "  --no-ai-tables  the computer pilots drive by their defaults, not the layout's AI tables\n"
    "                (to compare the two)\n"
    "  LAN play on this machine (frames then follow the wall clock):\n"
    "  --host PORT   hosts a series of --circuits circuits on the port (1024-65535)\n"
    "  --players N   players of the game, this machine included (1-8, default 1): the host\n"
    "                waits for them, a joiner for their ready flags\n"
    "  --join [ADDRESS]  joins the host at ADDRESS (127.0.0.1:PORT), or without one the\n"
    "                first host that a search on --search-port finds (default 33300); a\n"
    "                joiner races --circuits circuits\n"
    "  --silence-limit S  host: a player that has not loaded and sends nothing for S seconds\n"
    "                (1-600) while the others wait to load is dropped (default: the game's 30)\n"
    "  --go-silent S joiner: once its ready flag has gone out it sends nothing for S seconds\n"
    "                (1-600), its connection open, then ends\n"
    "  A championship in two processes (each race is seeded from --seed and its number):\n"
    "  --save-after N  saves the championship after its race N (1-20) into a new slot of the\n"
    "                profile's arcade saved games and ends\n"
    "  --load SLOT   continues the championship saved in that slot (0-999) of the profile's\n"
    "                arcade saved games instead of starting a new one\n"
    "  --races-played N  the races the loaded championship had played (0-60, default 0): the\n"
    "                next race is numbered and seeded after them\n"
    "  --menus PATH  the game's own menus and scripts instead: the runner clicks the named\n"
    "                buttons of a path and the screens' requests do the rest (a miss of a\n"
    "                control or text number ends the run); championship: a new arcade\n"
    "                championship of --circuits circuits of --laps laps on the shortest\n"
    "                layouts; attract: the race behind the credits, ended by a key; career: a\n"
    "                career race, then the career saved, left and loaded again\n";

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
        if (kArg == "--unpaced") {
            kOptions.m_bDraw = true;
            kOptions.m_bUnpaced = true;
            continue;
        }
        if (kArg == "--auto-win") {
            kOptions.m_bAutoWin = true;
            continue;
        }
        if (kArg == "--no-ai-tables") {
            kOptions.m_bAITables = false;
            continue;
        }
        if (kArg == "--join") {
            kOptions.m_bJoin = true;
            // The address is optional: without one the host is searched for.
            if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
                const std::string kAddress = argv[++i];
                if (kAddress.rfind("127.", 0) != 0) {
                    kError = "--join takes a loopback address (127.x.x.x:PORT), not \"" + kAddress + "\"";
                    return false;
                }
                kOptions.m_kJoinAddress = kAddress;
            }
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
            {"--circuits", 1, 20, "a count from 1 to 20"},
            {"--host", 1024, 65535, "a port from 1024 to 65535"},
            {"--search-port", 1024, 65535, "a port from 1024 to 65535"},
            {"--players", 1, 8, "a count from 1 to 8"},
            {"--save-after", 1, 20, "a race number from 1 to 20"},
            {"--load", 0, 999, "a slot from 0 to 999"},
            {"--races-played", 0, 60, "a count from 0 to 60"},
            {"--silence-limit", 1, 600, "seconds from 1 to 600"},
            {"--go-silent", 1, 600, "seconds from 1 to 600"},
        };
        const Range* pkRange = nullptr;
        for (const Range& kRange : RANGES)
            if (kArg == kRange.pcName)
                pkRange = &kRange;
        const bool bText = kArg == "--track" || kArg == "--game" || kArg == "--gen" || kArg == "--aiqualifs" ||
                           kArg == "--player-level" || kArg == "--career" || kArg == "--menus";
        if (!pkRange && !bText) {
            kError = "unknown argument \"" + kArg + "\"";
            return false;
        }
        if (i + 1 >= argc) {
            kError = kArg + " needs a value";
            return false;
        }
        const char* pcValue = argv[++i];
        if (kArg == "--game") {
            const std::string kGame = pcValue;
            if (kGame != "single" && kGame != "timetrial" && kGame != "championship" && kGame != "batch" &&
                kGame != "calibrate" && kGame != "career") {
                kError = "--game takes single, timetrial, championship, batch, calibrate or career, not \"" + kGame + "\"";
                return false;
            }
            kOptions.m_kGame = kGame;
            continue;
        }
        if (kArg == "--menus") {
            const std::string kPath = pcValue;
            if (kPath != "championship" && kPath != "attract" && kPath != "career") {
                kError = "--menus takes championship, attract or career, not \"" + kPath + "\"";
                return false;
            }
            kOptions.m_kMenuPath = kPath;
            continue;
        }
        if (kArg == "--player-level") {
            char* pcEnd = nullptr;
            const double dLevel = std::strtod(pcValue, &pcEnd);
            if (pcEnd == pcValue || *pcEnd != '\0' || !(dLevel >= 0.0 && dLevel <= 1.0)) {
                kError = std::string("--player-level takes a level from 0 to 1, not \"") + pcValue + "\"";
                return false;
            }
            kOptions.m_fPlayerLevel = static_cast<float>(dLevel);
            continue;
        }
        if (kArg == "--gen" || kArg == "--aiqualifs" || kArg == "--career") {
            if (!*pcValue) {
                kError = kArg + " needs a file";
                return false;
            }
            (kArg == "--gen" ? kOptions.m_kGeneralSettings
                             : kArg == "--career" ? kOptions.m_kCareerTables : kOptions.m_kReferenceTimes) = pcValue;
            continue;
        }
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
        if (kArg == "--class") {
            kOptions.m_iClass = static_cast<int>(ulValue);
        } else if (kArg == "--laps") {
            kOptions.m_iLaps = static_cast<int>(ulValue);
            kOptions.m_bLapsGiven = true;
        } else if (kArg == "--circuits") {
            kOptions.m_iCircuits = static_cast<int>(ulValue);
        } else if (kArg == "--karts") {
            kOptions.m_iKarts = static_cast<int>(ulValue);
        } else if (kArg == "--host") {
            kOptions.m_iHostPort = static_cast<int>(ulValue);
        } else if (kArg == "--search-port") {
            kOptions.m_iSearchPort = static_cast<int>(ulValue);
        } else if (kArg == "--players") {
            kOptions.m_iPlayers = static_cast<int>(ulValue);
        } else if (kArg == "--save-after") {
            kOptions.m_iSaveAfter = static_cast<int>(ulValue);
        } else if (kArg == "--load") {
            kOptions.m_iLoadSlot = static_cast<int>(ulValue);
        } else if (kArg == "--races-played") {
            kOptions.m_iRacesPlayed = static_cast<int>(ulValue);
        } else if (kArg == "--silence-limit") {
            kOptions.m_iSilenceLimit = static_cast<int>(ulValue);
        } else if (kArg == "--go-silent") {
            kOptions.m_iGoSilent = static_cast<int>(ulValue);
        } else {
            kOptions.m_uSeed = static_cast<unsigned>(ulValue);
        }
    }
    if (kOptions.m_iHostPort != 0 && kOptions.m_bJoin) {
        kError = "--host and --join exclude each other";
        return false;
    }
    if (kOptions.m_iGoSilent > 0 && !kOptions.m_bJoin) {
        kError = "--go-silent is for a joiner (--join)";
        return false;
    }
    if (kOptions.m_iSaveAfter > 0 && kOptions.m_iLoadSlot >= 0) {
        kError = "--save-after and --load exclude each other";
        return false;
    }
    return true;
}
