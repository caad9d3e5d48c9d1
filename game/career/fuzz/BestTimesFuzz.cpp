// Fuzz target of the best-times file: the input is "save/best.sav". It is loaded, checked
// (every time a real time or none, every holder within its bytes), a time is recorded, the
// best-times list is filled for a class and the file is written again; the written file
// loads back to the same bytes.
#include "game/career/CBestTimes.h"
#include "game/career/SaveArchive.h"
#include "platform/win32/testing/ProcessScratchFolder.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

bool EnterWorkFolder()
{
    static bool s_bEntered = false;
    if (s_bEntered)
        return true;
    if (chdir(win32_testing::ProcessScratchFolder("best_times_fuzz").c_str()) != 0)
        return false;
    std::filesystem::create_directories("save");
    SetArchiveDiskSync(false);
    s_bEntered = true;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pucData, std::size_t uiSize)
{
    if (!EnterWorkFolder())
        return 0;
    std::FILE* pkFile = std::fopen(CBestTimes::FILE_NAME, "wb");
    if (!pkFile)
        return 0;
    if (uiSize)
        std::fwrite(pucData, 1, uiSize, pkFile);
    std::fclose(pkFile);

    CBestTimes kTimes;
    if (!kTimes.Load())
        std::abort();
    for (int e = 0; e < CBestTimes::ENTRY_COUNT; ++e) {
        const float fTime = kTimes.GetTime(e);
        if (!(fTime == CBestTimes::NO_TIME || (std::isfinite(fTime) && fTime > 0.0f)))
            std::abort();
        if (kTimes.GetHolder(e).size() > static_cast<std::size_t>(CBestTimes::HOLDER_MAX))
            std::abort();
        CBestTimes::FormatTime(fTime);
    }

    const int iEntry = static_cast<int>(uiSize % CBestTimes::ENTRY_COUNT);
    const float fBefore = kTimes.GetTime(iEntry);
    const float fTime = 1.0f + static_cast<float>(uiSize % 997);
    const std::string kHolder(reinterpret_cast<const char*>(pucData), uiSize > 120 ? 120 : uiSize);
    const bool bReplaced = kTimes.Record(iEntry, fTime, kHolder);
    if (bReplaced != (fTime < fBefore) || kTimes.GetTime(iEntry) != (bReplaced ? fTime : fBefore))
        std::abort();

    std::array<bool, CBestTimes::SITE_COUNT> abRaced{};
    std::array<std::string, CBestTimes::SITE_COUNT> akNames;
    for (int s = 0; s < CBestTimes::SITE_COUNT; ++s) {
        abRaced[static_cast<std::size_t>(s)] = uiSize == 0 || (pucData[0] >> (s % 8)) & 1;
        akNames[static_cast<std::size_t>(s)] = "site" + std::to_string(s);
    }
    kTimes.BuildListRows(static_cast<int>(uiSize % CBestTimes::CLASS_COUNT), abRaced, akNames);

    if (!kTimes.Write())
        std::abort();
    CBestTimes kAgain;
    kAgain.Load();
    if (kAgain.ToBytes() != kTimes.ToBytes())
        std::abort();
    return 0;
}
