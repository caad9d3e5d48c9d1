#include "tools/raceview/RaceViewOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

const char* const RACEVIEW_USAGE =
    "usage: raceview [--track STEM] [--weather 0|1|2] [--frames N] [--shot OUT.bmp] [--bench]\n"
    "                [--autopilot] [--no-ai-tables] [--without WAYS] [--front-to-back]\n"
    "  A race on the track \"data/circuits/STEM\": karts 1-7 under the game's computer pilots,\n"
    "  kart 0 along the racing line by a scripted input; run from the build folder that holds\n"
    "  data/.\n"
    "  --track STEM    the layout's file stem (default typique-court)\n"
    "  --weather W     0 sunny, 1 moderate, 2 rain (default 0)\n"
    "  --frames N      frames to run (default 600)\n"
    "  --shot OUT.bmp  runs offscreen and writes the last frame as a BMP\n"
    "  --bench         runs offscreen: 60 warm-up frames, then N frames timed\n"
    "  --autopilot     kart 0 is driven by a computer pilot too\n"
    "  --no-ai-tables  the pilots drive by the defaults, not the track's AI tables\n"
    "  --without WAYS  draws without these ways of saving work (comma-separated):\n"
    "                  sky-behind (the sky after the world, where it is left empty),\n"
    "                  clear-colour (the picture\n"
    "                  cleared instead of the last one kept under it), stream-vertices\n"
    "                  (changing vertices appended, not replaced), lock-no-wait (the\n"
    "                  back buffer's flush without waiting for the drawing),\n"
    "                  batch-scenes (the frame's scenes sent to the rasteriser together,\n"
    "                  not each at its end), idle-depth (a depth test that passes all and\n"
    "                  writes nothing switched off), idle-alpha-test (an alpha test\n"
    "                  above 0 left out where the blend keeps such fragments away),\n"
    "                  transparent-border (a quad's draw\n"
    "                  scissored to the box of its texture's visible texels),\n"
    "                  group-polygons (screen polygons of one texture drawn together\n"
    "                  where none they pass overlaps them), present-thread (the\n"
    "                  picture shown in the window by the thread that drew it, which\n"
    "                  waits for its drawing), depth-on-use (the z-buffer attached\n"
    "                  and cleared for every draw, not only for those that test it),\n"
    "                  eight-bit-shading (textures stored red first and every stage\n"
    "                  clamped, which keeps a software rasteriser off its 8-bit shading),\n"
    "                  texture-atlas (small textures sampled from their own textures,\n"
    "                  not from cells of one shared texture), steady-pointers (the\n"
    "                  vertex pointers moved to each draw's vertices),\n"
    "                  vertex-fog (linear fog computed for each pixel from its depth,\n"
    "                  not per vertex), magnified-one-level (textures seen magnified\n"
    "                  all over a draw still sampled through their mipmaps),\n"
    "                  deep-present-queue (the drawing waits while two presents,\n"
    "                  not four, wait to be shown),\n"
    "                  frame-memory (the allocator's thresholds left as they are)\n"
    "  --front-to-back draws the opaque shapes nearest first (off in the game)\n"
    "  In the window Escape ends the race, and the race scene's debug keys work: F10 the\n"
    "  overlay, F11 its pages, Q a screenshot into Screenshots/, W wireframe, V and R the\n"
    "  camera and the followed kart, H Y K I L J O U the free look, Home End Insert Delete\n"
    "  the visible sectors (written to the layout's .TUNE), F2 and F6 the wheel effects.\n";

namespace {

bool ReadInt(const char* pcText, long lLow, long lHigh, int& iOut)
{
    if (!pcText || !*pcText)
        return false;
    char* pcEnd = nullptr;
    errno = 0;
    const long l = std::strtol(pcText, &pcEnd, 10);
    if (errno != 0 || *pcEnd != '\0' || l < lLow || l > lHigh)
        return false;
    iOut = static_cast<int>(l);
    return true;
}

}  // namespace

bool ParseRaceViewOptions(int argc, const char* const* argv, RaceViewOptions& kOptions, std::string& kError)
{
    for (int i = 0; i < argc; ++i) {
        const std::string kArg = argv[i];
        const bool bHasValue = i + 1 < argc;
        const char* pcValue = bHasValue ? argv[i + 1] : nullptr;
        if (kArg == "--bench") {
            kOptions.m_bBench = true;
        } else if (kArg == "--front-to-back") {
            kOptions.m_bFrontToBack = true;
        } else if (kArg == "--autopilot") {
            kOptions.m_bAutopilot = true;
        } else if (kArg == "--no-ai-tables") {
            kOptions.m_bAITables = false;
        } else if (kArg == "--help" || kArg == "-h") {
            kOptions.m_bHelp = true;
        } else if (kArg == "--without") {
            if (!bHasValue) {
                kError = "--without needs a list of ways";
                return false;
            }
            const std::string kList = argv[++i];
            size_t uStart = 0;
            while (uStart <= kList.size()) {
                const size_t uEnd = std::min(kList.find(',', uStart), kList.size());
                const std::string kWay = kList.substr(uStart, uEnd - uStart);
                bool* pbWay = kWay == "sky-behind"       ? &kOptions.m_bSkyBehind
                              : kWay == "clear-colour"   ? &kOptions.m_bClearColour
                              : kWay == "group-polygons" ? &kOptions.m_bGroupPolygons
                                                         : nullptr;
                if (pbWay) {
                    *pbWay = false;
                } else if (!d3d7::SwitchOffSpeedWay(kWay, kOptions.m_kSpeed)) {
                    kError = std::string("--without takes ways from sky-behind,clear-colour,group-polygons,") +
                             d3d7::SPEED_WAY_NAMES + ", not \"" + kWay + "\"";
                    return false;
                }
                uStart = uEnd + 1;
            }
        } else if (kArg == "--track" || kArg == "--weather" || kArg == "--frames" || kArg == "--shot") {
            if (!bHasValue) {
                kError = kArg + " needs a value";
                return false;
            }
            ++i;
            if (kArg == "--track") {
                // A stem names a file of the tracks folder, never a path elsewhere.
                if (!*pcValue || std::strpbrk(pcValue, "/\\") || std::strcmp(pcValue, "..") == 0 ||
                    std::strcmp(pcValue, ".") == 0) {
                    kError = std::string("--track takes a file stem of data/circuits, not \"") + pcValue + "\"";
                    return false;
                }
                kOptions.m_kTrack = pcValue;
            } else if (kArg == "--weather") {
                if (!ReadInt(pcValue, 0, 2, kOptions.m_iWeather)) {
                    kError = std::string("--weather takes 0, 1 or 2, not \"") + pcValue + "\"";
                    return false;
                }
            } else if (kArg == "--frames") {
                if (!ReadInt(pcValue, 1, 1000000, kOptions.m_iFrames)) {
                    kError = std::string("--frames takes a count from 1 to 1000000, not \"") + pcValue + "\"";
                    return false;
                }
            } else {
                if (!*pcValue) {
                    kError = "--shot needs a file name";
                    return false;
                }
                kOptions.m_kShot = pcValue;
            }
        } else {
            kError = "unknown argument \"" + kArg + "\"";
            return false;
        }
    }
    return true;
}
