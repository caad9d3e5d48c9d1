// Fuzz target: arbitrary bytes as the two AI tables of a layout (the first byte says where
// the throttle table ends and the ideal-speed table begins), read against the racing line
// of a generated oval; then a short race on it, the local kart and two computer karts
// driven by pilots over whatever the tables gave, their followers counting the laps.
#include "game/race/fuzz/AIOvalFuzzRace.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uiSize)
{
    const std::string& kFolder = ai_fuzz::EnterScratchFolder("kart_fuzz_ai");
    if (uiSize == 0)
        return 0;
    const std::size_t uiSplit = std::min<std::size_t>(uiSize - 1, pData[0] * (uiSize - 1) / 255);
    // The circuit of track 0 short: its stem names the tables.
    CircuitInstance kCircuit;
    const std::string kStem = kFolder + kCircuit.GetTrackFileName();
    ai_fuzz::WriteBytes(CRacingLine::ThrottleFile(kStem, 0), pData + 1, uiSplit);
    ai_fuzz::WriteBytes(CRacingLine::IdealSpeedFile(kStem, 0), pData + 1 + uiSplit, uiSize - 1 - uiSplit);
    ai_fuzz::RaceOval(kFolder, uiSize);
    return 0;
}
