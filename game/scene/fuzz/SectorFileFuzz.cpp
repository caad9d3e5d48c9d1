// Feeds arbitrary bytes to the sector file reader as "<track>.SECTO", then uses what it
// loaded: the planes, the inside test and every visibility list.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "game/scene/nitools3/sectorizer/TSectorData.h"
#include "platform/win32/Win32Debug.h"

// One store per input the optimiser must keep, so every read that feeds it stays.
namespace {
volatile long g_lSink = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uiSize)
{
    static const std::string s_kStem = "/tmp/sector_file_fuzz_" + std::to_string(::getpid());
    static bool s_bQuiet = (KartSetDebugOutputSink([](const char*) {}), true);
    (void)s_bQuiet;
    const std::string kFile = s_kStem + ".SECTO";
    if (FILE* pkFile = std::fopen(kFile.c_str(), "wb")) {
        std::fwrite(pData, 1, uiSize, pkFile);
        std::fclose(pkFile);
    }
    TSectorData kData;
    if (kData.Load(s_kStem.c_str())) {
        long lSum = 0;
        const int n = kData.GetSectorCount();
        for (int i = 0; i < n; ++i) {
            lSum += kData.Contains(i, NiVec3(static_cast<float>(i), 0.0f, 1.0f));
            if (i < static_cast<int>(kData.GetRecords().size())) {
                for (int v : kData.GetRecords()[i].m_kForward) lSum += v;
                for (int v : kData.GetRecords()[i].m_kBackward) lSum += v;
            }
        }
        lSum += kData.Contains(n, NiVec3());
        g_lSink = lSum;
    }
    std::remove(kFile.c_str());
    return 0;
}
