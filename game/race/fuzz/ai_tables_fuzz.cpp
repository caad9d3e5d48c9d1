// Fuzz target: arbitrary bytes as the two AI tables of a layout (the first byte says where
// the throttle table ends and the ideal-speed table begins), read against the racing line
// of a generated oval; then a short race on it, the local kart and two computer karts
// driven by pilots over whatever the tables gave, their followers counting the laps.
#include "game/race/fuzz/FuzzInputFile.h"
#include "game/race/tests/AIOvalRace.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Win32Debug.h"

#include <filesystem>

namespace {

constexpr float RACE_SECONDS = 4.0f;

void WriteBytes(const std::string& kPath, const std::uint8_t* pData, std::size_t uiSize)
{
    if (std::FILE* pk = std::fopen(kPath.c_str(), "wb")) {
        std::fwrite(pData, 1, uiSize, pk);
        std::fclose(pk);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize)
{
    static const std::string s_kFolder = [] {
        KartSetDebugOutputSink([](const char*) {});
        const std::string k = "/tmp/kart_fuzz_ai_" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(k);
        return k;
    }();
    if (uiSize == 0)
        return 0;
    const std::size_t uiSplit = std::min<std::size_t>(uiSize - 1, pData[0] * (uiSize - 1) / 255);
    ai_test::OvalRaceOptions o;
    o.iKarts = 3;
    o.iLaps = 1;
    o.kTracksFolder = s_kFolder;
    // The circuit of track 0 short: its stem names the tables.
    CircuitInstance kCircuit;
    const std::string kStem = s_kFolder + kCircuit.GetTrackFileName();
    WriteBytes(CRacingLine::ThrottleFile(kStem, 0), pData + 1, uiSplit);
    WriteBytes(CRacingLine::IdealSpeedFile(kStem, 0), pData + 1 + uiSplit, uiSize - 1 - uiSplit);
    CrtSrand(static_cast<unsigned>(uiSize));
    ai_test::OvalRace r(o);
    r.Load();
    if (!r.ai->HasLine())
        __builtin_trap();
    r.ai->SetPlayerAutopilot(true);
    r.Start(2.0f);
    r.RunUntil([] { return false; }, RACE_SECONDS);
    // Whatever the tables held, the karts stay numbers on the track's plane.
    for (int i = 0; i < 3; ++i) {
        const NiVec3& p = r.Contestant(i)->m_kFrame.m_kPosition;
        if (!std::isfinite(p.x) || !std::isfinite(p.z))
            __builtin_trap();
    }
    r.ai->CompleteRaceResults();
    return 0;
}
