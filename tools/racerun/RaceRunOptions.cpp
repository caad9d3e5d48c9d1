#include "tools/racerun/RaceRunOptions.h"

#include "game/shell/InputEvent.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

const char* const RACERUN_USAGE =
    "usage: racerun [--track STEM] [--class K] [--laps N] [--karts N] [--seed S] [--draw]\n"
    "               [--game G] [--circuits N] [--gen FILE] [--aiqualifs FILE] [--player-level X]\n"
    "               [--no-ai-tables] [--career FILE] [--auto-win]\n"
    "               [--host PORT [--players N] [--silence-limit S] |\n"
    "                --join [ADDRESS] [--search-port PORT] [--go-silent S]]\n"
    "               [--save-after N | --load SLOT [--races-played N]] [--menus PATH]\n"
    "               [--keys SCRIPT] [--fps F] [--seconds S] [--trace FILE] [--check BOUNDS]\n"
    "               [--place WHAT@T] [--see-all] [--pilot-level X]\n"
    "  Plays a single race of the game on the layout \"data/circuits/STEM\": the game flow, the\n"
    "  race mode and the game's drivers, kart 0 driven by its computer pilot, fixed frames of\n"
    "  1/60 s; then prints the classification. Run it from the build folder that holds data/.\n"
    "  Exit code 0 only when every kart finished the race on its own (no estimated time); 2 for\n"
    "  a bad command line.\n"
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
    "  --see-all     a measuring option: every track sector counts as seen by the camera, so\n"
    "                no computer kart is ever hidden (taken off the physics and moved along the\n"
    "                line at half speed, as the game does out of the camera's sight); every kart\n"
    "                races on the physics all race. Printed: the seconds each kart was hidden\n"
    "                (exit code 1 when one was). A single race of computer pilots only (not\n"
    "                with another --game, --menus, LAN play or kart 0's --keys, --seconds,\n"
    "                --trace, --check or --place)\n"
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
    "                career race, then the career saved, left and loaded again\n"
    "  Kart 0 at the keyboard (a single race):\n"
    "  --keys SCRIPT kart 0 is driven by the player's race keys, pressed and released through\n"
    "                the input layer as a person's: a list such as up@0-30,left@2.5-3.5,space@12\n"
    "                (up, down, left, right or space, and the seconds from the green light at\n"
    "                which it is pressed and released; KEY@T alone is released 0.1 s later),\n"
    "                pilot (the keyboard pilot: the arrow keys toward the racing line, braking\n"
    "                before bends, space when stuck) or none. The race then ends when kart 0\n"
    "                finishes (the others' rest estimated, as in the game); exit code 0 when\n"
    "                kart 0 finished on its own\n"
    "  --fps F       fixed frames of 1/F s, 20-1000 (default 60)\n"
    "  --seconds S   ends the run S s after the green light (0-3600); exit code 0 unless kart\n"
    "                0 is off the track at the end\n"
    "  --trace FILE  writes kart 0's trace as CSV, one line per 0.1 s from the countdown:\n"
    "                t,speed_kmh,dial_kmh,roll_deg,pitch_deg,height_m,on_track,wrong_way,resets,lap\n"
    "  --check BOUNDS  checks kart 0's trace (exit code 1 with the first row outside):\n"
    "                pilot: |roll| and |pitch| under 60 degrees, at most 1 m over the track, on\n"
    "                it, at most 2 resets, and with a full race, its best lap within 1.25 times\n"
    "                the best computer lap (when no computer kart had a timed lap, the verdict\n"
    "                says this bound was not checked) and its top speed in the results within\n"
    "                1 km/h of the highest dial value on the ground; upright: |roll| and\n"
    "                |pitch| under 45 degrees, no wheel more than 0.1 m under the track and the\n"
    "                lowest at most 1 m over it, on it, and with --place wall or wall30 its\n"
    "                body or a wheel meeting the barrier (not a kerb or a kart) at 90 % of its\n"
    "                top speed or more; still: under 2 km/h and within 0.5 m from the\n"
    "                countdown to 15 s after the green light; back: at the first space press\n"
    "                the HUD flag shows a kart standing still, and within 1 s kart 0 is back\n"
    "                upright on the track and the racing line\n"
    "  --place WHAT@T  puts kart 0 at T s after the green light on its roof where it is (roof),\n"
    "                beside the track beyond the border nearest to it (outside), or where it is\n"
    "                at its class's top speed toward the farther border beside it, head-on\n"
    "                (wall) or meeting it at 30 degrees (wall30)\n";

namespace {

// What an option does with its value; false, with what the option takes in kTakes, for a
// value it refuses.
using Setter = std::function<bool(RaceRunOptions& kOptions, const char* pcValue, std::string& kTakes)>;

enum class Takes { NOTHING, VALUE, MAYBE_VALUE };

struct Option {
    const char* pcName;
    Takes eTakes;
    Setter kSet;
};

bool ReadWhole(const char* pcText, unsigned long ulLow, unsigned long ulHigh, unsigned long& ulOut)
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

bool ReadReal(const char* pcText, double dLow, double dHigh, double& dOut)
{
    char* pcEnd = nullptr;
    const double d = std::strtod(pcText, &pcEnd);
    if (pcEnd == pcText || *pcEnd != '\0' || !(d >= dLow && d <= dHigh))
        return false;
    dOut = d;
    return true;
}

Option Switch(const char* pcName, bool RaceRunOptions::*pbMember, bool bValue = true)
{
    return {pcName, Takes::NOTHING, [=](RaceRunOptions& o, const char*, std::string&) {
                o.*pbMember = bValue;
                return true;
            }};
}

template <typename T>
Option Whole(const char* pcName, unsigned long ulLow, unsigned long ulHigh, const char* pcTakes,
             T RaceRunOptions::*pMember)
{
    return {pcName, Takes::VALUE, [=](RaceRunOptions& o, const char* pcValue, std::string& kTakes) {
                unsigned long ul = 0;
                kTakes = pcTakes;
                if (!ReadWhole(pcValue, ulLow, ulHigh, ul))
                    return false;
                o.*pMember = static_cast<T>(ul);
                return true;
            }};
}

Option Real(const char* pcName, double dLow, double dHigh, const char* pcTakes, float RaceRunOptions::*pfMember)
{
    return {pcName, Takes::VALUE, [=](RaceRunOptions& o, const char* pcValue, std::string& kTakes) {
                double d = 0.0;
                kTakes = pcTakes;
                if (!ReadReal(pcValue, dLow, dHigh, d))
                    return false;
                o.*pfMember = static_cast<float>(d);
                return true;
            }};
}

Option Choice(const char* pcName, std::vector<std::string> kChoices, const char* pcTakes,
              std::string RaceRunOptions::*pkMember)
{
    return {pcName, Takes::VALUE, [=](RaceRunOptions& o, const char* pcValue, std::string& kTakes) {
                kTakes = pcTakes;
                for (const std::string& k : kChoices)
                    if (k == pcValue) {
                        o.*pkMember = k;
                        return true;
                    }
                return false;
            }};
}

Option File(const char* pcName, std::string RaceRunOptions::*pkMember)
{
    return {pcName, Takes::VALUE, [=](RaceRunOptions& o, const char* pcValue, std::string& kTakes) {
                kTakes = "a file";
                o.*pkMember = pcValue;
                return *pcValue != '\0';
            }};
}

const std::vector<Option>& Options()
{
    static const std::vector<Option> OPTIONS = {
        Switch("--help", &RaceRunOptions::m_bHelp),
        Switch("-h", &RaceRunOptions::m_bHelp),
        Switch("--draw", &RaceRunOptions::m_bDraw),
        {"--unpaced", Takes::NOTHING,
         [](RaceRunOptions& o, const char*, std::string&) {
             // Drawn as fast as it goes, without the real-time pacing.
             o.m_bDraw = true;
             o.m_bUnpaced = true;
             return true;
         }},
        Switch("--auto-win", &RaceRunOptions::m_bAutoWin),
        Switch("--no-ai-tables", &RaceRunOptions::m_bAITables, false),
        Switch("--see-all", &RaceRunOptions::m_bSeeAll),
        {"--track", Takes::VALUE,
         [](RaceRunOptions& o, const char* pcValue, std::string& kTakes) {
             // A stem names a file of the tracks folder, never a path elsewhere.
             kTakes = "a file stem of data/circuits";
             if (!*pcValue || std::strpbrk(pcValue, "/\\") || std::strcmp(pcValue, "..") == 0 ||
                 std::strcmp(pcValue, ".") == 0)
                 return false;
             o.m_kTrack = pcValue;
             return true;
         }},
        Whole("--class", 0, 2, "0, 1 or 2", &RaceRunOptions::m_iClass),
        {"--laps", Takes::VALUE,
         [](RaceRunOptions& o, const char* pcValue, std::string& kTakes) {
             unsigned long ul = 0;
             kTakes = "a count from 1 to 99";
             if (!ReadWhole(pcValue, 1, 99, ul))
                 return false;
             o.m_iLaps = static_cast<int>(ul);
             o.m_bLapsGiven = true;
             return true;
         }},
        Whole("--karts", 1, 8, "a count from 1 to 8", &RaceRunOptions::m_iKarts),
        Whole("--seed", 0, 4294967295UL, "a number from 0 to 4294967295", &RaceRunOptions::m_uSeed),
        Choice("--game", {"single", "timetrial", "championship", "batch", "calibrate", "career"},
               "single, timetrial, championship, batch, calibrate or career", &RaceRunOptions::m_kGame),
        Whole("--circuits", 1, 20, "a count from 1 to 20", &RaceRunOptions::m_iCircuits),
        File("--gen", &RaceRunOptions::m_kGeneralSettings),
        File("--aiqualifs", &RaceRunOptions::m_kReferenceTimes),
        File("--career", &RaceRunOptions::m_kCareerTables),
        Real("--player-level", 0.0, 1.0, "a level from 0 to 1", &RaceRunOptions::m_fPlayerLevel),
        Real("--pilot-level", 0.0, 1.0, "a level from 0 to 1", &RaceRunOptions::m_fPilotLevel),
        Whole("--host", 1024, 65535, "a port from 1024 to 65535", &RaceRunOptions::m_iHostPort),
        {"--join", Takes::MAYBE_VALUE,
         [](RaceRunOptions& o, const char* pcValue, std::string& kTakes) {
             // Without an address the host is searched for.
             o.m_bJoin = true;
             kTakes = "a loopback address (127.x.x.x:PORT)";
             if (!pcValue)
                 return true;
             o.m_kJoinAddress = pcValue;
             return o.m_kJoinAddress.rfind("127.", 0) == 0;
         }},
        Whole("--search-port", 1024, 65535, "a port from 1024 to 65535", &RaceRunOptions::m_iSearchPort),
        Whole("--players", 1, 8, "a count from 1 to 8", &RaceRunOptions::m_iPlayers),
        Whole("--silence-limit", 1, 600, "seconds from 1 to 600", &RaceRunOptions::m_iSilenceLimit),
        Whole("--go-silent", 1, 600, "seconds from 1 to 600", &RaceRunOptions::m_iGoSilent),
        Whole("--save-after", 1, 20, "a race number from 1 to 20", &RaceRunOptions::m_iSaveAfter),
        Whole("--load", 0, 999, "a slot from 0 to 999", &RaceRunOptions::m_iLoadSlot),
        Whole("--races-played", 0, 60, "a count from 0 to 60", &RaceRunOptions::m_iRacesPlayed),
        Choice("--menus", {"championship", "attract", "career"}, "championship, attract or career",
               &RaceRunOptions::m_kMenuPath),
        {"--keys", Takes::VALUE,
         [](RaceRunOptions& o, const char* pcValue, std::string& kTakes) {
             std::string kError;
             o.m_bKeys = true;
             if (o.m_kKeys.Parse(pcValue, kError))
                 return true;
             kTakes = "pilot, none or a list such as up@0-30,left@2.5-3.5,space@12,right@60kmh+0.4 (" + kError + ")";
             return false;
         }},
        Whole("--fps", 20, 1000, "frames per second from 20 to 1000", &RaceRunOptions::m_iFps),
        Real("--seconds", 0.0, 3600.0, "seconds from 0 to 3600", &RaceRunOptions::m_fSeconds),
        File("--trace", &RaceRunOptions::m_kTrace),
        Choice("--check", {"pilot", "upright", "still", "back"}, "pilot, upright, still or back",
               &RaceRunOptions::m_kCheck),
        {"--place", Takes::VALUE,
         [](RaceRunOptions& o, const char* pcValue, std::string& kTakes) {
             kTakes = "roof@SECONDS, outside@SECONDS, wall@SECONDS or wall30@SECONDS";
             const std::string kValue = pcValue;
             const size_t uAt = kValue.find('@');
             double d = 0.0;
             if (uAt == std::string::npos || !ReadReal(kValue.c_str() + uAt + 1, 0.0, 3600.0, d))
                 return false;
             o.m_kPlace = kValue.substr(0, uAt);
             o.m_fPlaceAt = static_cast<float>(d);
             return o.m_kPlace == "roof" || o.m_kPlace == "outside" || o.m_kPlace == "wall" ||
                    o.m_kPlace == "wall30";
         }},
    };
    return OPTIONS;
}

// Options that exclude each other or need another: the first rule broken, or null.
const char* BrokenRule(const RaceRunOptions& o)
{
    if (o.m_iHostPort != 0 && o.m_bJoin)
        return "--host and --join exclude each other";
    if (o.m_iGoSilent > 0 && !o.m_bJoin)
        return "--go-silent is for a joiner (--join)";
    if (o.m_iSaveAfter > 0 && o.m_iLoadSlot >= 0)
        return "--save-after and --load exclude each other";
    const bool bSingleRace = o.m_kGame == "single" && o.m_kMenuPath.empty() && !o.IsNetworked();
    const bool bKartZeroDriven = o.IsKartRun() || !o.m_kPlace.empty();
    if (bKartZeroDriven && !bSingleRace)
        return "--keys, --seconds, --trace, --check and --place drive one single race (not with another --game, "
               "--menus or LAN play)";
    if (o.m_bSeeAll && (!bSingleRace || bKartZeroDriven))
        return "--see-all measures a single race of computer pilots (not with another --game, --menus, LAN play, "
               "--keys, --seconds, --trace, --check or --place)";
    if (o.m_fPilotLevel >= 0.0f && !bSingleRace)
        return "--pilot-level sets the computer pilots of one single race (not with another --game, --menus or "
               "LAN play)";
    if (!o.m_kPlace.empty() && !o.m_bKeys)
        return "--place needs --keys (kart 0 at the keyboard)";
    if (o.m_kCheck == "back" && !o.m_kKeys.Presses(InputEvent::ACTION_BACK_ON_LINE))
        return "--check back needs a space press in --keys";
    if (o.m_kCheck == "still" && o.m_fSeconds >= 0.0f && o.m_fSeconds < 15.0f)
        return "--check still needs a run of at least 15 s after the green light";
    return nullptr;
}

}  // namespace

bool ParseRaceRunOptions(int argc, const char* const* argv, RaceRunOptions& kOptions, std::string& kError)
{
    for (int i = 0; i < argc; ++i) {
        const std::string kArg = argv[i];
        const Option* pkOption = nullptr;
        for (const Option& k : Options())
            if (kArg == k.pcName)
                pkOption = &k;
        if (!pkOption) {
            kError = "unknown argument \"" + kArg + "\"";
            return false;
        }
        const char* pcValue = nullptr;
        if (pkOption->eTakes == Takes::VALUE) {
            if (i + 1 >= argc) {
                kError = kArg + " needs a value";
                return false;
            }
            pcValue = argv[++i];
        } else if (pkOption->eTakes == Takes::MAYBE_VALUE && i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
            pcValue = argv[++i];
        }
        std::string kTakes;
        if (!pkOption->kSet(kOptions, pcValue, kTakes)) {
            kError = kArg + " takes " + kTakes + ", not \"" + (pcValue ? pcValue : "") + "\"";
            return false;
        }
    }
    if (const char* pcRule = BrokenRule(kOptions)) {
        kError = pcRule;
        return false;
    }
    return true;
}
