// What the fuzz targets of the computer pilots' data share: a scratch folder of the process
// for the files under test, and a short race on the generated oval over whatever those
// files gave, checked for the faults any input must not cause.
#pragma once

#include "game/race/tests/AIOvalRace.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32Debug.h"
#include "platform/win32/testing/ProcessScratchFolder.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace ai_fuzz {

constexpr float RACE_SECONDS = 4.0f;
constexpr int KARTS = 3;

// The scratch folder "<stem>_<process id>" with debug text silenced, once per process; its
// path ends in '/' as the race's tracks folder wants it.
inline const std::string& EnterScratchFolder(const std::string& kStem)
{
    static const std::string s_kFolder = [&kStem] {
        KartSetDebugOutputSink([](const char*) {});
        return win32_testing::ProcessScratchFolder(kStem).string() + "/";
    }();
    return s_kFolder;
}

inline void WriteBytes(const std::string& kPath, const std::uint8_t* pData, std::size_t uiSize)
{
    if (std::FILE* pk = std::fopen(kPath.c_str(), "wb")) {
        std::fwrite(pData, 1, uiSize, pk);
        std::fclose(pk);
    }
}

// One lap's race of KARTS karts on the oval whose files are in kTracksFolder, the local kart
// on autopilot, for RACE_SECONDS from a random seed of uiSeed. Traps when the racing line
// did not load or a kart's position stops being a number; kCheck adds a target's own
// checks of the race before its results are completed.
inline void RaceOval(const std::string& kTracksFolder, std::size_t uiSeed,
                     const std::function<void(ai_test::OvalRace&)>& kCheck = {})
{
    ai_test::OvalRaceOptions o;
    o.iKarts = KARTS;
    o.iLaps = 1;
    o.kTracksFolder = kTracksFolder;
    CrtSrand(static_cast<unsigned>(uiSeed));
    ai_test::OvalRace r(o);
    r.Load();
    if (!r.ai->HasLine())
        __builtin_trap();
    r.ai->SetPlayerAutopilot(true);
    r.Start(2.0f);
    r.RunUntil([] { return false; }, RACE_SECONDS);
    // Whatever the files held, the karts stay numbers on the track's plane.
    for (int i = 0; i < KARTS; ++i) {
        const NiVec3& p = r.Contestant(i)->m_kFrame.m_kPosition;
        if (!std::isfinite(p.x) || !std::isfinite(p.z))
            __builtin_trap();
    }
    if (kCheck)
        kCheck(r);
    r.ai->CompleteRaceResults();
}

}  // namespace ai_fuzz
